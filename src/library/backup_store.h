#pragma once

#include "storage/backup_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// The backups of the library file, for the settings tiles and start-up: their one way down to
// storage. Restoring one goes through AppState, which reads the library afresh. Errors reach the
// caller as storage's exceptions; StorageErrorText puts them into words.
class BackupStore
{
public:
    // The folder "backups" beside the library file.
    [[nodiscard]] static QString folder();
    // When the newest backup was taken; none when there is none yet.
    [[nodiscard]] static std::optional<QDateTime> lastBackupTime();
    static QCoro::Task<BackupInfo> backUp();
    // Newest first.
    static QCoro::Task<QList<BackupInfo>> list();
    // A backup, unless one was taken today already: what was written, if anything.
    static QCoro::Task<std::optional<BackupInfo>> backUpOncePerDay();
};
