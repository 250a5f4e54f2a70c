#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <type_traits>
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

    // Writes a text cell: one that a spreadsheet would take for a formula (it begins with =, +, -,
    // @, tab or CR, after any apostrophes) gets one more leading apostrophe, so it shows as text.
    static void appendTextField(QString &out, QStringView value);
    // Undoes that guard on a cell read back: one leading apostrophe goes when what follows it
    // would read as a formula. Every other cell is kept, apostrophes included.
    static void removeFormulaGuard(QString &cell);

    // Splits text into rows of cells. Outside quotes a row ends at CR LF, a lone LF or a lone CR;
    // a line break at the very end adds no row. A cell that starts with a quote runs to its
    // closing quote ("" for one quote) and takes any text after it up to the next separator.
    // Cells keep their text exactly as written. An unterminated quoted cell runs to the end.
    [[nodiscard]] static QList<QStringList> read(QStringView text);

    // The same split without a copy of every cell: onRow(cells) gets each row as views that
    // stay valid only during the call. Works on UTF-16 text (QStringView) and on UTF-8 bytes
    // (QByteArrayView): the characters that shape a row are ASCII, which UTF-8 never uses inside
    // another character. Returns where in text an unterminated quoted cell starts, or -1.
    template <typename View, typename OnRow> static qsizetype forEachRow(View text, OnRow &&onRow);

    // The line (from 1) that holds position at in text; CR LF, LF and a lone CR each end a line.
    template <typename View> [[nodiscard]] static qsizetype lineAt(View text, qsizetype at);

private:
    static char16_t unit(QChar c) { return c.unicode(); }
    static char16_t unit(char c) { return static_cast<unsigned char>(c); }
    // Where text holds a quote at or after from, or -1.
    template <typename View> static qsizetype quoteFrom(View text, qsizetype from);
    // One cell starting at i: its text as a view into text, or in scratch when its quotes had
    // to be undone. Returns the index just past the cell.
    // Sets unclosed to the opening quote's index when the cell is never closed.
    template <typename View, typename Owned>
    static qsizetype readCell(View text, qsizetype i, View &cell, Owned &scratch, qsizetype &unclosed);
};

template <typename View> qsizetype CsvFormat::quoteFrom(View text, qsizetype from)
{
    const auto *data = text.data();
    const auto *found = std::find_if(data + from, data + text.size(), [](auto c) { return unit(c) == u'"'; });
    return found == data + text.size() ? -1 : found - data;
}

template <typename View, typename Owned>
qsizetype CsvFormat::readCell(View text, qsizetype i, View &cell, Owned &scratch, qsizetype &unclosed)
{
    const qsizetype n = text.size();
    const auto *data = text.data();
    const auto cellEnd = [&](qsizetype from) {
        while (from < n) {
            const char16_t c = unit(data[from]);
            if (c == u',' || c == u'\n' || c == u'\r')
                break;
            ++from;
        }
        return from;
    };
    if (unit(data[i]) != u'"') {
        const qsizetype end = cellEnd(i);
        cell = text.sliced(i, end - i);
        return end;
    }

    const qsizetype opening = i++;
    const qsizetype quote = quoteFrom(text, i);
    if (quote < 0) { // unterminated: the rest of the text
        unclosed = opening;
        cell = text.sliced(i);
        return n;
    }
    const bool doubled = quote + 1 < n && unit(data[quote + 1]) == u'"';
    if (!doubled) {
        const qsizetype end = cellEnd(quote + 1);
        if (end == quote + 1) { // the common case: nothing to undo
            cell = text.sliced(i, quote - i);
            return end;
        }
    }
    // Doubled quotes inside, or text after the closing quote: build the cell.
    scratch.reserve(quote - i + 16); // also marks the cell as built
    while (true) {
        const qsizetype next = quoteFrom(text, i);
        if (next < 0) {
            unclosed = opening;
            scratch.append(text.sliced(i));
            i = n;
            break;
        }
        scratch.append(text.sliced(i, next - i));
        if (next + 1 < n && unit(data[next + 1]) == u'"') {
            scratch.append(typename Owned::value_type(u'"'));
            i = next + 2;
        } else {
            i = next + 1;
            break;
        }
    }
    const qsizetype end = cellEnd(i);
    scratch.append(text.sliced(i, end - i));
    cell = View(scratch);
    return end;
}

template <typename View, typename OnRow> qsizetype CsvFormat::forEachRow(View text, OnRow &&onRow)
{
    // What an unquoted cell is built in: a QString for text, a QByteArray for bytes.
    using Owned = std::conditional_t<std::is_same_v<View, QStringView>, QString, QByteArray>;
    const qsizetype n = text.size();
    qsizetype unclosed = -1;
    if (n == 0)
        return unclosed;
    QList<View> cells;
    // Cells whose quotes had to be undone. Moving a QString or QByteArray keeps its characters in
    // place, so views stay valid while the vector grows.
    std::vector<Owned> unquoted;
    qsizetype i = 0;
    while (true) {
        View cell;
        Owned own;
        i = readCell(text, i, cell, own, unclosed);
        if (!own.isNull()) {
            unquoted.push_back(std::move(own));
            cell = View(unquoted.back());
        }
        cells.append(cell);
        if (i >= n) {
            onRow(std::as_const(cells));
            return unclosed;
        }
        if (unit(text[i]) == u',') {
            ++i;
            if (i == n) { // a trailing comma leaves one empty cell
                cells.append(View());
                onRow(std::as_const(cells));
                return unclosed;
            }
            continue;
        }
        i += unit(text[i]) == u'\r' && i + 1 < n && unit(text[i + 1]) == u'\n' ? 2 : 1;
        onRow(std::as_const(cells));
        cells.clear();
        unquoted.clear();
        if (i >= n)
            return unclosed;
    }
}

template <typename View> qsizetype CsvFormat::lineAt(View text, qsizetype at)
{
    qsizetype line = 1;
    for (qsizetype i = 0; i < at && i < text.size(); ++i) {
        const char16_t c = unit(text[i]);
        if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && unit(text[i + 1]) == u'\n')))
            ++line;
    }
    return line;
}
