#include "library/storage_error_text.h"

#include "models/log.h"
#include "storage/database_service.h"
#include "storage/sqlite_error.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

QString StorageErrorText::forCode(int sqliteCode)
{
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

QString StorageErrorText::reasonFor(const std::exception &error)
{
    if (const auto *sqlite = dynamic_cast<const SqliteError *>(&error))
        return forCode(sqlite->code());
    if (dynamic_cast<const SerialNumbersExhaustedError *>(&error))
        return QString::fromUtf8(error.what()); // written for the user
    return {};
}

QString StorageErrorText::report(const QString &failedAction, const std::exception &error)
{
    log(failedAction, error);
    const QString reason = reasonFor(error);
    return reason.isEmpty() ? failedAction : failedAction + u". "_s + reason;
}
