/*
 * Builds, copies and compares link records, each held as one heap block with the fixed fields
 * first and six UTF-8 texts packed behind them. Both the constructor and fromRow turn their input
 * into UTF-8 and hand it to dataWithTexts, which sizes the block, copies the texts in and notes
 * where each one ends; the callers then set the remaining fields before a Reference shares the
 * block. From then on the block is only read, so a changed record is made on a copy. Rows come in
 * through fromMap or fromRow and go out through toMap, which rely on one shared column order. New
 * ids are drawn from a per-thread buffer of random bytes.
 */
#include "models/reference.h"

#include "models/link_kind.h"

#include <QRandomGenerator>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/random.h>

InvalidRowError::InvalidRowError(const QString &column)
    : std::runtime_error(
        QStringLiteral("Column \"%1\" of a refs row holds a value of the wrong type").arg(column).toStdString())
    , m_column(column)
{
}

namespace {

// Fills `out` from the kernel's cryptographically secure source, taken a block at a time: the
// system generator asked per id (a CPU instruction that virtual machines may trap) made an import
// of 100,000 links spend a third of its reading time on ids.
void fillRandom(unsigned char *out, std::size_t size)
{
    // One buffer per thread, so ids can be made on several threads without a lock. 4096 bytes
    // serve 256 ids of 16 bytes per fill.
    thread_local std::array<unsigned char, 4096> block;
    // Starting at the full size marks the buffer as spent, so the first call on a thread fills it.
    thread_local std::size_t used = block.size();
    // A remainder too short for the request is dropped, not joined with new bytes. A request may
    // therefore be no larger than the block.
    if (size > block.size() - used) {
        std::size_t filled = 0;
        // getrandom may return fewer bytes than asked for or be interrupted by a signal (EINTR);
        // both go round again, and any other error leaves the loop with the block partly filled.
        while (filled < block.size()) {
            const ssize_t got = ::getrandom(block.data() + filled, block.size() - filled, 0);
            if (got > 0)
                filled += std::size_t(got);
            else if (errno != EINTR)
                break;
        }
        if (filled < block.size()) {
            // No kernel source: the system generator fills what is missing.
            std::array<quint32, 1024> words;
            // 1024 words of 4 bytes are as long as the whole block, so they cover the gap even
            // when the kernel gave nothing.
            QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
            std::memcpy(block.data() + filled, words.data(), block.size() - filled);
        }
        used = 0;
    }
    std::memcpy(out, block.data() + used, size);
    used += size;
}

} // namespace

QString newUuidV4()
{
    unsigned char bytes[16];
    fillRandom(bytes, sizeof bytes);
    // The high half of byte 6 is the UUID version: 0xAB becomes 0x4B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // The top two bits of byte 8 are the variant, binary 10: 0xFF becomes 0xBF, so this digit pair
    // starts with 8, 9, a or b.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    static constexpr char16_t hex[] = u"0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits: 32 digits and 4
        // hyphens fill the 36 reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.append(u'-');
        out.append(QChar(hex[bytes[i] >> 4]));
        out.append(QChar(hex[bytes[i] & 0x0F]));
    }
    return out;
}

void *Reference::Data::blockFor(qsizetype textBytes)
{
    return ::operator new(sizeof(Data) + static_cast<size_t>(textBytes) + 1);
}

Reference::Data *Reference::Data::withRoom(qsizetype textBytes)
{
    auto *data = new (blockFor(textBytes)) Data;
    // The ends are still zero here, so the place of the NUL comes from the argument; textBytes()
    // would answer 0.
    data->texts()[textBytes] = '\0';
    return data;
}

Reference::Data *Reference::Data::copy() const
{
    // The copy constructor covers the fields alone and starts a reference count of its own; the
    // texts lie outside the struct and are copied next, with their NUL.
    auto *data = new (blockFor(textBytes())) Data(*this);
    std::memcpy(data->texts(), texts(), static_cast<size_t>(textBytes()) + 1);
    return data;
}

bool Reference::Data::operator==(const Data &other) const
{
    // The ends are compared first: once they match, both blocks hold equally many text bytes, and
    // memcmp stays within each.
    return ends == other.ends && sl == other.sl && isFavourite == other.isFavourite && createdAt == other.createdAt
        && updatedAt == other.updatedAt && titleAbridged == other.titleAbridged
        && descriptionAbridged == other.descriptionAbridged
        && std::memcmp(texts(), other.texts(), static_cast<size_t>(textBytes())) == 0;
}

