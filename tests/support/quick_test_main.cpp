// Runner of the QML tests: installs the fake platform and offers `TestSupport` (import Nookmark.Test)
// to make an AppState on a fresh database in a temporary working directory.
#include "fake_platform.h"
#include "library/app_state.h"
#include "models/reference.h"
#include "qml_modules.h"
#include "storage/backup_service.h"
#include "storage/database_service.h"
#include "stub_http_server.h"
#include "temp_working_directory.h"
#include "ui/navigation.h"
#include "ui/toast.h"

#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QNetworkProxy>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSemaphore>
#include <QThread>
#include <QtQuickTest/quicktest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

class TestSupport : public QObject
{
    Q_OBJECT

public:
    // A new AppState on a new, empty database; with samples it holds five references.
    Q_INVOKABLE AppState *freshAppState(bool withSamples = false)
    {
        m_workDir.reset();
        m_workDir = std::make_unique<TempWorkingDirectory>();
        auto *appState = new AppState(this);
        QQmlEngine::setObjectOwnership(appState, QQmlEngine::CppOwnership);
        QCoro::waitFor(appState->init());
        if (withSamples) {
            QList<Reference> samples = {
                Reference(0, u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s, u"Talk on public speaking"_s,
                    u"Keynote recording"_s, u"Video"_s, u"speaking, keynote"_s, true),
                Reference(0, u"https://en.wikipedia.org/wiki/Rhetoric"_s, u"Rhetoric"_s, QString(), u"Research"_s,
                    u"history"_s, false),
                Reference(
                    0, u"https://example.com/article"_s, u"An article"_s, u"Notes"_s, u"General"_s, QString(), false),
            };
            QCoro::waitFor(appState->bulkImport(std::move(samples)));
        }
        return appState;
    }

    // Adds references to the library of `appState`, one per row { url, title, description, category,
    // tags, isFavourite, createdAt (ISO text) }; missing texts are empty.
    Q_INVOKABLE void addReferences(AppState *appState, const QVariantList &rows)
    {
        QList<Reference> references;
        for (const QVariant &value : rows) {
            const QVariantMap row = value.toMap();
            std::optional<Timestamp> createdAt;
            if (row.contains(u"createdAt"_s))
                createdAt = Timestamp::parse(row.value(u"createdAt"_s).toString());
            references.append(Reference(0, row.value(u"url"_s).toString(), row.value(u"title"_s).toString(),
                row.value(u"description"_s).toString(), row.value(u"category"_s).toString(),
                row.value(u"tags"_s).toString(), row.value(u"isFavourite"_s).toBool(), std::nullopt, createdAt,
                createdAt));
        }
        QCoro::waitFor(appState->bulkImport(std::move(references)));
    }
    // Starts loading the library again without waiting for it, so views see the loading flag. The
    // database thread is kept busy for `holdMs` first, so the load cannot finish at once.
    Q_INVOKABLE void startInit(AppState *appState, int holdMs = 300)
    {
        std::shared_ptr<SqliteDatabase> database = QCoro::waitFor(DatabaseService::instance().database());
        database->run<void>([holdMs](sqlite3 *) { QThread::msleep(holdMs); });
        appState->init();
    }

    // Keeps the database thread busy until releaseDatabase (at most 20 s), so a flow that writes
    // stays under way meanwhile.
    Q_INVOKABLE void holdDatabase()
    {
        releaseDatabase();
        m_databaseHold = std::make_shared<QSemaphore>();
        std::shared_ptr<SqliteDatabase> database = QCoro::waitFor(DatabaseService::instance().database());
        database->run<void>([hold = m_databaseHold](sqlite3 *) { hold->tryAcquire(1, 20000); });
    }
    Q_INVOKABLE void releaseDatabase()
    {
        if (m_databaseHold)
            std::exchange(m_databaseHold, {})->release();
    }
    // Puts a file where the backups folder goes, so that no backup can be written.
    Q_INVOKABLE bool blockBackupFolder()
    {
        QDir(BackupService::folder()).removeRecursively();
        QFile blocker(BackupService::folder());
        return blocker.open(QIODevice::WriteOnly);
    }
    // Removes a category row, as if it was deleted in the category manager.
    Q_INVOKABLE void deleteCategory(const QString &name)
    {
        QCoro::waitFor(DatabaseService::instance().deleteCategory(name));
    }

    // URL launcher of the fake platform: whether it accepts, and what it was asked to open.
    Q_INVOKABLE void setUrlLauncherAccepts(bool accept) { m_platform->urlLauncher->accept = accept; }
    Q_INVOKABLE QStringList openedUrls() const
    {
        QStringList urls;
        for (const QUrl &url : std::as_const(m_platform->urlLauncher->opened))
            urls.append(url.toString());
        return urls;
    }

