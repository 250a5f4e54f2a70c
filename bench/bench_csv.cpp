#include "bench_csv.h"

#include "await_task.h"
#include "csv/csv_format.h"
#include "csv/csv_service.h"
#include "figure_report.h"
#include "library/app_state.h"
#include "platform/platform.h"
#include "stopwatch.h"
#include "storage/database_service.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class BenchDocuments : public DocumentsDirectory
{
public:
    explicit BenchDocuments(QString path)
        : m_path(std::move(path))
    {
    }
    std::optional<QString> path() override { return m_path; }

private:
    QString m_path;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every column of the refs rows, as CSV without byte-order mark, header first; written a few
// thousand rows at a time, so that the text of a million rows is never held at once.
bool writeRowsFile(const QString &path, const QList<Reference> &library)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QStringList header;
    for (const auto &[column, value] : Reference().toMap())
        header.append(column);
    QList<QStringList> rows { header };
    for (qsizetype i = 0; i <= library.size(); ++i) {
        if (!rows.isEmpty() && (rows.size() == 5000 || i == library.size())) {
            const QByteArray bytes = (CsvFormat::write(rows) + u"\r\n"_s).toUtf8();
            if (file.write(bytes) != bytes.size())
                return false;
            rows.clear();
        }
        if (i == library.size())
            break;
        QStringList row;
        row.reserve(header.size());
        for (const auto &[column, value] : library.at(i).toMap())
            row.append(value.toString());
        rows.append(row);
    }
    return true;
}

bool sqliteImport(const QString &database, const QString &csvPath)
{
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, { database });
    if (!sqlite.waitForStarted())
        return false;
    sqlite.write(
        (DatabaseService::refsTableSql() + u";\n.import --csv --skip 1 '"_s + csvPath + u"' refs\n"_s).toUtf8());
    sqlite.closeWriteChannel();
    return sqlite.waitForFinished(600000) && sqlite.exitStatus() == QProcess::NormalExit && sqlite.exitCode() == 0
        && sqlite.readAllStandardError().isEmpty();
}

qint64 sqliteCount(const QString &database)
{
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, { database, u"SELECT COUNT(*) FROM refs;"_s });
    sqlite.waitForFinished(60000);
    return sqlite.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

double runCsvBench(FigureReport &report, QList<Reference> library, double rawReadMs, const QString &dbDir)
{
    const int n = report.n();
    const int runs = n > 100'000 ? 1 : 5; // a million takes tens of seconds a run
    // A directory per size: a database file is never reused by a later call.
    const QString work = dbDir + u"/csv_bench_"_s + QString::number(n);
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString previousDirectory = QDir::currentPath();
    QDir::setCurrent(work);
    DatabaseService::instance().resetForTesting();
    Platform::setDocumentsDirectory(std::make_unique<BenchDocuments>(work));

    // Export through the service: text on the worker thread and the file written.
    CsvService::FileResult exported;
    report.check("csv_export",
        medianMs(runs, [&] { exported = awaitTask(CsvService::instance().exportToFile(library)); }), 1.5 * rawReadMs,
        "1.5 × raw_sqlite_read");
    if (!exported.ok()) {
        std::fprintf(stderr, "csv_export failed: %s\n", qPrintable(exported.failure));
        return -1;
    }
    const QString rowsFile = work + u"/rows.csv"_s;
    const bool rowsWritten = writeRowsFile(rowsFile, library);
    library = {};

    CsvService::ImportResult parsed;
    report.figure("csv_import_parse",
        medianMs(
            runs, [&] { parsed = CsvService::readReferences(readAll(exported.path)); }, [&] { parsed = {}; }));
    if (parsed.outcome != CsvService::ImportResult::Outcome::Imported || parsed.references.size() != n)
        std::fprintf(stderr, "csv_import_parse read %lld of %d rows (outcome %d)\n", qint64(parsed.references.size()),
            n, int(parsed.outcome));
    parsed = {};

    double importTotal = -1;
    try {
        AppState state;
        awaitTask(state.init());
        importTotal = medianMs(
            runs,
            [&] {
                const auto imported = CsvService::readReferences(readAll(exported.path));
                awaitTask(state.bulkImport(imported.references));
            },
            [&] { awaitTask(state.resetToDefaults()); });
        if (state.totalCount() != n)
            std::fprintf(stderr, "csv_import_total holds %d of %d references\n", state.totalCount(), n);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "csv_import_total failed: %s\n", error.what());
    }

    const QString baseline = work + u"/baseline.db"_s;
    double cliImport = -1;
    if (rowsWritten) {
        bool ok = true;
        cliImport = medianMs(
            runs, [&] { ok = sqliteImport(baseline, rowsFile) && ok; }, [&] { QFile::remove(baseline); });
        report.figure("sqlite3_cli_import", cliImport);
        if (!ok || sqliteCount(baseline) != n)
            std::fprintf(stderr, "sqlite3_cli_import failed or imported %lld of %d rows\n", sqliteCount(baseline), n);
        if (importTotal >= 0)
            report.check("csv_import_total", importTotal, 2 * cliImport, "2 × sqlite3_cli_import");
    }

    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(previousDirectory);
    QFile::remove(rowsFile);
    QFile::remove(baseline);
    QFile::remove(exported.path);
    return cliImport;
}
