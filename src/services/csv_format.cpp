#include "services/csv_format.h"

namespace {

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

QList<QStringList> CsvFormat::read(QStringView text)
{
    QList<QStringList> rows;
    const qsizetype n = text.size();
    if (n == 0)
        return rows;
    const QChar *data = text.data();
    QStringList row;
    qsizetype i = 0;
    while (true) {
        // At the start of a cell.
        QString cell;
        if (data[i] == u'"') {
            ++i;
            while (true) {
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0) { // unterminated: the rest of the text
                    cell.append(text.mid(i));
                    i = n;
                    break;
                }
                cell.append(text.mid(i, quote - i));
                if (quote + 1 < n && data[quote + 1] == u'"') {
                    cell.append(u'"');
                    i = quote + 2;
                } else {
                    i = quote + 1;
                    break;
                }
            }
        }
        qsizetype end = i;
        while (end < n) {
            const char16_t c = data[end].unicode();
            if (c == u',' || c == u'\n' || (c == u'\r' && end + 1 < n && data[end + 1] == u'\n'))
                break;
            ++end;
        }
        if (cell.isEmpty())
            cell = text.mid(i, end - i).toString();
        else
            cell.append(text.mid(i, end - i));
        row.append(std::move(cell));
        i = end;

        if (i >= n) {
            rows.append(std::move(row));
            break;
        }
        if (data[i] == u',') {
            ++i;
            if (i == n) { // a trailing comma leaves one empty cell
                row.append(QString());
                rows.append(std::move(row));
                break;
            }
            continue;
        }
        i += data[i] == u'\r' ? 2 : 1;
        const qsizetype width = row.size();
        rows.append(std::move(row));
        row = QStringList();
        row.reserve(width);
        if (i >= n)
            break;
    }
    return rows;
}
