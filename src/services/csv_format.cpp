/*
 * Writes and reads CSV text. Writing goes through appendField, which quotes a value only if
 * needsQuotes finds a special character. Reading goes through forEachRow, which calls readCell
 * once per cell and looks at the character where it stopped to tell a new cell from a new row.
 * Cells stay views into the input where possible; scratch is filled only when quotes must be
 * undone.
 */
#include "services/csv_format.h"

namespace {

// A lone CR also asks for quotes, although readCell would take it as plain text outside them.
bool needsQuotes(QStringView value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

} // namespace

void CsvFormat::appendField(QString &out, QStringView value)
{
    if (!needsQuotes(value)) {
        out.append(value);
        return;
    }
    out.append(u'"');
    qsizetype from = 0;
    for (qsizetype quote = value.indexOf(u'"'); quote >= 0; quote = value.indexOf(u'"', from)) {
        // Each piece ends with the quote it found, and the next line adds the second one: a"b is
        // written as "a""b".
        out.append(value.mid(from, quote + 1 - from));
        out.append(u'"');
        from = quote + 1;
    }
    out.append(value.mid(from));
    out.append(u'"');
}

QString CsvFormat::write(const QList<QStringList> &rows)
{
    qsizetype size = 0;
    for (const QStringList &row : rows)
        for (const QString &cell : row)
            size += cell.size() + 3;
    QString out;
    out.reserve(size);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out.append(u"\r\n");
        const QStringList &row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out.append(u',');
            appendField(out, row[c]);
        }
    }
    return out;
}

// Needs i < text.size(), since the first character is read unchecked. The cell may point into
// scratch, so the caller must keep scratch alive as long as the cell.
qsizetype CsvFormat::readCell(QStringView text, qsizetype i, QStringView &cell, QString &scratch)
{
    const qsizetype n = text.size();
    const QChar *data = text.data();
    const auto cellEnd = [&](qsizetype from) {
        while (from < n) {
            const char16_t c = data[from].unicode();
            // A CR without LF after it does not end the cell; it stays part of the text.
            if (c == u',' || c == u'\n' || (c == u'\r' && from + 1 < n && data[from + 1] == u'\n'))
                break;
            ++from;
        }
        return from;
    };
    if (data[i] != u'"') {
        const qsizetype end = cellEnd(i);
        cell = text.mid(i, end - i);
        return end;
    }

    ++i;
    const qsizetype quote = text.indexOf(u'"', i);
    if (quote < 0) { // unterminated: the rest of the text
        cell = text.mid(i);
        return n;
    }
    const bool doubled = quote + 1 < n && data[quote + 1] == u'"';
    if (!doubled) {
        const qsizetype end = cellEnd(quote + 1);
        if (end == quote + 1) { // the common case: nothing to undo
            cell = text.mid(i, quote - i);
            return end;
        }
    }
    // Doubled quotes inside, or text after the closing quote: build the cell.
    scratch.reserve(quote - i + 16); // also marks the cell as built
    // For "a""b"c this collects a, one quote and b, then stops behind the closing quote; the tail
    // c is added below, giving a"bc.
    while (true) {
        const qsizetype next = text.indexOf(u'"', i);
        if (next < 0) {
            scratch.append(text.mid(i));
            i = n;
            break;
        }
        scratch.append(text.mid(i, next - i));
        if (next + 1 < n && data[next + 1] == u'"') {
            scratch.append(u'"');
            i = next + 2;
        } else {
            i = next + 1;
            break;
        }
    }
    const qsizetype end = cellEnd(i);
    scratch.append(text.mid(i, end - i));
    cell = scratch;
    return end;
}

QList<QStringList> CsvFormat::read(QStringView text)
{
    QList<QStringList> rows;
    forEachRow(text, [&rows](const QList<QStringView> &cells) {
        QStringList row;
        row.reserve(cells.size());
        for (const QStringView cell : cells)
            row.append(cell.toString());
        rows.append(std::move(row));
    });
    return rows;
}
