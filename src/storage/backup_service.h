#pragma once

#include "storage/sqlite_error.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One backup file: where it is, when it was taken (from its name), and how many references it holds.
struct BackupInfo
{
    QString path;
    QDateTime takenAt;
    int referenceCount = 0;
};

// A backup could not be written; the code says why, as SQLite's result codes do (SQLITE_CANTOPEN:
// the folder cannot be written, SQLITE_FULL: the disk is full).
class BackupError : public SqliteError
{
public:
    using SqliteError::SqliteError;
};

// A backup could not be restored (it is not a library this program reads, or it could not be
// copied in); the library is unchanged.
class RestoreError : public SqliteError
{
public:
    using SqliteError::SqliteError;
};

// Copies of the library file in the folder "backups" beside it, named
// "nookmark-{YYYY-MM-DD}T{HH-MM-SS}.db" by local time. Each is taken with SQLite's online backup
// API on the database thread, so it is consistent while the program runs, written under a
// temporary name and renamed when complete (a half-written backup is never listed), and followed
// by the rotation (BackupRotation). Errors reach the caller as BackupError or SqliteError.
class BackupService
{
public:
    static BackupService &instance();

    // <the database's folder>/backups
    [[nodiscard]] static QString folder();
    [[nodiscard]] static QString fileNameFor(const QDateTime &takenAt);
    // The time in a backup's file name; none for any other name.
    [[nodiscard]] static std::optional<QDateTime> takenAtOf(const QString &fileName);

    // When the newest backup in the folder was taken, by its name alone (quick: no file is opened).
    [[nodiscard]] static std::optional<QDateTime> lastBackupTime();

    QCoro::Task<BackupInfo> backUp();
    // Every complete, readable backup, newest first.
    QCoro::Task<QList<BackupInfo>> list();
    // Replaces the library file's contents with the backup's, in one transaction. A file that is
    // not a library of a schema this program reads is refused (RestoreError), changing nothing.
    QCoro::Task<> restore(QString path);

    // The backups as list() gives them, read on the calling thread: for start-up, when the library
    // cannot be opened and so has no database thread.
    [[nodiscard]] static QList<BackupInfo> listNow();
    // For a library file that cannot be opened: sets it (and its journal) aside in the backups
    // folder as "nookmark-damaged-{time}.db", then puts a copy of the backup at `path` in its place.
    // Runs off the UI thread; the library must not be open. Throws BackupError when the damaged
    // file cannot be set aside (then nothing changed), RestoreError when the backup cannot be read.
    QCoro::Task<> replaceDamagedLibrary(QString path);

    // Tests only: the clock that names backups and drives the rotation.
    void setClockForTesting(std::function<QDateTime()> clock);

private:
    BackupService() = default;
    [[nodiscard]] QDateTime now() const;

    std::function<QDateTime()> m_clock;
};
