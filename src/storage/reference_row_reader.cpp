#include "storage/reference_row_reader.h"

#include "storage/held_text_reader.h"
#include "storage/sqlite_statement.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <sqlite3.h>

namespace {

enum Column { Id, Sl, Url, Title, Description, Category, Tags, IsFavourite, CreatedAt, UpdatedAt };

// Optional blanks, optional sign, decimal digits, within 64 bits.
std::optional<qint64> wholeNumberInText(QByteArrayView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> wholeNumberInReal(double value)
{
    // 2^63 itself is one past the largest 64-bit integer.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(value) || std::trunc(value) != value || value < -kLimit || value >= kLimit)
        return std::nullopt;
    return static_cast<qint64>(value);
}

// UTF-8 without NUL characters: text that a program stored as a blob. Anything else is binary
// data, and reading it as text would lose it at the next save.
std::optional<QString> textInBlob(QByteArrayView bytes)
{
    if (bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString kindOf(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return QStringLiteral("an integer");
    case SQLITE_FLOAT:
        return QStringLiteral("a real number");
    case SQLITE_TEXT:
        return QStringLiteral("text");
    case SQLITE_BLOB:
        return QStringLiteral("a blob");
    default:
        return QStringLiteral("null");
    }
}

// The column's text as UTF-8, without a copy: it lasts until the statement steps on, and the
// record is made from it before that.
QVariant storedText(const SqliteStatement &statement, int index)
{
    const QByteArrayView text = statement.columnUtf8(index);
    return QVariant(QByteArray::fromRawData(text.data(), text.size()));
}

// The value of one column in the kind Reference::fromRow reads, or nullopt when it has none.
// `abridged` is set when only the start of a long text was read.
std::optional<QVariant> readValue(
    const SqliteStatement &statement, int index, int slot, ReferenceRowReader::Texts texts, bool &abridged)
{
    const int type = statement.columnType(index);
    if ((slot == Title || slot == Description) && type == SQLITE_TEXT && texts == ReferenceRowReader::Texts::Held) {
        const QByteArrayView text = statement.columnBytes(index);
        if (text.size() > ReferenceRowReader::heldBytes) {
            abridged = true;
            return QVariant(HeldTextReader::startOfUtf8(text, ReferenceRowReader::heldBytes).toByteArray());
        }
    }
    switch (slot) {
    case Id:
        // Every later change finds the row by its id as text, so nothing else will do.
        if (type == SQLITE_TEXT)
            return storedText(statement, index);
        return std::nullopt;
    case Sl:
    case IsFavourite: {
        std::optional<qint64> number;
        if (type == SQLITE_INTEGER)
            number = statement.columnInt64(index);
        else if (type == SQLITE_NULL)
            return QVariant();
        else if (type == SQLITE_FLOAT)
            number = wholeNumberInReal(statement.columnDouble(index));
        else if (type == SQLITE_TEXT && statement.columnBytes(index).trimmed().isEmpty())
            return QVariant(); // blank text: the value is missing, as with null
        else if (type == SQLITE_TEXT)
            number = wholeNumberInText(statement.columnBytes(index));
        if (!number)
            return std::nullopt;
        return QVariant(*number);
    }
    case CreatedAt:
    case UpdatedAt:
        // A time that is not text cannot be parsed, and an unparsable time reads as now.
        return type == SQLITE_TEXT ? storedText(statement, index) : QVariant();
    default:
        switch (type) {
        case SQLITE_TEXT:
            return storedText(statement, index);
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_BLOB:
            if (auto text = textInBlob(statement.columnBytes(index)))
                return QVariant(std::move(*text));
            return std::nullopt;
        default: // a number in a text column reads as its digits
            return QVariant(statement.columnText(index));
        }
    }
}

// SQLite's type of the name typeof() gives.
int typeNamed(QByteArrayView name)
{
    if (name == "integer")
        return SQLITE_INTEGER;
    if (name == "real")
        return SQLITE_FLOAT;
    if (name == "text")
        return SQLITE_TEXT;
    return name == "blob" ? SQLITE_BLOB : SQLITE_NULL;
}

// The value of title or description (slot) at the statement's row, where the statement selects
// the value's kind in its place: a text is read apart by `texts`, anything else (and a text that
// cannot be reached that way) as a query of the whole value reads it.
std::optional<QVariant> readTextApart(const SqliteStatement &statement, int index, int slot, qint64 rowid,
    HeldTextReader &texts, ReferenceRowReader::Texts kind, bool &abridged)
{
    const QByteArrayView type = statement.columnBytes(index);
    if (type == "null")
        return QVariant();
    const auto column = slot == Title ? HeldTextReader::Title : HeldTextReader::Description;
    if (type == "text" && kind == ReferenceRowReader::Texts::Held) {
        if (std::optional<HeldTextReader::Held> held = texts.read(column, rowid, ReferenceRowReader::heldBytes)) {
            abridged = held->abridged;
            return QVariant(std::move(held->text));
        }
    }
    SqliteStatement whole(texts.connection(),
        column == HeldTextReader::Title ? QStringLiteral("SELECT title FROM refs WHERE rowid = ?")
                                        : QStringLiteral("SELECT description FROM refs WHERE rowid = ?"));
    whole.bind(1, rowid);
    if (!whole.step())
        return QVariant();
    return readValue(whole, 0, slot, kind, abridged);
}

} // namespace

ReferenceRowReader::ReferenceRowReader(const SqliteStatement &statement, Texts texts)
    : m_slots(statement.columnCount(), -1)
    , m_texts(texts)
{
    const auto &names = Reference::columnNames();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const QString name = statement.columnName(static_cast<int>(i));
        const auto found = std::find(names.cbegin(), names.cend(), name);
        if (found != names.cend())
            m_slots[i] = static_cast<int>(found - names.cbegin());
        if (m_slots[i] == Category)
            m_categoryColumn = static_cast<int>(i);
        if (m_slots[i] == Sl)
            m_slColumn = static_cast<int>(i);
        if (name == QLatin1String("rowid"))
            m_rowidColumn = static_cast<int>(i);
    }
}

std::optional<qint64> ReferenceRowReader::integerSl(const SqliteStatement &statement) const
{
    if (m_slColumn < 0 || statement.columnType(m_slColumn) != SQLITE_INTEGER)
        return std::nullopt;
    return statement.columnInt64(m_slColumn);
}

bool ReferenceRowReader::categoryMissing(const SqliteStatement &statement) const
{
    return m_categoryColumn < 0 || statement.columnType(m_categoryColumn) == SQLITE_NULL;
}

std::optional<Reference> ReferenceRowReader::read(const SqliteStatement &statement, QString &problem) const
{
    Reference::RowValues row;
    std::array<bool, std::tuple_size_v<Reference::RowValues>> abridged {};
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const int slot = m_slots[i];
        if (slot < 0)
            continue;
        const int index = static_cast<int>(i);
        const bool apart = m_heldTexts && m_rowidColumn >= 0 && (slot == Title || slot == Description);
        std::optional<QVariant> value = apart ? readTextApart(statement, index, slot,
                                            statement.columnInt64(m_rowidColumn), *m_heldTexts, m_texts, abridged[slot])
                                              : readValue(statement, index, slot, m_texts, abridged[slot]);
        if (!value) {
            const int type = apart ? typeNamed(statement.columnBytes(index)) : statement.columnType(index);
            problem = QStringLiteral("column \"%1\" holds %2").arg(Reference::columnNames()[slot], kindOf(type));
            if (type == SQLITE_TEXT || type == SQLITE_FLOAT)
                problem += slot == Id ? QString() : QStringLiteral(" that is not a whole number");
            else if (type == SQLITE_BLOB && slot != Id && slot != Sl && slot != IsFavourite)
                problem += QStringLiteral(" that is not UTF-8 text");
            return std::nullopt;
        }
        row[slot] = std::move(*value);
    }
    if (!row[Id].isValid()) {
        problem = QStringLiteral("it has no \"id\" column");
        return std::nullopt;
    }
    const Reference reference = Reference::fromRow(row);
    return abridged[Title] || abridged[Description] ? reference.withAbridged(abridged[Title], abridged[Description])
                                                    : reference;
}
