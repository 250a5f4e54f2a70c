/*
 * Maps exceptions of the storage layer to short sentences for the user, while the text of the
 * exception goes to the log. The exception's type, found by dynamic_cast, picks the family of
 * wording, and the SQLite code it carries picks the sentence. An empty string means that there is
 * no reason to show. Nothing here keeps state.
 */
#include "library/storage_error_text.h"

#include "models/log.h"
#include "storage/backup_service.h"
#include "storage/database_service.h"
#include "storage/sqlite_error.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

QString StorageErrorText::forCode(int sqliteCode)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, or 10 + 256,
    // and lands on SQLITE_IOERR.
    switch (sqliteCode & 0xFF) {
    case SQLITE_READONLY:
        return u"The library file is read-only"_s;
    case SQLITE_FULL:
        return u"The disk is full"_s;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"The library file is in use by another program"_s;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return u"The library file is damaged"_s;
    case SQLITE_CANTOPEN:
        return u"The library file cannot be opened"_s;
    case SQLITE_IOERR:
        return u"The library file could not be read or written"_s;
    default:
        return {};
    }
}

void StorageErrorText::log(const QString &failedAction, const std::exception &error)
{
    if (const auto *sqlite = dynamic_cast<const SqliteError *>(&error))
        qCWarning(lcDb, "%s: %s (SQLite code %d)", qUtf8Printable(failedAction), error.what(), sqlite->code());
    else
        qCWarning(lcDb, "%s: %s", qUtf8Printable(failedAction), error.what());
}

namespace {

// Unlike forCode this never returns empty, so backupFailure can append it without a test.
QString backupReason(int sqliteCode)
{
    switch (sqliteCode & 0xFF) {
    case SQLITE_FULL:
        return u"The disk is full"_s;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return u"The backup folder cannot be written"_s;
    default:
        return u"The backup could not be written"_s;
    }
}

} // namespace

QString StorageErrorText::backupFailure(const std::exception &error)
{
    // Null for any other type; the empty result then also means that nothing has been logged yet.
    const auto *backup = dynamic_cast<const BackupError *>(&error);
    if (!backup)
        return {};
    log(u"Backup failed"_s, error);
    return u"No backup could be made, so nothing was changed. "_s + backupReason(backup->code());
}

QString StorageErrorText::reasonFor(const std::exception &error)
{
    if (const auto *backup = dynamic_cast<const BackupError *>(&error))
        return backupReason(backup->code());
    if (const auto *restore = dynamic_cast<const RestoreError *>(&error)) {
        const int code = restore->code() & 0xFF;
        // SQLITE_CANTOPEN is put down to the backup here, where forCode would name the library
        // file. SQLITE_FULL still goes to forCode.
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_CANTOPEN
            ? u"The backup is not a readable library"_s
            : forCode(restore->code());
    }
    if (const auto *sqlite = dynamic_cast<const SqliteError *>(&error))
        return forCode(sqlite->code());
    if (dynamic_cast<const SerialNumbersExhaustedError *>(&error) || dynamic_cast<const UndoExpiredError *>(&error))
        return QString::fromUtf8(error.what()); // written for the user
    return {};
}

QString StorageErrorText::report(const QString &failedAction, const std::exception &error)
{
    log(failedAction, error);
    const QString reason = reasonFor(error);
    // "Could not save" with SQLITE_FULL becomes "Could not save. The disk is full", so
    // failedAction comes without a full stop.
    return reason.isEmpty() ? failedAction : failedAction + u". "_s + reason;
}
