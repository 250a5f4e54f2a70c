#pragma once

#include "models/reference.h"

#include <QList>
#include <QString>

class FigureReport;

// CSV figures for the library: csv_export (budget ≤ 1.5 × raw_sqlite_read), csv_import_parse,
// csv_import_total (parse, bulk import and reload; budget ≤ 2 × the CLI import) and the baseline
// sqlite3_cli_import. Takes the library over and lets it go once exported, so that a million
// references are not held twice during the import. Works inside dbDir (files, and a database of
// its own) and leaves the caller's working directory as it was. Returns sqlite3_cli_import, or -1
// when it could not be measured.
double runCsvBench(FigureReport &report, QList<Reference> library, double rawReadMs, const QString &dbDir);