    // File picker and share sheet of the fake platform: the picked path (null or undefined cancels),
    // whether sharing is accepted, and the files handed to the share sheet.
    Q_INVOKABLE void setPickedFile(const QVariant &path)
    {
        m_platform->filePicker->answer
            = path.isNull() || !path.isValid() ? std::nullopt : std::optional<QString>(path.toString());
    }
    Q_INVOKABLE void setShareAccepts(bool accept) { m_platform->shareSheet->accept = accept; }
    // The extensions each file dialog was limited to, in order.
    Q_INVOKABLE QStringList pickedExtensions() const { return m_platform->filePicker->extensions; }
    Q_INVOKABLE QStringList sharedFiles() const
    {
        QStringList files;
        for (const auto &call : std::as_const(m_platform->shareSheet->calls))
            files.append(call.first);
        return files;
    }
    // Writes a UTF-8 file into the documents directory of the fake platform; its path.
    Q_INVOKABLE QString writeDocument(const QString &name, const QString &text)
    {
        const QString path = m_platform->documentsDirectory->directory() + u'/' + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            return QString();
        return path;
    }

    // Clipboard of the fake platform: a text, or unreadable.
    Q_INVOKABLE void setClipboardText(const QString &text) { m_platform->clipboard->text = text; }
    Q_INVOKABLE void setClipboardUnreadable() { m_platform->clipboard->text = std::nullopt; }
    Q_INVOKABLE QStringList clipboardWrites() const { return m_platform->clipboard->written; }

    // A fresh fake platform and no message, before every test.
    // What the desktop sends a window during drag and drop: a drag with these formats
    // ("text/uri-list", "text/plain") entering and moving to (x, y); then dropDrag() or leaveDrag().
    Q_INVOKABLE void startDrag(QQuickWindow *window, qreal x, qreal y, const QVariantMap &formats)
    {
        m_dragData = std::make_unique<QMimeData>();
        for (auto format = formats.cbegin(); format != formats.cend(); ++format)
            m_dragData->setData(format.key(), format.value().toString().toUtf8());
        m_dragPosition = QPoint(qRound(x), qRound(y));
        QDragEnterEvent enter(m_dragPosition, Qt::CopyAction, m_dragData.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(m_dragPosition, Qt::CopyAction, m_dragData.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    }
    Q_INVOKABLE bool dropDrag(QQuickWindow *window)
    {
        QDropEvent drop(m_dragPosition, Qt::CopyAction, m_dragData.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        return drop.isAccepted();
    }
    Q_INVOKABLE void leaveDrag(QQuickWindow *window)
    {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
    }

    Q_INVOKABLE void reset()
    {
        releaseDatabase();
        m_platform = std::make_unique<FakePlatform>();
        Toast::instance()->hide();
    }

    // Fires the accessibility "Press" action of an item, as a screen reader would.
    Q_INVOKABLE bool accessiblePress(QObject *item)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        if (!iface || !iface->actionInterface()
            || !iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return false;
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    // The name a screen reader announces for an item.
    Q_INVOKABLE QString accessibleName(QObject *item)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }

    // Whether a screen reader walking the accessible tree of item's window meets a node named name.
    Q_INVOKABLE bool accessibleTreeHas(QQuickItem *item, const QString &name)
    {
        QList<QAccessibleInterface *> pending { QAccessible::queryAccessibleInterface(item->window()) };
        while (!pending.isEmpty()) {
            QAccessibleInterface *node = pending.takeLast();
            if (!node)
                continue;
            if (node->text(QAccessible::Name) == name)
                return true;
            for (int i = 0; i < node->childCount(); ++i)
                pending.append(node->child(i));
        }
        return false;
    }

    // A local HTTP server that records every request (and answers 404): test data that points at it
    // shows whether a view fetched something the data named.
    // Made on first use: the runner builds this object before the application exists.
    Q_INVOKABLE QString stubServerUrl(const QString &path)
    {
        if (!m_server)
            m_server = std::make_unique<StubHttpServer>();
        return m_server->url(path).toString();
    }
    // The path and query of every request the server has received, in order.
    Q_INVOKABLE QStringList stubServerRequests() const
    {
        QStringList targets;
        if (m_server)
            for (const StubHttpServer::Request &request : m_server->requests())
                targets.append(QString::fromLatin1(request.target));
        return targets;
    }

    // Returns once whatever the events posted so far set going has reached appState: those events
    // run first (a dismissed dialog's flow goes on from one), then a reload of the library queued
    // behind any write they issued. So a test can see that an answer changed nothing.
    Q_INVOKABLE void settle(AppState *appState)
    {
        QCoreApplication::sendPostedEvents();
        QCoro::waitFor(appState->reloadLibrary());
    }

private:
    std::unique_ptr<StubHttpServer> m_server;
    std::unique_ptr<FakePlatform> m_platform = std::make_unique<FakePlatform>();
    std::unique_ptr<TempWorkingDirectory> m_workDir;
    std::shared_ptr<QSemaphore> m_databaseHold;
    std::unique_ptr<QMimeData> m_dragData;
    QPoint m_dragPosition;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(u"Material"_s);
        // Pages under test may start an auto-fill for addresses such as example.com: send every
        // request to a closed local port so no test ever reaches beyond this machine.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, 9));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(u"qrc:/qt/qml"_s);
        qmlRegisterSingletonInstance("Nookmark.Test", 1, 0, "TestSupport", &m_support);
    }
    void cleanupTestCase() { m_support.reset(); }

private:
    TestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(nookmark_quick_tests, Setup)

#include "quick_test_main.moc"
