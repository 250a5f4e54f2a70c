/*
 * Converts moments between ISO 8601 text, epoch seconds and QDateTime, keeping each as a count of
 * microseconds with a flag. With the flag set the count is UTC; without it, it is the local wall
 * clock counted as if it were UTC, and the zone's offset is applied only when a conversion needs
 * it. Parsing and writing text use the calendar functions here, and conversions to and from epoch
 * seconds remember offsets per day and thread. A numeric offset in a text is applied while parsing
 * and not kept.
 */
#include "models/timestamp.h"

#include <QTimeZone>
#include <array>
#include <chrono>
#include <limits>
#include <unordered_map>

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar algorithm).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at the year's end. 1970-01-01 becomes
    // year 1969, giving era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

struct CivilDate
{
    qint64 year;
    unsigned month;
    unsigned day;
};

// The inverse of daysFromCivil, also counting from March. Day 0 gives doe 135080, yoe 369, doy 306
// and mp 10, which is January 1; January and February then add the year back, to 1970.
constexpr CivilDate civilFromDays(qint64 z)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return { y + (m <= 2), m, d };
}

// Reads exactly `count` decimal digits at `pos`; -1 when any is not a digit.
int readDigits(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

int daysInMonth(qint64 year, unsigned month)
{
    // The month indexes the table, so it must be 1 to 12. February has 28 days in 1900 and 29 in
    // 2000.
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Fills from the right with leading zeros: 7 at width 3 gives "007". The value must not be
// negative and the width at most 8; digits beyond the width are dropped.
void appendPadded(QString &out, qint64 value, int width)
{
    char16_t buffer[8];
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    }
    out.append(QStringView(buffer, width));
}

qint64 localOffsetMicros(qint64 utcMicros)
{
    // The zone is asked at a UTC moment, which has exactly one offset, unlike a local time
    // repeated when clocks go back.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(utcMicros / 1000, QTimeZone::utc());
    return static_cast<qint64>(utc.toLocalTime().offsetFromUtc()) * kMicrosPerSecond;
}

// The same, remembered per day: bulk conversions (a bookmark file's hundred thousand dates) would
// otherwise ask the time zone database each time. A day whose offset is the same at its first and
// its last microsecond is taken to have one offset; the rare day with a change (on the hour or the
// half hour, by zone) is asked each time.
qint64 cachedLocalOffsetMicros(qint64 utcMicros)
{
    constexpr qint64 kMicrosPerDay = qint64(24) * 3600 * 1000 * 1000;
    constexpr qint64 kChanges = std::numeric_limits<qint64>::min();
    thread_local std::unordered_map<qint64, qint64> offsets;
    // Rounds down, so -1 microsecond belongs to day -1 and not to day 0.
    const qint64 day = utcMicros >= 0 ? utcMicros / kMicrosPerDay : (utcMicros + 1) / kMicrosPerDay - 1;
    auto found = offsets.find(day);
    if (found == offsets.end()) {
        if (offsets.size() > 100000)
            offsets.clear();
        const qint64 first = localOffsetMicros(day * kMicrosPerDay);
        const qint64 last = localOffsetMicros((day + 1) * kMicrosPerDay - 1);
        found = offsets.emplace(day, first == last ? first : kChanges).first;
    }
    return found->second != kChanges ? found->second : localOffsetMicros(utcMicros);
}

} // namespace

Timestamp Timestamp::fromSecondsSinceEpoch(qint64 seconds)
{
    const qint64 utcMicros = seconds * kMicrosPerSecond;
    return Timestamp(utcMicros + cachedLocalOffsetMicros(utcMicros), false);
}

qint64 Timestamp::secondsSinceEpoch() const
{
    qint64 utcMicros = m_wallMicros;
    if (!m_utc) {
        // The offset of the moment itself, found from a first guess one offset away.
        utcMicros = m_wallMicros - cachedLocalOffsetMicros(m_wallMicros);
        // Say the offset goes from +1 to +2 hours at 01:00 UTC and the wall clock shows 01:30.
        // Read as UTC, that lies after the change, so the first guess is 23:30 the day before; the
        // offset there is +1, which gives the right 00:30.
        utcMicros = m_wallMicros - cachedLocalOffsetMicros(utcMicros);
    }
    // Rounds down before 1970 as well: -500,000 microseconds is second -1, not 0.
    return utcMicros >= 0 ? utcMicros / kMicrosPerSecond : (utcMicros + 1) / kMicrosPerSecond - 1;
}

Timestamp Timestamp::now()
{
    const qint64 utcMicros
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    return Timestamp(utcMicros + localOffsetMicros(utcMicros), false);
}

Timestamp Timestamp::fromLocalMicroseconds(qint64 wallClockMicros)
{
    return Timestamp(wallClockMicros, false);
}

