#pragma once

#include "generated_library.h"

#include <QString>

// The app's own database file below a working directory, made as the app makes a new one
// (tables, seed categories) and then filled with rows straight through SQLite, which takes a
// fraction of the time and memory of an import through the app at a million rows.
class AppDatabase
{
public:
    AppDatabase() = delete;

    // Returns the file's path. Leaves the working directory and the app's database service as
    // they were found (no database open).
    static QString create(const QString &workingDirectory, const GeneratedLibrary &library);
};
