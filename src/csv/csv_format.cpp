#include "csv/csv_format.h"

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

bool startsFormula(char16_t c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Whether the value, past any leading apostrophes, begins like a formula. Counting the apostrophes
// makes the guard reversible for a value that already starts with one, such as '=x.
bool looksLikeFormula(QStringView value)
{
    qsizetype i = 0;
    while (i < value.size() && value[i] == u'\'')
        ++i;
    return i < value.size() && startsFormula(value[i].unicode());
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

void CsvFormat::appendTextField(QString &out, QStringView value)
{
    if (!looksLikeFormula(value)) {
        appendField(out, value);
        return;
    }
    QString guarded;
    guarded.reserve(value.size() + 1);
    guarded.append(u'\'');
    guarded.append(value);
    appendField(out, guarded);
}

void CsvFormat::removeFormulaGuard(QString &cell)
{
    if (cell.size() > 1 && cell[0] == u'\'' && looksLikeFormula(QStringView(cell).sliced(1)))
        cell.remove(0, 1);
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
    forEachRow(text, [&rows](const QList<QStringView> &cells) {
        QStringList row;
        row.reserve(cells.size());
        for (const QStringView cell : cells)
            row.append(cell.toString());
        rows.append(std::move(row));
    });
    return rows;
}
