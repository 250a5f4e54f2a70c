// The figures of a library of 10,000 and of 100,000 references (or of the size given), then the
// start with huge fields. One line per figure: "name n value unit", with its budget where it has
// one. Run through scripts/bench (Release build); README's benchmark section says what each is.
#include "app_database.h"
#include "app_window.h"
#include "await_task.h"
#include "bench_backup.h"
#include "bench_bookmarks.h"
#include "bench_csv.h"
#include "bench_filter.h"
#include "bench_huge_fields.h"
#include "bench_keystrokes.h"
#include "bench_startup.h"
#include "bench_tags.h"
#include "bench_writes.h"
#include "database_probe.h"
#include "figure_report.h"
#include "library/app_state.h"
#include "library_generator.h"
#include "platform/memory_tuning.h"
#include "platform/platform.h"
#include "qml_modules.h"
#include "raw_sqlite.h"
#include "samples.h"
#include "stopwatch.h"
#include "storage/database_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>

namespace {

// Hands memory freed by a stage back to the system, so that the next stage (a child process, a
// million records more) does not stack on top of it.
void releaseFreedMemory()
{
    malloc_trim(0);
}

// A folder of that name made in `dir`, for one library of a run.
QString folderIn(const QTemporaryDir &dir, const char *name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    return path;
}

void useDatabaseIn(const QString &directory)
{
    QDir::setCurrent(directory);
    DatabaseService::instance().resetForTesting();
}

// `AppState.bulkImport` of the library into the app's database in the current directory, through
// reload and notification, against the SQLite baselines.
void runBulkImportBench(
    FigureReport &report, int runs, const QList<Reference> &library, double rawInsert, double rawRead)
{
    AppState state;
    awaitTask(state.init());
    report.check("bulk_import",
        medianMs(
            runs, [&] { awaitTask(state.bulkImport(library)); }, [&] { awaitTask(state.resetToDefaults()); }),
        1.5 * (rawInsert + rawRead), "1.5 × (raw_sqlite_insert + raw_sqlite_read)");
}

// `AppState.init` on the app's database in the current directory, each run with a new AppState
// (tearing down the previous one is not part of init), then at once a change to a sort key that
// the freshly loaded library has not been sorted by yet (orders are kept across reloads that
// cannot move them, so a reload alone would not do): the median, and the worst of every key.
// Then, once the pool has made the orders it makes after a load, the same change a moment later.
void runInitBench(FigureReport &report, int runs, double rawRead)
{
    const QStringList keys { QStringLiteral("title"), QStringLiteral("category"), QStringLiteral("oldest"),
        QStringLiteral("favourite") };
    Samples init;
    Samples sortChange;
    Samples sortChangeLater;
    for (int run = 0; run < std::max<int>(runs, int(keys.size())); ++run) {
        auto fresh = std::make_unique<AppState>();
        init.add(timeMs([&] { awaitTask(fresh->init()); }));
        sortChange.add(timeMs([&] { fresh->setSortBy(keys[run % keys.size()]); }));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        fresh->setSortBy(QStringLiteral("newest"));
        sortChangeLater.add(timeMs([&] { fresh->setSortBy(keys[(run + 1) % keys.size()]); }));
    }
    report.check("init", init.median(), 1.3 * rawRead, "1.3 × raw_sqlite_read");
    report.check("sort_change", sortChange.median(), 16, "16 ms");
    report.check("sort_change_worst", sortChange.worst(), 16, "16 ms");
    report.figure("sort_change_later_worst", sortChangeLater.worst());
}

// The CSV figures, then the bookmark file figures, on `library` (the rows the baselines used).
void runImportBenches(FigureReport &report, QList<Reference> library, double rawRead, const QString &dir)
{
    // A second handle on the same records (no copy) for the bookmark figures after the CSV ones.
    QList<Reference> bookmarkLibrary = library;
    const double cliImport = runCsvBench(report, std::move(library), rawRead, dir);
    releaseFreedMemory();
    runBookmarkBench(report, std::move(bookmarkLibrary), rawRead, cliImport, dir);
    releaseFreedMemory();
}

void benchLibrary(int n)
{
    FigureReport report(n);
    const int runs = n > 100'000 ? 3 : 7;
    // Above 100,000 the long ones (inserts, imports) are timed once: at a million each takes tens
    // of seconds, which also evens out a passing disturbance.
    const int longRuns = n > 100'000 ? 1 : 7;
    QTemporaryDir dir;
    const QString appDirectory = folderIn(dir, "app");
    const QString emptyDirectory = folderIn(dir, "empty");
    const QString importDirectory = folderIn(dir, "import");

    // The rows once, as text; the baselines and the app's database file come from them, then the
    // start-up, while nothing else is held.
    double rawInsert = 0;
    double rawRead = 0;
    QList<Reference> library;
    {
        GeneratedLibrary rows;
        report.figure("generate", timeMs([&] { rows = LibraryGenerator::generate(n); }));
        // Each insert goes into a new empty app database; the last one is the library the app starts on.
        QString path;
        rawInsert = medianMs(
            longRuns, [&] { RawSqlite::insert(path, rows); }, [&] { path = AppDatabase::create(appDirectory); });
        report.figure("raw_sqlite_insert", rawInsert);
        AppDatabase::create(emptyDirectory);
        rawRead = medianMs(runs, [&] { (void)RawSqlite::read(path); });
        report.figure("raw_sqlite_read", rawRead);
        releaseFreedMemory();
        runStartupBench(report, appDirectory, emptyDirectory, rawRead);
        library = rows.references();
    }
    releaseFreedMemory();

    useDatabaseIn(importDirectory);
    runBulkImportBench(report, longRuns, library, rawInsert, rawRead);
    releaseFreedMemory();

    runInitBench(report, runs, rawRead);
    {
        AppState state;
        awaitTask(state.init());
        runTagQueryBench(report, state);
    }
    releaseFreedMemory();

    useDatabaseIn(appDirectory);
    runBackupBench(report, runs, rawRead);
    useDatabaseIn(importDirectory);
    releaseFreedMemory();

    runImportBenches(report, std::move(library), rawRead, dir.path());

    // The whole app in this process, on the library made above.
    useDatabaseIn(appDirectory);
    {
        AppWindow app;
        if (app.state().totalCount() != n)
            std::fprintf(stderr, "the window holds %d of %d references\n", app.state().totalCount(), n);
        if (app.isReady() && app.state().totalCount() > 0) {
            DatabaseProbe probe;
            runKeystrokeBench(report, app, probe);
            runViewChangeBench(report, app, probe);
            runTagWindowBench(report, app, probe);
            runWriteBench(report, app, probe);
        }
    }
    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(dir.path());
    releaseFreedMemory();
    report.summary();
}

void benchLinkCheck()
{
    FigureReport report(1000);
    runLinkCheckBench(report);
    report.summary();
}

// A library of n references made afresh and the whole app in this process on it, for the quick
// runs that measure only what `measure` measures in the window.
void benchInWindow(int n, const std::function<void(FigureReport &, AppWindow &)> &measure)
{
    FigureReport report(n);
    QTemporaryDir dir;
    AppDatabase::create(dir.path(), LibraryGenerator::generate(n));
    releaseFreedMemory();
    useDatabaseIn(dir.path());
    {
        AppWindow app;
        if (app.isReady() && app.state().totalCount() > 0)
            measure(report, app);
    }
    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(dir.path());
    report.summary();
}

// Only the window's figures (keystrokes, view changes): the quick run while working on what a
// keystroke costs.
void benchKeys(int n)
{
    benchInWindow(n, [](FigureReport &report, AppWindow &app) {
        DatabaseProbe probe;
        runKeystrokeBench(report, app, probe);
        runViewChangeBench(report, app, probe);
    });
}

// Only the write figures, in the window: the quick run while working on what a write costs.
void benchWrites(int n)
{
    benchInWindow(n, [](FigureReport &report, AppWindow &app) {
        DatabaseProbe probe;
        runWriteBench(report, app, probe);
    });
}

// Only the tag figures: the query alone, then keys into the tags field and tag filter changes in
// the window.
void benchTags(int n)
{
    benchInWindow(n, [](FigureReport &report, AppWindow &app) {
        runTagQueryBench(report, app.state());
        DatabaseProbe probe;
        runTagWindowBench(report, app, probe);
    });
}

// Only what an import costs: the SQLite baselines, the app's bulk import and the CSV and bookmark
// file imports and exports, at that size; the quick run while working on the import path.
void benchImports(int n)
{
    FigureReport report(n);
    QTemporaryDir dir;
    const QString baseDirectory = folderIn(dir, "base");
    const QString importDirectory = folderIn(dir, "import");
    const int runs = n > 100'000 ? 1 : 5;
    double rawInsert = 0;
    double rawRead = 0;
    QList<Reference> library;
    {
        const GeneratedLibrary rows = LibraryGenerator::generate(n);
        QString path;
        rawInsert = medianMs(
            runs, [&] { RawSqlite::insert(path, rows); }, [&] { path = AppDatabase::create(baseDirectory); });
        report.figure("raw_sqlite_insert", rawInsert);
        rawRead = medianMs(runs, [&] { (void)RawSqlite::read(path); });
        report.figure("raw_sqlite_read", rawRead);
        library = rows.references();
    }
    releaseFreedMemory();
    useDatabaseIn(importDirectory);
    runBulkImportBench(report, runs, library, rawInsert, rawRead);
    releaseFreedMemory();
    runImportBenches(report, std::move(library), rawRead, dir.path());
    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(dir.path());
    report.summary();
}

// Only the start-up figures and the read baseline they are held to: the quick run while working
// on the start.
void benchStartup(int n)
{
    FigureReport report(n);
    QTemporaryDir dir;
    const QString appDirectory = folderIn(dir, "app");
    const QString emptyDirectory = folderIn(dir, "empty");
    const QString path = AppDatabase::create(appDirectory, LibraryGenerator::generate(n));
    AppDatabase::create(emptyDirectory);
    const int runs = n > 100'000 ? 3 : 7;
    const double rawRead = medianMs(runs, [&] { (void)RawSqlite::read(path); });
    report.figure("raw_sqlite_read", rawRead);
    releaseFreedMemory();
    runStartupBench(report, appDirectory, emptyDirectory, rawRead);
    useDatabaseIn(appDirectory);
    runInitBench(report, runs, rawRead);
    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(dir.path());
    report.summary();
}

void benchHugeFields(int fieldMegabytes)
{
    FigureReport report(100);
    QTemporaryDir dir;
    runHugeFieldsBench(report, fieldMegabytes, dir.path());
    report.summary();
}

} // namespace

