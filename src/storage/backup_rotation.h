#pragma once

#include <QDateTime>
#include <QList>

// Which backups to keep: the 10 newest, and the newest of each of the last 8 calendar weeks (this
// one and the 7 before it); never more than those 18. Everything else may go.
class BackupRotation
{
public:
    static constexpr int keepNewest = 10;
    static constexpr int keepWeeks = 8;

    // The positions in `takenAt` of the backups to delete, in no particular order.
    [[nodiscard]] static QList<qsizetype> toDelete(const QList<QDateTime> &takenAt, const QDateTime &now);
};
