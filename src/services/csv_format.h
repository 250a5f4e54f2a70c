#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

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
};
