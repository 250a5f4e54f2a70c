#include "bench_bookmarks.h"

#include "await_task.h"
#include "bookmarks/bookmark_file_reader.h"
#include "bookmarks/bookmark_file_writer.h"
#include "cpu_clock.h"
#include "figure_report.h"
#include "library/app_state.h"
#include "stopwatch.h"
#include "storage/database_service.h"

#include <QDir>
#include <QFile>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the import flow does after the file dialog: read, parse, sift, store with the categories.
void importFile(AppState &state, const QString &path, const QStringList &categories)
{
    BookmarkFileReader::Result read
        = BookmarkFileReader::read(readAll(path), categories, state.nextSerialNumber(), Timestamp::now());
    // The generated library repeats a few hundred links; they go in as with "Import all".
    (void)state.duplicatesAmong(read.references);
    awaitTask(state.bulkImportWithCategories(std::move(read.references), std::move(read.newCategories)));
}

} // namespace

void runBookmarkBench(
    FigureReport &report, QList<Reference> library, double rawReadMs, double cliImportMs, const QString &dbDir)
{
    const int n = report.n();
    const int runs = n > 100'000 ? 1 : 5;
    const QString work = dbDir + u"/html_bench_"_s + QString::number(n);
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString previousDirectory = QDir::currentPath();
    QDir::setCurrent(work);
    DatabaseService::instance().resetForTesting();

    QStringList categoryOrder;
    for (const Reference &reference : std::as_const(library)) {
        if (!categoryOrder.contains(reference.category()))
            categoryOrder.append(reference.category());
    }
    // The export as the flow makes it: the text on a worker thread, then the file.
    const QString path = work + u"/Nookmark_bench.html"_s;
    bool written = true;
    report.check("html_export",
        medianMs(runs, [&] { written = writeAll(path, BookmarkFileWriter::write(library, categoryOrder)) && written; }),
        1.5 * rawReadMs, "1.5 × raw_sqlite_read");
    library = {};
    if (!written) {
        std::fprintf(stderr, "html_export could not write %s\n", qPrintable(path));
        return;
    }

    // A library that has none of the categories: every folder becomes a new one.
    const QStringList categories { u"General"_s };
    BookmarkFileReader::Result parsed;
    report.figure("html_import_parse",
        medianMs(
            runs, [&] { parsed = BookmarkFileReader::read(readAll(path), categories, 1, Timestamp::now()); },
            [&] { parsed = {}; }));
    if (parsed.references.size() != n)
        std::fprintf(stderr, "html_import_parse read %lld of %d bookmarks\n", qint64(parsed.references.size()), n);
    parsed = {};

    try {
        AppState state;
        awaitTask(state.init());
        const double total = medianMs(
            runs, [&] { importFile(state, path, categories); }, [&] { awaitTask(state.resetToDefaults()); });
        if (state.totalCount() != n)
            std::fprintf(stderr, "html_import_total holds %d of %d references\n", state.totalCount(), n);
        if (cliImportMs >= 0)
            report.check("html_import_total", total, 2 * cliImportMs, "2 × sqlite3_cli_import");
        else
            report.figure("html_import_total", total);

        // Links of the library and links it lacks, probed one at a time.
        const QList<Reference> &all = state.allReferences();
        report.figure("duplicate_first_lookup", timeMs([&] { (void)state.referenceWithUrl(all.first().url()); }));
        constexpr int kProbes = 2000;
        int found = 0;
        const double probes = timeMs([&] {
            for (int i = 0; i < kProbes; ++i) {
                const QString &url = all.at((qsizetype(i) * 7919) % all.size()).url();
                found += state.referenceWithUrl(i % 2 ? url : url + u"/missing"_s).has_value() ? 1 : 0;
            }
        });
        if (found < kProbes / 2)
            std::fprintf(stderr, "duplicate_lookup found %d of %d links\n", found, kProbes / 2);
        report.check("duplicate_lookup", probes / kProbes, 0.05, "0.05 ms");

        // The worst import: the same file again into the full library ("Import all"), the window's
        // thread measured from the store to the reload (the flow reads the file on a worker).
        BookmarkFileReader::Result again
            = BookmarkFileReader::read(readAll(path), categories, state.nextSerialNumber(), Timestamp::now());
        const CpuClock gui = CpuClock::ofCurrentThread();
        const double cpuBefore = gui.ms();
        const double intoFull = timeMs([&] {
            awaitTask(state.bulkImportWithCategories(std::move(again.references), std::move(again.newCategories)));
        });
        const double cpu = gui.ms() - cpuBefore;
        if (state.totalCount() != 2 * n)
            std::fprintf(stderr, "html_import_into_full holds %d of %d references\n", state.totalCount(), 2 * n);
        report.figure("html_import_into_full", intoFull);
        report.figure("html_import_into_full_gui_cpu", cpu);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "html_import_total failed: %s\n", error.what());
    }

    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(previousDirectory);
    QFile::remove(path);
}
