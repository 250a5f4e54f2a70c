#include "bench_csv.h"

#include "await_task.h"
#include "bench_library.h"
#include "csv/csv_format.h"
#include "csv/csv_service.h"
#include "library/app_state.h"
#include "platform/platform.h"
#include "storage/database_service.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 5;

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

// Every column of the refs rows, as CSV without byte-order mark, header first.
bool writeRowsFile(const QString &path, const QList<Reference> &library)
{
    QList<QStringList> rows;
    rows.reserve(library.size() + 1);
    QStringList header;
    for (const auto &[column, value] : Reference().toMap())
        header.append(column);
    rows.append(header);
    for (const Reference &reference : library) {
        QStringList row;
        row.reserve(header.size());
        for (const auto &[column, value] : reference.toMap())
            row.append(value.toString());
        rows.append(row);
    }
    QFile file(path);
    const QByteArray bytes = CsvFormat::write(rows).toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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

void runCsvBench(int n, const QList<Reference> &library, const QString &dbDir)
{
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
    printFigure(
        "csv_export", n, medianMs(kRuns, [&] { exported = awaitTask(CsvService::instance().exportToFile(library)); }));
    if (!exported.ok()) {
        std::fprintf(stderr, "csv_export failed: %s\n", qPrintable(exported.failure));
        return;
    }

    CsvService::ImportResult parsed;
    printFigure(
        "csv_import_parse", n, medianMs(kRuns, [&] { parsed = CsvService::readReferences(readAll(exported.path)); }));
    if (parsed.outcome != CsvService::ImportResult::Outcome::Imported || parsed.references.size() != library.size())
        std::fprintf(stderr, "csv_import_parse read %lld of %d rows (outcome %d)\n", qint64(parsed.references.size()),
            n, int(parsed.outcome));

    try {
        AppState state;
        awaitTask(state.init());
        printFigure("csv_import_total", n,
            medianMs(
                kRuns,
                [&] {
                    const auto imported = CsvService::readReferences(readAll(exported.path));
                    awaitTask(state.bulkImport(imported.references));
                },
                [&] { awaitTask(state.resetToDefaults()); }));
        if (state.totalCount() != n)
            std::fprintf(stderr, "csv_import_total holds %d of %d references\n", state.totalCount(), n);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "csv_import_total failed: %s\n", error.what());
    }

    const QString rowsFile = work + u"/rows.csv"_s;
    const QString baseline = work + u"/baseline.db"_s;
    if (writeRowsFile(rowsFile, library)) {
        bool ok = true;
        printFigure("sqlite3_cli_import", n,
            medianMs(
                kRuns, [&] { ok = sqliteImport(baseline, rowsFile) && ok; }, [&] { QFile::remove(baseline); }));
        if (!ok || sqliteCount(baseline) != n)
            std::fprintf(stderr, "sqlite3_cli_import failed or imported %lld of %d rows\n", sqliteCount(baseline), n);
    }

    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(previousDirectory);
    QFile::remove(rowsFile);
    QFile::remove(baseline);
    QFile::remove(exported.path);
}
