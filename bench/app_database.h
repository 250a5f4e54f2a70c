#pragma once

#include "generated_library.h"

#include <QString>

// The app's own database file below a working directory, made as the app makes a new one (tables,
// seed categories, no references). Rows go in straight through SQLite (RawSqlite::insert), which
// takes a fraction of the time and memory of an import through the app at a million rows.
class AppDatabase
{
public:
    AppDatabase() = delete;

    // Returns the file's path. The bench's process never opens it through the app's database
    // service, so it may be replaced at will until the bench starts the app on it.
    static QString create(const QString &workingDirectory);
    // A new file with the library in it.
    static QString create(const QString &workingDirectory, const GeneratedLibrary &library);
};
