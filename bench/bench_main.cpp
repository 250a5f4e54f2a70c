// Figures for the library at 10,000 and 100,000 references, then the start with huge fields. One
// line per figure: "name n median_ms", plus "rss_mb n value" and ratios. Run through scripts/bench (Release build).
#include "await_task.h"
#include "bench_csv.h"
#include "bench_dashboard.h"
#include "bench_huge_fields.h"
#include "bench_library.h"
#include "library/app_state.h"
#include "qml_modules.h"
#include "storage/database_service.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 7;

// Baseline: the same query as getAllReferences with the bare C API, every value copied out.
void rawSqliteRead(const QString &path)
{
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(connection, "SELECT * FROM refs ORDER BY sl ASC", -1, &statement, nullptr);
    std::vector<std::array<std::string, 10>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::array<std::string, 10> row;
        for (int i = 0; i < 10; ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
            if (text)
                row[i].assign(text, sqlite3_column_bytes(statement, i));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
}

// Baseline: n rows into an empty refs table, one prepared statement, one transaction.
void rawSqliteInsert(const QString &path, const std::vector<std::array<std::string, 10>> &rows)
{
    QFile::remove(path);
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(connection, DatabaseService::refsTableSql().toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(connection, "INSERT OR REPLACE INTO refs VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &statement, nullptr);
    for (const auto &row : rows) {
        for (int i = 0; i < 10; ++i)
            sqlite3_bind_text(statement, i + 1, row[i].data(), static_cast<int>(row[i].size()), SQLITE_STATIC);
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(connection);
}

std::vector<std::array<std::string, 10>> rowsOf(const QList<Reference> &library)
{
    std::vector<std::array<std::string, 10>> rows;
    rows.reserve(library.size());
    for (const Reference &reference : library) {
        std::array<std::string, 10> row;
        int i = 0;
        for (const auto &[column, value] : reference.toMap())
            row[i++] = value.toString().toStdString();
        rows.push_back(std::move(row));
    }
    return rows;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void benchLibrary(int n)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    DatabaseService::instance().resetForTesting();
    const QList<Reference> library = makeSyntheticLibrary(n);
    const QString path = DatabaseService::databasePath();

    AppState state;
    awaitTask(state.init());
    printFigure("bulk_import", n,
        medianMs(
            kRuns, [&] { awaitTask(state.bulkImport(library)); }, [&] { awaitTask(state.resetToDefaults()); }));

    printFigure("raw_sqlite_read", n, medianMs(kRuns, [&] { rawSqliteRead(path); }));
    const auto rows = rowsOf(library);
    const QString scratch = dir.filePath(QStringLiteral("raw.db"));
    printFigure("raw_sqlite_insert", n, medianMs(kRuns, [&] { rawSqliteInsert(scratch, rows); }));

    // Each run starts a new AppState; tearing down the previous one is not part of init.
    std::optional<AppState> fresh;
    printFigure("init", n,
        medianMs(
            kRuns, [&] { awaitTask(fresh->init()); },
            [&] {
                fresh.reset();
                fresh.emplace();
            }));
    fresh.reset();

    std::vector<double> keystrokes;
    for (const char *word : { "learn", "memor", "xq", "story", "ai" }) {
        const QString query = QString::fromLatin1(word);
        for (qsizetype length = 1; length <= query.size(); ++length)
            keystrokes.push_back(timeMs([&] { state.setSearch(query.left(length)); }));
        state.setSearch(QString());
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    printFigure("search_keystroke", n, keystrokes[keystrokes.size() / 2]);

    // Each run changes to a key the freshly loaded library has not been sorted by yet (orders are
    // kept across reloads that cannot move them, so a reload alone would not do).
    const QStringList keys { QStringLiteral("title"), QStringLiteral("category"), QStringLiteral("oldest"),
        QStringLiteral("favourite") };
    int key = 0;
    printFigure("sort_change", n,
        medianMs(
            kRuns, [&] { fresh->setSortBy(keys[key++ % keys.size()]); },
            [&] {
                fresh.reset();
                fresh.emplace();
                awaitTask(fresh->init());
            }));
    fresh.reset();

    int pick = 0;
    printFigure("toggle_favourite", n,
        medianMs(kRuns, [&] { awaitTask(state.toggleFavourite(state.allReferences().at((pick++ * 7919) % n))); }));

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--rss"), dir.path() });
    child.waitForFinished(-1);
    printFigure("rss_mb", n, child.readAllStandardOutput().trimmed().toDouble());

    QTemporaryDir csvDir;
    runCsvBench(n, library, csvDir.path());
    QTemporaryDir dashboardDir;
    runDashboardBench(n, dashboardDir.path());
}

// Run in a fresh process: resident memory after init of the library in `directory`.
int measureRss(const QString &directory)
{
    QDir::setCurrent(directory);
    AppState state;
    awaitTask(state.init());
    std::printf("%.1f\n", residentMegabytes());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--rss"))
        return measureRss(arguments[2]);
    // "huge [megabytes]": only the start with huge fields (1 million characters per field by default).
    if (arguments.size() >= 2 && arguments[1] == QLatin1String("huge")) {
        QTemporaryDir dir;
        runHugeFieldsBench(arguments.size() == 3 ? arguments[2].toInt() : 1, dir.path());
        return 0;
    }
    QList<int> sizes { 10'000, 100'000 };
    if (arguments.size() == 2)
        sizes = { arguments[1].toInt() };
    for (int n : sizes)
        benchLibrary(n);
    if (arguments.size() == 1) {
        QTemporaryDir dir;
        runHugeFieldsBench(1, dir.path());
    }
    return 0;
}