std::optional<Timestamp> Timestamp::parse(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss[.f{1,9}][Z|±hh:mm|±hhmm]; a blank is accepted in place of the T.
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-'
        || (text[10] != u'T' && text[10] != u't' && text[10] != u' ') || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = readDigits(text, 0, 4);
    const int month = readDigits(text, 5, 2);
    const int day = readDigits(text, 8, 2);
    const int hour = readDigits(text, 11, 2);
    const int minute = readDigits(text, 14, 2);
    const int second = readDigits(text, 17, 2);
    // The month is tested before the day, since daysInMonth needs it in range. Digits that could
    // not be read arrive as -1 and fail here too; a leap second, 60, is refused.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    qsizetype pos = 19;
    qint64 micros = 0;
    if (pos < text.size() && (text[pos] == u'.' || text[pos] == u',')) {
        ++pos;
        int digits = 0;
        qint64 scale = 100000;
        while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
            // Six digits are kept; further ones are read but dropped, not rounded: ".5" gives
            // 500000 and ".1234567" gives 123456.
            if (digits < 6) {
                micros += (text[pos].unicode() - u'0') * scale;
                scale /= 10;
            }
            ++digits;
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
    }
    const qint64 wall = daysFromCivil(year, month, day) * kMicrosPerDay
        + ((hour * 60 + minute) * 60 + second) * kMicrosPerSecond + micros;
    if (pos == text.size())
        return Timestamp(wall, false);
    if (pos + 1 == text.size() && (text[pos] == u'Z' || text[pos] == u'z'))
        return Timestamp(wall, true);
    if (text[pos] == u'+' || text[pos] == u'-') {
        const int sign = text[pos] == u'+' ? 1 : -1;
        const QStringView zone = text.mid(pos + 1);
        // Both stay -1 when the zone has none of the accepted lengths, and the range check then
        // refuses the text.
        int zoneHours = -1;
        int zoneMinutes = -1;
        if (zone.size() == 5 && zone[2] == u':') {
            zoneHours = readDigits(zone, 0, 2);
            zoneMinutes = readDigits(zone, 3, 2);
        } else if (zone.size() == 4) {
            zoneHours = readDigits(zone, 0, 2);
            zoneMinutes = readDigits(zone, 2, 2);
        } else if (zone.size() == 2) {
            zoneHours = readDigits(zone, 0, 2);
            zoneMinutes = 0;
        }
        if (zoneHours < 0 || zoneHours > 23 || zoneMinutes < 0 || zoneMinutes > 59)
            return std::nullopt;
        // A clock ahead of UTC shows a later time, so its offset is taken off: 12:00+05:30 is
        // stored as 06:30 UTC.
        return Timestamp(wall - sign * (zoneHours * 60 + zoneMinutes) * 60 * kMicrosPerSecond, true);
    }
    return std::nullopt;
}

std::optional<Timestamp> Timestamp::parse(QByteArrayView utf8)
{
    // A time is ASCII: its bytes are its characters, widened without a string made.
    std::array<char16_t, 40> units {};
    // Longer input, such as a time with many fraction digits, goes through a string and is judged
    // by the same rules.
    if (utf8.size() > qsizetype(units.size()))
        return parse(QString::fromUtf8(utf8));
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x80)
            return parse(QString::fromUtf8(utf8));
        units[size_t(i)] = byte;
    }
    return parse(QStringView(units.data(), utf8.size()));
}

QString Timestamp::toText() const
{
    // Division rounds toward zero, so a negative remainder is moved into the day before: -1 gives
    // day -1 and 23:59:59.999999.
    qint64 days = m_wallMicros / kMicrosPerDay;
    qint64 rest = m_wallMicros % kMicrosPerDay;
    if (rest < 0) {
        rest += kMicrosPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    const qint64 seconds = rest / kMicrosPerSecond;
    const qint64 micros = rest % kMicrosPerSecond;
    QString out;
    out.reserve(27);
    appendPadded(out, date.year, 4);
    out.append(u'-');
    appendPadded(out, date.month, 2);
    out.append(u'-');
    appendPadded(out, date.day, 2);
    out.append(u'T');
    appendPadded(out, seconds / 3600, 2);
    out.append(u':');
    appendPadded(out, seconds / 60 % 60, 2);
    out.append(u':');
    appendPadded(out, seconds % 60, 2);
    out.append(u'.');
    appendPadded(out, micros / 1000, 3);
    // Milliseconds are written in any case, the last three digits only when not zero: ".120" or
    // ".120005". parse reads both.
    if (micros % 1000 != 0)
        appendPadded(out, micros % 1000, 3);
    if (m_utc)
        out.append(u'Z');
    return out;
}

qint64 Timestamp::localMicroseconds() const
{
    return m_utc ? m_wallMicros + localOffsetMicros(m_wallMicros) : m_wallMicros;
}

QDateTime Timestamp::toDateTime() const
{
    if (m_utc)
        return QDateTime::fromMSecsSinceEpoch(m_wallMicros / 1000, QTimeZone::utc());
    qint64 days = m_wallMicros / kMicrosPerDay;
    qint64 rest = m_wallMicros % kMicrosPerDay;
    if (rest < 0) {
        rest += kMicrosPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);
    // Built from date and time fields, so Qt takes them as local time; anything finer than a
    // millisecond is dropped.
    return QDateTime(QDate(static_cast<int>(date.year), static_cast<int>(date.month), static_cast<int>(date.day)),
        QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest / 1000)));
}
