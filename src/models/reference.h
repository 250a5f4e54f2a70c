#pragma once

#include "models/timestamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

// A row of table `refs` with its columns in insert order.
using OrderedRow = QList<std::pair<QString, QVariant>>;

// Raised by fromMap for a row whose column holds a value of the wrong kind.
class InvalidRowError : public std::runtime_error
{
public:
    explicit InvalidRowError(const QString &column);
    [[nodiscard]] QString column() const { return m_column; }

private:
    QString m_column;
};

// The one stored record: a saved link. A plain value; no field changes after construction.
class Reference
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(qint64 sl READ sl CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(QString tags READ tags CONSTANT)
    Q_PROPERTY(bool isFavourite READ isFavourite CONSTANT)
    Q_PROPERTY(QString sourceType READ sourceType CONSTANT)
    Q_PROPERTY(bool isYouTube READ isYouTube CONSTANT)
    Q_PROPERTY(QStringList tagList READ tagList CONSTANT)

public:
    Reference();
    Reference(qint64 sl, QString url, QString title, QString description, QString category, QString tags,
        bool isFavourite, std::optional<QString> id = std::nullopt, std::optional<Timestamp> createdAt = std::nullopt,
        std::optional<Timestamp> updatedAt = std::nullopt);

    // The texts are kept as UTF-8 in one block per record (half the memory of UTF-16 strings, and
    // one allocation instead of six): each accessor makes its string, and the Utf8 views give the
    // stored bytes for passes over the whole library.
    [[nodiscard]] QString id() const { return QString::fromUtf8(text(Text::Id)); }
    [[nodiscard]] qint64 sl() const { return d->sl; }
    [[nodiscard]] QString url() const { return QString::fromUtf8(text(Text::Url)); }
    [[nodiscard]] QString title() const { return QString::fromUtf8(text(Text::Title)); }
    [[nodiscard]] QString description() const { return QString::fromUtf8(text(Text::Description)); }
    [[nodiscard]] QString category() const { return QString::fromUtf8(text(Text::Category)); }
    [[nodiscard]] QString tags() const { return QString::fromUtf8(text(Text::Tags)); }
    [[nodiscard]] QByteArrayView idUtf8() const { return text(Text::Id); }
    [[nodiscard]] QByteArrayView urlUtf8() const { return text(Text::Url); }
    [[nodiscard]] QByteArrayView titleUtf8() const { return text(Text::Title); }
    [[nodiscard]] QByteArrayView descriptionUtf8() const { return text(Text::Description); }
    [[nodiscard]] QByteArrayView categoryUtf8() const { return text(Text::Category); }
    [[nodiscard]] QByteArrayView tagsUtf8() const { return text(Text::Tags); }
    // The url, title, description, category and tags as they follow one another in memory, and
    // where the first four end in that view: all of a record's words in one pass.
    struct Words
    {
        QByteArrayView text;
        std::array<qsizetype, 4> ends;
    };
    [[nodiscard]] Words wordsUtf8() const;
    // Asks the processor to start fetching the record into its cache: a pass over many records
    // calls it a few records ahead, so that it waits for memory once, not once per record. The
    // fields and the first few hundred bytes of text (a typical record whole): fetched only as
    // the search reaches them, the texts' cache lines cost as much again as the rest of the pass.
    void prefetch() const
    {
        const char *block = reinterpret_cast<const char *>(d.data());
        for (int line = 0; line < 6; ++line)
            __builtin_prefetch(block + 64 * line);
    }
    [[nodiscard]] bool isFavourite() const { return d->isFavourite; }
    [[nodiscard]] const Timestamp &createdAt() const { return d->createdAt; }
    [[nodiscard]] const Timestamp &updatedAt() const { return d->updatedAt; }

    // Whether memory holds only the start of the title or the description: a text far longer than
    // anyone reads is read in part, and the whole stays in the file (see ReferenceRowReader).
    // An update of the record leaves such a field as it is stored; an export reads it whole. A new
    // record is never abridged.
    [[nodiscard]] bool isTitleAbridged() const { return d->titleAbridged; }
    [[nodiscard]] bool isDescriptionAbridged() const { return d->descriptionAbridged; }
    [[nodiscard]] bool isAbridged() const { return d->titleAbridged || d->descriptionAbridged; }
    // This record with those marks.
    [[nodiscard]] Reference withAbridged(bool title, bool description) const;

    [[nodiscard]] bool isYouTube() const;
    [[nodiscard]] bool isGoogleMaps() const;
    [[nodiscard]] QString sourceType() const;
    [[nodiscard]] QStringList tagList() const;

    [[nodiscard]] OrderedRow toMap() const;
    // Throws InvalidRowError naming the column when "id", "sl" or "is_favourite" has the wrong kind.
    [[nodiscard]] static Reference fromMap(const QVariantMap &row);
    // The same, from the values of the ten columns in toMap order (a null value for a missing one).
    using RowValues = std::array<QVariant, 10>;
    [[nodiscard]] static Reference fromRow(const RowValues &values);
    // The column names of table refs in toMap order.
    [[nodiscard]] static const std::array<QString, 10> &columnNames();

    [[nodiscard]] static QStringList csvHeaders();

    bool operator==(const Reference &other) const { return d == other.d || *d == *other.d; }

private:
    // The texts, in the order they follow one another after Data.
    enum class Text { Id, Url, Title, Description, Category, Tags };
    static constexpr size_t kTexts = 6;
    [[nodiscard]] QByteArrayView text(Text which) const
    {
        const auto at = static_cast<size_t>(which);
        const quint32 start = at == 0 ? 0 : d->ends[at - 1];
        return QByteArrayView(d->texts() + start, d->ends[at] - start);
    }

    // Fields never change after construction, so copies share one block: copying a reference
    // (lists of 100,000 of them are copied on every filter change) costs one reference count.
    // The block is one allocation: these fields, then the texts as UTF-8, one after another, and
    // a NUL (a hundred thousand records take 6 MB less than with the texts in a block of their own).
    struct Data : QSharedData
    {
        std::array<quint32, kTexts> ends {}; // where each text ends after the fields
        bool isFavourite = false;
        bool titleAbridged = false;
        bool descriptionAbridged = false;
        qint64 sl = 0;
        Timestamp createdAt;
        Timestamp updatedAt;

        // A block with room for texts of this many bytes, their ends not yet set.
        [[nodiscard]] static Data *withRoom(qsizetype textBytes);
        // A block of its own with the same fields and texts.
        [[nodiscard]] Data *copy() const;
        [[nodiscard]] const char *texts() const { return reinterpret_cast<const char *>(this + 1); }
        [[nodiscard]] char *texts() { return reinterpret_cast<char *>(this + 1); }
        [[nodiscard]] qsizetype textBytes() const { return ends[kTexts - 1]; }
        // Frees the whole block, whatever its size.
        static void operator delete(void *block) { ::operator delete(block); }
        bool operator==(const Data &other) const;

    private:
        Data() = default;
        Data(const Data &) = default;
        // Memory for the fields and texts of this many bytes, and their closing NUL.
        [[nodiscard]] static void *blockFor(qsizetype textBytes);
    };
    explicit Reference(Data *data)
        : d(data)
    {
    }
    // Data with its texts, given as UTF-8 in Text order.
    [[nodiscard]] static Data *dataWithTexts(const std::array<QByteArrayView, kTexts> &texts);
    QExplicitlySharedDataPointer<const Data> d;
};

// One shared pointer: a list of records grows, or closes a gap, by moving memory.
Q_DECLARE_TYPEINFO(Reference, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(Reference)

// Random version-4 UUID text from a cryptographically secure source.
[[nodiscard]] QString newUuidV4();
