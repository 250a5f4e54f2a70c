#include "storage/backup_rotation.h"

#include <QSet>
#include <algorithm>
#include <numeric>

namespace {

// Calendar weeks, Monday to Sunday, counted from the first Monday of 1970. Fixed weeks rather than
// windows sliding with `now`: the newest backup of a past week stays the newest of its week, so
// it survives every later rotation.
qint64 weekOf(const QDateTime &moment)
{
    static const QDate firstMonday(1970, 1, 5);
    const qint64 days = firstMonday.daysTo(moment.date());
    return days >= 0 ? days / 7 : (days - 6) / 7;
}

} // namespace

QList<qsizetype> BackupRotation::toDelete(const QList<QDateTime> &takenAt, const QDateTime &now)
{
    QList<qsizetype> newestFirst(takenAt.size());
    std::iota(newestFirst.begin(), newestFirst.end(), 0);
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
        [&](qsizetype a, qsizetype b) { return takenAt.at(a) > takenAt.at(b); });

    QSet<qsizetype> kept;
    for (qsizetype i = 0; i < std::min<qsizetype>(keepNewest, newestFirst.size()); ++i)
        kept.insert(newestFirst.at(i));
    // The first backup of a week met in newest-first order is that week's newest.
    const qint64 thisWeek = weekOf(now);
    QSet<qint64> weeksTaken;
    for (const qsizetype i : newestFirst) {
        const qint64 week = weekOf(takenAt.at(i));
        if (week > thisWeek || week <= thisWeek - keepWeeks || weeksTaken.contains(week))
            continue;
        weeksTaken.insert(week);
        kept.insert(i);
    }

    QList<qsizetype> gone;
    for (qsizetype i = 0; i < takenAt.size(); ++i)
        if (!kept.contains(i))
            gone.append(i);
    return gone;
}
