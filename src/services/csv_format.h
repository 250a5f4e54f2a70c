#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>
#include <vector>

// The CSV dialect of our files: comma-separated, fields quoted only when they must be, CR LF
// between rows and none after the last.
class CsvFormat
{
public:
    // Appends one field, quoted with its quotes doubled when it holds a comma, quote, CR or LF.
    static void appendField(QString &out, QStringView value);
    // The rows as CSV text, without byte-order mark.
    [[nodiscard]] static QString write(const QList<QStringList> &rows);

    // Splits text into rows of cells. Outside quotes a row ends at CR LF or a lone LF; a line
    // break at the very end adds no row. A cell that starts with a quote runs to its closing
    // quote ("" for one quote) and takes any text after it up to the next separator; an
    // unterminated quote runs to the end. Cells keep their text exactly as written.
    [[nodiscard]] static QList<QStringList> read(QStringView text);

    // The same split without a copy of every cell: onRow(cells) gets each row as views that
    // stay valid only during the call.
    template<typename OnRow>
    static void forEachRow(QStringView text, OnRow &&onRow);

private:
    // One cell starting at i: its text as a view into text, or in scratch when its quotes had
    // to be undone. Returns the index just past the cell.
    static qsizetype readCell(QStringView text, qsizetype i, QStringView &cell, QString &scratch);
};

template<typename OnRow>
void CsvFormat::forEachRow(QStringView text, OnRow &&onRow)
{
    const qsizetype n = text.size();
    if (n == 0)
        return;
    QList<QStringView> cells;
    // Cells whose quotes had to be undone. Moving a QString keeps its characters in place, so
    // views stay valid while the vector grows.
    std::vector<QString> unquoted;
    qsizetype i = 0;
    while (true) {
        QStringView cell;
        QString own;
        i = readCell(text, i, cell, own);
        if (!own.isNull()) {
            unquoted.push_back(std::move(own));
            cell = unquoted.back();
        }
        cells.append(cell);
        if (i >= n) {
            onRow(std::as_const(cells));
            return;
        }
        if (text[i] == u',') {
            ++i;
            if (i == n) { // a trailing comma leaves one empty cell
                cells.append(QStringView());
                onRow(std::as_const(cells));
                return;
            }
            continue;
        }
        i += text[i] == u'\r' ? 2 : 1;
        onRow(std::as_const(cells));
        cells.clear();
        unquoted.clear();
        if (i >= n)
            return;
    }
}
