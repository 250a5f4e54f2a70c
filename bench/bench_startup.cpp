/*
 * Launches the app repeatedly on an empty and on a filled library and reports medians of window
 * time, card time and memory. The empty start, measured in the same loop, is the base for both
 * time limits.
 */
#include "bench_startup.h"

#include "app_launch.h"
#include "figure_report.h"
#include "samples.h"

#include <cstdio>

void runStartupBench(
    FigureReport &report, const QString &libraryDirectory, const QString &emptyDirectory, double rawReadMs)
{
    const int runs = report.n() > 100'000 ? 3 : 5;
    // One start each, untimed: the file system cache and the font cache are warm for every timed one.
    (void)AppLaunch::run(emptyDirectory, false);
    (void)AppLaunch::run(libraryDirectory, true);

    Samples empty;
    Samples window;
    Samples cards;
    Samples rss;
    Samples peak;
    // The two kinds of start alternate, so a slow spell of the machine tends to fall on both. A
    // failed start adds no sample.
    for (int run = 0; run < runs; ++run) {
        if (const AppLaunch::Result start = AppLaunch::run(emptyDirectory, false); start.ok(false))
            empty.add(start.windowMs);
        if (const AppLaunch::Result start = AppLaunch::run(libraryDirectory, true); start.ok(true)) {
            window.add(start.windowMs);
            cards.add(start.cardsMs);
            rss.add(start.rssMb);
            peak.add(start.peakRssMb);
        }
    }
    if (empty.isEmpty() || window.isEmpty()) {
        std::fprintf(stderr, "start-up: no start of the app was measured\n");
        return;
    }
    // With an empty start of 200 ms and a raw read of 100 ms, the window may take 240 ms and the
    // cards 320 ms.
    const double emptyWindow = empty.median();
    report.figure("startup_window_empty", emptyWindow);
    report.check("startup_window", window.median(), 1.2 * emptyWindow, "1.2 × startup_window_empty");
    report.check(
        "startup_cards", cards.median(), emptyWindow + 1.2 * rawReadMs, "startup_window_empty + 1.2 × raw_sqlite_read");
    report.check("rss_mb", rss.median(), report.forSize(250, 1536), report.n() <= 100'000 ? "250 MB" : "1.5 GB", "MB");
    report.figure("rss_peak_mb", peak.worst(), "MB");
}
