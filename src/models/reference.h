#pragma once

#include "models/timestamp.h"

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

    [[nodiscard]] const QString &id() const { return d->id; }
    [[nodiscard]] qint64 sl() const { return d->sl; }
    [[nodiscard]] const QString &url() const { return d->url; }
    [[nodiscard]] const QString &title() const { return d->title; }
    [[nodiscard]] const QString &description() const { return d->description; }
    [[nodiscard]] const QString &category() const { return d->category; }
    [[nodiscard]] const QString &tags() const { return d->tags; }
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
    // Fields never change after construction, so copies share one block: copying a reference
    // (lists of 100,000 of them are copied on every filter change) costs one reference count.
    struct Data : QSharedData
    {
        QString id;
        qint64 sl = 0;
        QString url;
        QString title;
        QString description;
        QString category;
        QString tags;
        bool isFavourite = false;
        Timestamp createdAt;
        Timestamp updatedAt;
        bool titleAbridged = false;
        bool descriptionAbridged = false;
        bool operator==(const Data &other) const
        {
            return id == other.id && sl == other.sl && url == other.url && title == other.title
                && description == other.description && category == other.category && tags == other.tags
                && isFavourite == other.isFavourite && createdAt == other.createdAt && updatedAt == other.updatedAt
                && titleAbridged == other.titleAbridged && descriptionAbridged == other.descriptionAbridged;
        }
    };
    QExplicitlySharedDataPointer<const Data> d;
};

// One shared pointer: a list of records grows, or closes a gap, by moving memory.
Q_DECLARE_TYPEINFO(Reference, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(Reference)

// Random version-4 UUID text from a cryptographically secure source.
[[nodiscard]] QString newUuidV4();
