#pragma once

#include "models/reference.h"

#include <QList>
#include <QString>

class FigureReport;

// Browser bookmark file figures for the library: html_export (budget ≤ 1.5 × raw_sqlite_read),
// html_import_parse, html_import_total (parse, duplicate check, insert and reload; budget ≤ 2 ×
// sqlite3_cli_import, measured by the CSV bench, or no budget when that is missing: cliImportMs < 0),
// duplicate_lookup (one link against the whole library; ≤ 0.05 ms) and duplicate_first_lookup (the
// first one after a load, which makes the table). Works inside dbDir and leaves the caller's
// working directory as it was.
void runBookmarkBench(
    FigureReport &report, QList<Reference> library, double rawReadMs, double cliImportMs, const QString &dbDir);
