#pragma once

#include <QString>

class FigureReport;

// startup_window and startup_cards: the real nookmark program started as a child process on the
// library in `libraryDirectory` and on an empty one in `emptyDirectory` (medians), each beside its
// budget; rss_mb of that window once its cards show. `rawReadMs` is the raw_sqlite_read baseline.
void runStartupBench(
    FigureReport &report, const QString &libraryDirectory, const QString &emptyDirectory, double rawReadMs);