int main(int argc, char *argv[])
{
    // scripts/bench runs on a virtual display of its own (Xvfb); without any display, offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set up as main.cpp sets up the app, for the window made in this process.
    Platform::tuneAllocator();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nookmark"));
    QApplication::setOrganizationName(QStringLiteral("Nookmark"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Platform::installDesktopDefaults();

    const QStringList arguments = app.arguments();
    // "library <n> <directory>": only the bench's library of n references, as the app's database
    // below that directory (start the app there to see it).
    if (arguments.size() == 4 && arguments[1] == QLatin1String("library")) {
        QDir().mkpath(arguments[3]);
        std::printf(
            "%s\n", qPrintable(AppDatabase::create(arguments[3], LibraryGenerator::generate(arguments[2].toInt()))));
        return 0;
    }
    // "keys <n>": only the keystroke and view-change figures at that size.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("keys")) {
        benchKeys(arguments[2].toInt());
        return 0;
    }
    // "filter <n>": only the filter call of each keystroke, without a window.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("filter")) {
        FigureReport report(arguments[2].toInt());
        runFilterBench(report, report.n());
        return 0;
    }
    // "writes <n>": only the write figures at that size.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("writes")) {
        benchWrites(arguments[2].toInt());
        return 0;
    }
    // "tags <n>": only the tag figures at that size.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("tags")) {
        benchTags(arguments[2].toInt());
        return 0;
    }
    // "imports <n>": only the import and export figures at that size.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("imports")) {
        benchImports(arguments[2].toInt());
        return 0;
    }
    // "startup <n>": only the start-up figures at that size.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("startup")) {
        benchStartup(arguments[2].toInt());
        return 0;
    }
    // "huge [megabytes]": only the start with huge fields (1 million characters per field by default).
    if (arguments.size() >= 2 && arguments[1] == QLatin1String("huge")) {
        benchHugeFields(arguments.size() == 3 ? arguments[2].toInt() : 1);
        return 0;
    }
    // "links": only the link check.
    if (arguments.size() == 2 && arguments[1] == QLatin1String("links")) {
        benchLinkCheck();
        return 0;
    }
    QList<int> sizes { 10'000, 100'000 };
    if (arguments.size() == 2)
        sizes = { arguments[1].toInt() };
    for (int n : sizes)
        benchLibrary(n);
    if (arguments.size() == 1) {
        benchHugeFields(1);
        benchLinkCheck();
    }
    return 0;
}