Reference::Reference()
    : d(Data::withRoom(0))
{
}

Reference::Data *Reference::dataWithTexts(const std::array<QByteArrayView, kTexts> &texts)
{
    qsizetype size = 0;
    for (const QByteArrayView &text : texts)
        size += text.size();
    Data *data = Data::withRoom(size);
    qsizetype end = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!texts[i].isEmpty())
            std::memcpy(data->texts() + end, texts[i].data(), static_cast<size_t>(texts[i].size()));
        end += texts[i].size();
        // Ends are running totals: an id of 36 bytes and a url of 20 give 36 and 56. An empty text
        // repeats the end before it.
        data->ends[i] = static_cast<quint32>(end);
    }
    return data;
}

Reference::Words Reference::wordsUtf8() const
{
    static_assert(Text::Id < Text::Url && Text::Url < Text::Title && Text::Title < Text::Description
            && Text::Description < Text::Category && Text::Category < Text::Tags,
        "the words follow the id, in this order");
    // The view begins where the id ends, so the ends are shifted by that much: stored ends 36, 56,
    // 61 become 20 and 25 for url and title. Nothing is copied, so the view is valid only while
    // the record's block lives.
    const quint32 start = d->ends[static_cast<size_t>(Text::Id)];
    Words words { QByteArrayView(d->texts() + start, d->ends[kTexts - 1] - start), {} };
    for (size_t i = 0; i < words.ends.size(); ++i)
        words.ends[i] = d->ends[static_cast<size_t>(Text::Url) + i] - start;
    return words;
}

Reference::Reference(qint64 sl, QString url, QString title, QString description, QString category, QString tags,
    bool isFavourite, std::optional<QString> id, std::optional<Timestamp> createdAt, std::optional<Timestamp> updatedAt)
{
    const QByteArray idText = (id ? *id : newUuidV4()).toUtf8();
    const QByteArray urlText = url.toUtf8();
    const QByteArray titleText = title.toUtf8();
    const QByteArray descriptionText = description.toUtf8();
    const QByteArray categoryText = category.toUtf8();
    const QByteArray tagsText = tags.toUtf8();
    Data *data = dataWithTexts({ idText, urlText, titleText, descriptionText, categoryText, tagsText });
    data->sl = sl;
    data->isFavourite = isFavourite;
    // A new record's two times are one reading of the clock.
    const Timestamp now = createdAt && updatedAt ? Timestamp {} : Timestamp::now();
    data->createdAt = createdAt ? *createdAt : now;
    data->updatedAt = updatedAt ? *updatedAt : now;
    d = data;
}

Reference Reference::withAbridged(bool title, bool description) const
{
    // With the marks already right, the same block is shared; otherwise a copy takes them, since
    // other references may hold this one.
    if (d->titleAbridged == title && d->descriptionAbridged == description)
        return *this;
    Data *data = d->copy();
    data->titleAbridged = title;
    data->descriptionAbridged = description;
    return Reference(data);
}

bool Reference::isYouTube() const
{
    return LinkKind::isYouTube(urlUtf8());
}

bool Reference::isGoogleMaps() const
{
    return LinkKind::isGoogleMaps(url());
}

QString Reference::sourceType() const
{
    return LinkKind::sourceType(url());
}

QStringList Reference::tagList() const
{
    QStringList tags;
    // The pieces below are views into this string, so it must outlive the loop. "qt, ,c++" yields
    // "qt" and "c++"; order and duplicates are kept.
    const QString all = this->tags();
    for (QStringView piece : QStringView(all).split(u',')) {
        piece = piece.trimmed();
        if (!piece.isEmpty())
            tags.append(piece.toString());
    }
    return tags;
}

OrderedRow Reference::toMap() const
{
    return {
        { QStringLiteral("id"), id() },
        { QStringLiteral("sl"), d->sl },
        { QStringLiteral("url"), url() },
        { QStringLiteral("title"), title() },
        { QStringLiteral("description"), description() },
        { QStringLiteral("category"), category() },
        { QStringLiteral("tags"), tags() },
        { QStringLiteral("is_favourite"), d->isFavourite ? 1 : 0 },
        { QStringLiteral("created_at"), d->createdAt.toText() },
        { QStringLiteral("updated_at"), d->updatedAt.toText() },
    };
}

