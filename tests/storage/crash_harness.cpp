// Kills a process that writes the library (SIGKILL) at random moments during an import, a backup and
// a restore, and checks after each kill that the library opens and holds exactly the state before
// or the state after the action, never a mix, and that every backup listed is complete.
//   crash_harness [--rows 100000] [--rounds 30] [--seed N]
// The short run in ctest uses fewer rows and rounds; the defaults are the long run.
#include "await_task.h"
#include "storage/backup_service.h"
#include "storage/database_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The same records on every run, so the state after an import is always the same.
QList<Reference> generated(int count, const QString &prefix)
{
    QList<Reference> list;
    list.reserve(count);
    const std::optional<Timestamp> created = Timestamp::parse(u"2025-06-01T08:00:00.000"_s);
    for (int i = 0; i < count; ++i) {
        list.append(Reference(i + 1, u"https://example.com/%1/%2"_s.arg(prefix).arg(i),
            u"%1 reference number %2 with a title of some length"_s.arg(prefix).arg(i),
            u"A description that makes the row about as long as a real one, %1."_s.arg(i), u"Category %1"_s.arg(i % 17),
            u"tag%1, tag%2"_s.arg(i % 5).arg(i % 11), i % 3 == 0, u"%1-%2"_s.arg(prefix).arg(i), created, created));
    }
    return list;
}

QString libraryIn(const QString &dir)
{
    return dir + u"/.nookmark/data/databases/nookmark.db"_s;
}

QString backupsIn(const QString &dir)
{
    return dir + u"/.nookmark/data/databases/backups"_s;
}

// The contents of both tables (or why the file could not be read): opened read-write, as the
// program opens it, so that a journal left by the killed process is rolled back first.
QString contentOf(const QString &path)
{
    if (!QFile::exists(path))
        return u"missing"_s;
    sqlite3 *connection = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(connection);
        return u"cannot open"_s;
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QString result;
    for (const char *sql : { "PRAGMA integrity_check", "SELECT * FROM refs ORDER BY id",
             "SELECT * FROM categories ORDER BY id", "PRAGMA user_version" }) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
            result = u"cannot read: "_s + QString::fromUtf8(sqlite3_errmsg(connection));
            break;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                hash.addData(QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(statement, i))));
                hash.addData("\x1f");
            }
            hash.addData("\x1e");
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) {
            result = u"cannot read: "_s + QString::fromUtf8(sqlite3_errmsg(connection));
            break;
        }
    }
    sqlite3_close(connection);
    return result.isEmpty() ? QString::fromLatin1(hash.result().toHex()) : result;
}

