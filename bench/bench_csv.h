#pragma once

#include "models/reference.h"

#include <QList>
#include <QString>

// CSV figures for a library of n references: csv_export, csv_import_parse, csv_import_total
// (parse, bulk import and reload) and the baseline sqlite3_cli_import. Works inside dbDir
// (files, and a database of its own) and leaves the caller's working directory as it was.
void runCsvBench(int n, const QList<Reference> &library, const QString &dbDir);