namespace {

bool isIntegerValue(const QVariant &value)
{
    // Booleans, floating-point numbers and texts, even "1", do not count as integers.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Indexes both RowValues and columnNames(), so its order must stay that of toMap.
enum Column { Id, Sl, Url, Title, Description, Category, Tags, IsFavourite, CreatedAt, UpdatedAt };

qint64 integerColumn(const Reference::RowValues &row, Column column)
{
    const QVariant &value = row[column];
    if (value.isNull())
        return 0;
    if (!isIntegerValue(value))
        throw InvalidRowError(Reference::columnNames()[column]);
    return value.toLongLong();
}

// A text column as UTF-8: the reader of the file gives the stored bytes, others a string.
QByteArray textColumn(const Reference::RowValues &row, Column column, QByteArrayView fallback = {})
{
    const QVariant &value = row[column];
    // Only a null takes the fallback; an empty text stays empty.
    if (value.isNull())
        return fallback.toByteArray();
    if (value.typeId() == QMetaType::QByteArray) {
        // Bytes that are not UTF-8 read as the string made of them reads (with replacement
        // characters), so that the record is the same whichever way its text came.
        const auto &bytes = *static_cast<const QByteArray *>(value.constData());
        return bytes.isValidUtf8() ? bytes : QString::fromUtf8(bytes).toUtf8();
    }
    return value.toString().toUtf8();
}

// A null, unreadable or otherwise typed time does not refuse the row: it reads as the current
// time.
Timestamp timestampColumn(const Reference::RowValues &row, Column column)
{
    const QVariant &value = row[column];
    if (value.typeId() == QMetaType::QString) {
        if (auto parsed = Timestamp::parse(*static_cast<const QString *>(value.constData())))
            return *parsed;
    }
    if (value.typeId() == QMetaType::QByteArray) {
        if (auto parsed = Timestamp::parse(QByteArrayView(*static_cast<const QByteArray *>(value.constData()))))
            return *parsed;
    }
    return Timestamp::now();
}

} // namespace

const std::array<QString, 10> &Reference::columnNames()
{
    static const std::array<QString, 10> names { QStringLiteral("id"), QStringLiteral("sl"), QStringLiteral("url"),
        QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("category"), QStringLiteral("tags"),
        QStringLiteral("is_favourite"), QStringLiteral("created_at"), QStringLiteral("updated_at") };
    return names;
}

Reference Reference::fromMap(const QVariantMap &row)
{
    RowValues values;
    // A key absent from the map gives an invalid variant, which fromRow treats as null: sl becomes
    // 0 and category "General", while a missing id is refused.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = row.value(columnNames()[i]);
    return fromRow(values);
}

Reference Reference::fromRow(const RowValues &row)
{
    const int idType = row[Id].typeId();
    if (idType != QMetaType::QString && idType != QMetaType::QByteArray)
        throw InvalidRowError(columnNames()[Id]);
    const QByteArray id = textColumn(row, Id);
    const QByteArray url = textColumn(row, Url);
    const QByteArray title = textColumn(row, Title);
    const QByteArray description = textColumn(row, Description);
    const QByteArray category = textColumn(row, Category, "General");
    const QByteArray tags = textColumn(row, Tags);
    // Every value that can refuse the row is read before the record is made, so that nothing is
    // left allocated when one does.
    const qint64 sl = integerColumn(row, Sl);
    // Exactly 1 means favourite; 0, null and any other integer do not.
    const bool isFavourite = integerColumn(row, IsFavourite) == 1;
    const Timestamp createdAt = timestampColumn(row, CreatedAt);
    const Timestamp updatedAt = timestampColumn(row, UpdatedAt);
    Data *data = dataWithTexts({ id, url, title, description, category, tags });
    data->sl = sl;
    data->isFavourite = isFavourite;
    data->createdAt = createdAt;
    data->updatedAt = updatedAt;
    return Reference(data);
}

QStringList Reference::csvHeaders()
{
    return { QStringLiteral("Sl"), QStringLiteral("URL"), QStringLiteral("Title"), QStringLiteral("Description"),
        QStringLiteral("Category"), QStringLiteral("Tags"), QStringLiteral("Favourite") };
}