void copyTree(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

// The child: opens the library in `dir`, says "ready", then runs the action to its end.
int runChild(const QString &action, const QString &dir, int rows, const QString &source)
{
    if (!QDir().mkpath(dir) || !QDir::setCurrent(dir))
        return 2;
    DatabaseService &db = DatabaseService::instance();
    QList<Reference> batch;
    if (action == u"import" || action == u"seed")
        batch = generated(action == u"seed" ? rows / 2 : rows, action);
    awaitTask(db.database());
    std::printf("ready\n");
    std::fflush(stdout);
    BackupService &backups = BackupService::instance();
    if (action == u"seed") {
        awaitTask(db.bulkInsert(batch));
    } else if (action == u"import") {
        // As AppState::bulkImport: the backup, then the insert.
        awaitTask(backups.backUp());
        awaitTask(db.bulkInsert(batch));
    } else if (action == u"backup") {
        awaitTask(backups.backUp());
    } else if (action == u"restore") {
        // As AppState::restoreBackup: the backup of the library, then the restore.
        awaitTask(backups.backUp());
        awaitTask(backups.restore(source));
    } else {
        return 2;
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

struct Harness
{
    QString program;
    int rows;
    QString work;

    // Starts the child on `dir` and waits until it is ready; then the caller has it.
    bool start(QProcess &child, const QString &action, const QString &dir, const QString &source = {}) const
    {
        child.start(program,
            { u"--child"_s, action, u"--dir"_s, dir, u"--rows"_s, QString::number(rows), u"--source"_s, source });
        if (!child.waitForStarted(10000))
            return false;
        while (!child.canReadLine())
            if (!child.waitForReadyRead(30000))
                return false;
        return child.readLine().trimmed() == "ready";
    }
    bool runToEnd(const QString &action, const QString &dir, const QString &source = {}) const
    {
        QProcess child;
        if (!start(child, action, dir, source))
            return false;
        return child.waitForFinished(600000) && child.exitCode() == 0;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        { u"child"_s, u"Run one action (internal)."_s, u"action"_s },
        { u"dir"_s, u"Working directory of the child (internal)."_s, u"dir"_s },
        { u"source"_s, u"Backup the child restores (internal)."_s, u"path"_s },
        { u"rows"_s, u"References the import adds."_s, u"n"_s, u"100000"_s },
        { u"rounds"_s, u"Kills per action."_s, u"n"_s, u"30"_s },
        { u"seed"_s, u"Seed of the random moments."_s, u"n"_s },
    });
    parser.process(app);
    const int rows = parser.value(u"rows"_s).toInt();
    if (parser.isSet(u"child"_s))
        return runChild(parser.value(u"child"_s), parser.value(u"dir"_s), rows, parser.value(u"source"_s));

    const int rounds = parser.value(u"rounds"_s).toInt();
    const quint32 seed
        = parser.isSet(u"seed"_s) ? parser.value(u"seed"_s).toUInt() : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    std::printf("crash harness: %d rows, %d rounds per action, seed %u\n", rows, rounds, seed);

    QTemporaryDir temp;
    const Harness harness { QCoreApplication::applicationFilePath(), rows, temp.path() };
    // The library before every action, and a library of other contents to restore.
    const QString before = temp.path() + u"/before"_s;
    const QString other = temp.path() + u"/other"_s;
    if (!harness.runToEnd(u"seed"_s, before) || !harness.runToEnd(u"import"_s, other)) {
        std::printf("FAIL: could not prepare the libraries\n");
        return 1;
    }
    QDir(backupsIn(before)).removeRecursively();
    const QString source = temp.path() + u"/source.db"_s;
    QFile::copy(libraryIn(other), source);
    const QString beforeState = contentOf(libraryIn(before));
    if (beforeState.size() != 40) {
        std::printf("FAIL: the library to start from cannot be read (%s)\n", qPrintable(beforeState));
        return 1;
    }

    int failures = 0;
    for (const QString &action : { u"import"_s, u"backup"_s, u"restore"_s }) {
        const QString work = temp.path() + u"/work"_s;
        // The state after the action, and how long it runs: one run to its end.
        copyTree(before, work);
        QProcess timed;
        QElapsedTimer clock;
        if (!harness.start(timed, action, work, source)) {
            std::printf("FAIL: %s did not start\n", qPrintable(action));
            return 1;
        }
        clock.start();
        timed.waitForFinished(600000);
        const qint64 duration = std::max<qint64>(clock.elapsed(), 1);
        const QString afterState = contentOf(libraryIn(work));

        int sawBefore = 0, sawAfter = 0;
        for (int round = 0; round < rounds; ++round) {
            copyTree(before, work);
            QProcess child;
            if (!harness.start(child, action, work, source)) {
                std::printf("FAIL: %s did not start\n", qPrintable(action));
                return 1;
            }
            const qint64 moment = random.bounded(duration + duration / 5 + 1);
            QThread::msleep(static_cast<unsigned long>(moment));
            child.kill(); // SIGKILL
            child.waitForFinished(10000);

            const QString state = contentOf(libraryIn(work));
            if (state == beforeState) {
                ++sawBefore;
            } else if (state == afterState) {
                ++sawAfter;
            } else {
                ++failures;
                std::printf("FAIL: %s killed after %lld ms: the library holds neither state (%s)\n", qPrintable(action),
                    moment, qPrintable(state));
            }
            // Every file with a backup's name is a complete copy of the library before the action.
            const QDir folder(backupsIn(work));
            for (const QString &name : folder.entryList(QDir::Files)) {
                if (!BackupService::takenAtOf(name))
                    continue;
                if (const QString backup = contentOf(folder.filePath(name)); backup != beforeState) {
                    ++failures;
                    std::printf("FAIL: %s killed after %lld ms: backup %s is not whole (%s)\n", qPrintable(action),
                        moment, qPrintable(name), qPrintable(backup));
                }
            }
        }
        std::printf("%s (%lld ms): %d kills left the state before, %d the state after\n", qPrintable(action), duration,
            sawBefore, sawAfter);
    }
    std::printf(failures == 0 ? "PASS\n" : "FAIL: %d\n", failures);
    return failures == 0 ? 0 : 1;
}
