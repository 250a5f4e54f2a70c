#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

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
    // The same of UTF-8 text.
    [[nodiscard]] static std::optional<Timestamp> parse(QByteArrayView utf8);
    [[nodiscard]] static Timestamp fromLocalMicroseconds(qint64 wallClockMicros);
    // The local time of that moment, given in seconds since 1970 UTC (as bookmark files store it).
    [[nodiscard]] static Timestamp fromSecondsSinceEpoch(qint64 seconds);

    // "2024-05-01T09:30:00.250" (+ three microsecond digits when not zero, + "Z" when UTC).
    [[nodiscard]] QString toText() const;
    // Local wall-clock microseconds since 1970-01-01T00:00; orders times as the user sees them.
    [[nodiscard]] qint64 localMicroseconds() const;
    [[nodiscard]] QDateTime toDateTime() const;
    // The moment in whole seconds since 1970 UTC.
    [[nodiscard]] qint64 secondsSinceEpoch() const;

    bool operator==(const Timestamp &other) const = default;

private:
    Timestamp(qint64 wallMicros, bool utc)
        : m_wallMicros(wallMicros)
        , m_utc(utc)
    {
    }
    qint64 m_wallMicros = 0; // wall-clock microseconds in the time's own zone (local or UTC)
    bool m_utc = false;
};
