#pragma once

#include "generated_library.h"

#include <QString>

// The baselines: what the plain SQLite C API takes for the same rows, without the app around it.
class RawSqlite
{
public:
    RawSqlite() = delete;

    // Every row of refs in storage order, every value copied out and kept until the end, as a
    // program that shows them must. Returns the number of rows.
    static qsizetype read(const QString &path);
    // The rows into the file's table refs, one prepared statement in one transaction.
    static void insert(const QString &path, const GeneratedLibrary &library);
};
