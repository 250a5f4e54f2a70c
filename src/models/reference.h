#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <stdexcept>
#include <utility>

// A row of table `refs` with its columns in insert order.
using OrderedRow = QList<std::pair<QString, QVariant>>;

// A date and time with microsecond resolution, as the timestamp text stores it: local wall-clock
// time, or UTC when it was read from a text with a zone designator.
class Timestamp
{
public:
    Timestamp() = default;
    // The current local time.
    [[nodiscard]] static Timestamp now();
    // ISO 8601 with or without fraction and zone designator ("Z" or +hh:mm); nullopt when unreadable.
    [[nodiscard]] static std::optional<Timestamp> parse(QStringView text);
    [[nodiscard]] static Timestamp fromLocalMicroseconds(qint64 wallClockMicros);

    // "2024-05-01T09:30:00.250" (+ three microsecond digits when not zero, + "Z" when UTC).
    [[nodiscard]] QString toText() const;
    [[nodiscard]] bool isUtc() const { return m_utc; }
    // Local wall-clock microseconds since 1970-01-01T00:00; orders times as the user sees them.
    [[nodiscard]] qint64 localMicroseconds() const;
    [[nodiscard]] QDateTime toDateTime() const;

    bool operator==(const Timestamp &other) const = default;

private:
    Timestamp(qint64 wallMicros, bool utc) : m_wallMicros(wallMicros), m_utc(utc) { }
    qint64 m_wallMicros = 0; // wall-clock microseconds in the time's own zone (local or UTC)
    bool m_utc = false;
};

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
    Reference() = default;
    Reference(qint64 sl, QString url, QString title, QString description, QString category, QString tags,
              bool isFavourite, std::optional<QString> id = std::nullopt,
              std::optional<Timestamp> createdAt = std::nullopt, std::optional<Timestamp> updatedAt = std::nullopt);

    [[nodiscard]] const QString &id() const { return m_id; }
    [[nodiscard]] qint64 sl() const { return m_sl; }
    [[nodiscard]] const QString &url() const { return m_url; }
    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &description() const { return m_description; }
    [[nodiscard]] const QString &category() const { return m_category; }
    [[nodiscard]] const QString &tags() const { return m_tags; }
    [[nodiscard]] bool isFavourite() const { return m_isFavourite; }
    [[nodiscard]] const Timestamp &createdAt() const { return m_createdAt; }
    [[nodiscard]] const Timestamp &updatedAt() const { return m_updatedAt; }

    [[nodiscard]] bool isYouTube() const;
    [[nodiscard]] bool isGoogleMaps() const;
    [[nodiscard]] QString sourceType() const;
    [[nodiscard]] QStringList tagList() const;

    [[nodiscard]] OrderedRow toMap() const;
    // Throws InvalidRowError naming the column when "id", "sl" or "is_favourite" has the wrong kind.
    [[nodiscard]] static Reference fromMap(const QVariantMap &row);

    [[nodiscard]] static QStringList csvHeaders();

    bool operator==(const Reference &other) const = default;

private:
    QString m_id;
    qint64 m_sl = 0;
    QString m_url;
    QString m_title;
    QString m_description;
    QString m_category;
    QString m_tags;
    bool m_isFavourite = false;
    Timestamp m_createdAt;
    Timestamp m_updatedAt;
};

Q_DECLARE_METATYPE(Reference)

// Random version-4 UUID text from a cryptographically secure source.
[[nodiscard]] QString newUuidV4();
