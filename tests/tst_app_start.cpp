// How the app comes up on the real views: the home window over a library that opens, and the
// start-up error window over one that does not, with its way back through the newest backup.
#include "app_start.h"
#include "await_task.h"
#include "library/app_state.h"
#include "qml_modules.h"
#include "storage/backup_service.h"
#include "storage/database_service.h"
#include "temp_working_directory.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QList<Reference> references(int count)
{
    QList<Reference> list;
    for (int i = 0; i < count; ++i)
        list.append(Reference(
            i + 1, u"https://example.com/%1"_s.arg(i), u"Kept %1"_s.arg(i), QString(), u"General"_s, QString(), false));
    return list;
}

// A library file that is no database, as a broken disk or another program might leave it, in a
// working directory whose library this process never opened (it keeps open what it opened).
void writeDamagedLibrary()
{
    const QString library = DatabaseService::databasePath();
    QVERIFY(QDir().mkpath(QFileInfo(library).absolutePath()));
    QFile damaged(library);
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write(QByteArray(4096, 'x')) > 0);
}

// A backup of a library of `count` references, made in a working directory of its own and put in
// the backups folder of the current one; its path there.
QString placeBackup(int count)
{
    QString name;
    QByteArray bytes;
    {
        TempWorkingDirectory elsewhere;
        awaitTask(DatabaseService::instance().bulkInsert(references(count)));
        const BackupInfo backup = awaitTask(BackupService::instance().backUp());
        QFile file(backup.path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        name = QFileInfo(backup.path).fileName();
        bytes = file.readAll();
    }
    QDir().mkpath(BackupService::folder());
    QFile placed(BackupService::folder() + u'/' + name);
    if (!placed.open(QIODevice::WriteOnly) || placed.write(bytes) != bytes.size())
        return {};
    return placed.fileName();
}

// The window the engine loaded last that is still there.
QQuickWindow *shownWindow(const QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.last());
}

bool isErrorWindow(const QQuickWindow *window)
{
    return window && window->property("message").isValid();
}

// The app started over the working directory's library, as the program starts it.
struct Started
{
    AppState appState;
    QQmlApplicationEngine engine;
    AppStart start { engine, appState };
    Started() { awaitTask(start.run()); }
};

// The start-up error window, once it is the only window; null when it does not come.
QQuickWindow *errorWindow(const QQmlApplicationEngine &engine)
{
    if (!QTest::qWaitFor([&] { return engine.rootObjects().size() == 1; }))
        return nullptr;
    QQuickWindow *window = shownWindow(engine);
    return isErrorWindow(window) ? window : nullptr;
}

void click(QQuickWindow *window, const char *objectName)
{
    auto *item = window->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    QVERIFY2(item, objectName);
    QVERIFY(item->isVisible() && item->isEnabled());
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(item->boundingRect().center()).toPoint());
}

} // namespace

class TestAppStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QQuickStyle::setStyle(u"Material"_s); }

    // A library that opens shows the home window, not the error, and the day's first start backs
    // it up.
    void aGoodLibraryStartsAndIsBackedUp()
    {
        TempWorkingDirectory dir;
        awaitTask(DatabaseService::instance().bulkInsert(references(3)));
        DatabaseService::instance().resetForTesting();
        Started app;
        QVERIFY(!app.start.failed());
        QCOMPARE(app.engine.rootObjects().size(), 1);
        QVERIFY(!isErrorWindow(shownWindow(app.engine)));
        QCOMPARE(app.appState.totalCount(), 3);
        QTRY_COMPARE(BackupService::listNow().size(), 1);
        QCOMPARE(BackupService::listNow().first().referenceCount, 3);
    }

    // The error window names the file; with a backup it offers it, and a click sets the damaged
    // file aside and starts again from the backup in the home window.
    void aDamagedLibraryIsRestoredFromTheNewestBackup()
    {
        TempWorkingDirectory dir;
        QVERIFY(!placeBackup(3).isEmpty());
        writeDamagedLibrary();

        Started app;
        QVERIFY(app.start.failed());
        QPointer<QQuickWindow> error = errorWindow(app.engine);
        QVERIFY(error);
        QVERIFY2(error->property("message").toString().contains(DatabaseService::databasePath()),
            qPrintable(error->property("message").toString()));
        QVERIFY(error->property("newestBackup").toString().endsWith(u" · 3 references"_s));
        QVERIFY(QTest::qWaitForWindowExposed(error));

        click(error, "restoreNewestButton");
        QTRY_VERIFY(!app.start.failed());
        QTRY_VERIFY(error.isNull());
        QCOMPARE(app.engine.rootObjects().size(), 1);
        QVERIFY(!isErrorWindow(shownWindow(app.engine)));
        QCOMPARE(app.appState.totalCount(), 3);
        QCOMPARE(app.appState.allReferences().first().title(), u"Kept 0"_s);
        QCOMPARE(QDir(BackupService::folder()).entryList({ u"nookmark-damaged-*.db"_s }).size(), 1);
    }

    // Without a backup there is nothing to offer; a backup that is gone by the time it is asked for
    // leaves the error window up, saying why, with both buttons usable again.
    void withoutAUsableBackupTheErrorStays()
    {
        TempWorkingDirectory dir;
        writeDamagedLibrary();
        {
            Started app;
            QVERIFY(app.start.failed());
            QQuickWindow *error = errorWindow(app.engine);
            QVERIFY(error);
            QCOMPARE(error->property("newestBackup").toString(), QString());
            QVERIFY(!error->findChild<QQuickItem *>(u"restoreNewestButton"_s)->isVisible());
        }

        // A backup, lost between the window's offer and the click.
        const QString backup = placeBackup(1);
        QVERIFY(!backup.isEmpty());
        Started app;
        QQuickWindow *error = errorWindow(app.engine);
        QVERIFY(error);
        QVERIFY(QTest::qWaitForWindowExposed(error));
        QVERIFY(QFile::remove(backup));
        click(error, "restoreNewestButton");
        QTRY_VERIFY(!error->property("restoreFailure").toString().isEmpty());
        QVERIFY(error->property("restoreFailure").toString().startsWith(u"The backup could not be restored"_s));
        QVERIFY(!error->property("restoring").toBool());
        QVERIFY(app.start.failed());
        QCOMPARE(shownWindow(app.engine), error);
    }
};

QTEST_MAIN(TestAppStart)
#include "tst_app_start.moc"
