#include "app_start.h"

#include "library/app_state.h"
#include "library/backup_store.h"
#include "library/storage_error_text.h"
#include "models/log.h"
#include "screens/settings/backup_tiles.h"
#include "storage/backup_service.h"
#include "storage/database_service.h"
#include "ui/frame_pacer.h"
#include "ui/start_flow.h"
#include "ui/toast.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The first frame and the first frame with cards, for the bench ("nookmark.startup.info=true").
// The state is read while the frame is synchronised (the GUI thread waits then), so the frame
// reported is the one that shows it. Both signals come from the one thread that renders.
void logStartupFrames(QQuickWindow *window, const AppState &appState)
{
    if (!lcStartup().isInfoEnabled())
        return;
    struct Moments
    {
        bool cardsSynchronised = false, windowLogged = false, cardsLogged = false;
    };
    auto moments = std::make_shared<Moments>();
    const auto synchronised = [moments, &appState] {
        moments->cardsSynchronised = !appState.isLoading() && appState.filteredModel()->rowCount() > 0;
    };
    const auto swapped = [moments] {
        if (!std::exchange(moments->windowLogged, true))
            qCInfo(lcStartup, "first frame");
        if (moments->cardsSynchronised && !std::exchange(moments->cardsLogged, true))
            qCInfo(lcStartup, "first frame with cards");
    };
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, synchronised, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, swapped, Qt::DirectConnection);
}

// The day's first start backs the library up, on the database thread while the window shows.
QCoro::Task<> dailyBackup()
{
    try {
        co_await BackupStore::backUpOncePerDay();
    } catch (const std::exception &error) {
        Toast::instance()->show(StorageErrorText::report(u"The daily backup could not be made"_s, error));
    }
}

} // namespace

AppStart::AppStart(QQmlApplicationEngine &engine, AppState &appState)
    : m_engine(engine)
    , m_appState(appState)
{
    // The views' modules are compiled in.
    m_engine.addImportPath(u"qrc:/qt/qml"_s);
}

QCoro::Task<> AppStart::run()
{
    // Started first, so that the window is made already in the loading state.
    QCoro::Task<> loading = m_appState.init();
    m_engine.setInitialProperties({ { u"appState"_s, QVariant::fromValue(&m_appState) } });
    m_engine.load(QUrl(u"qrc:/qt/qml/Nookmark/Main.qml"_s));
    const QPointer<QQuickWindow> window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
    if (window) {
        logStartupFrames(window, m_appState);
        FramePacer::pace(window);
    }
    try {
        co_await std::move(loading);
    } catch (const std::exception &error) {
        m_failed = true;
        QString message = u"Nookmark could not open its library at %1"_s.arg(DatabaseService::databasePath());
        StorageErrorText::log(message, error);
        if (const QString reason = StorageErrorText::reasonFor(error); !reason.isEmpty())
            message += u":\n"_s + reason;
        showError(message);
        // Gone once the error shows, so that the program does not end with its last window, and so
        // that a restore's new start makes the only home window.
        if (window)
            window->deleteLater();
        co_return;
    }
    const QString warning = m_appState.loadWarning();
    if (!warning.isEmpty() && window) {
        // From the next frame, so that the message's time on screen is not spent before it shows.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, Toast::instance(), [warning] { Toast::instance()->show(warning); },
            Qt::SingleShotConnection);
        window->update();
    }
    startFlow(lcDb(), "Daily backup", dailyBackup());
}

void AppStart::showError(const QString &message)
{
    const QList<BackupInfo> backups = BackupService::listNow();
    const QString newest = backups.isEmpty() ? QString()
                                             : BackupTilesState::dateText(backups.first().takenAt) + u" · "_s
            + u"%1 references"_s.arg(backups.first().referenceCount);
    m_engine.setInitialProperties({ { u"message"_s, message }, { u"newestBackup"_s, newest } });
    m_engine.load(QUrl(u"qrc:/qt/qml/Nookmark/StartupError.qml"_s));
    QObject *errorWindow = m_engine.rootObjects().value(m_engine.rootObjects().size() - 1);
    if (errorWindow && !backups.isEmpty())
        offerRestore(errorWindow, backups.first().path);
}

// Outside the coroutines: GCC 12 mishandles a lambda made inside one.
void AppStart::offerRestore(QObject *errorWindow, const QString &backupPath)
{
    // A signal of a QML window reaches C++ code through a slot: a zero timer's start.
    auto *relay = new QTimer(errorWindow);
    relay->setSingleShot(true);
    relay->setInterval(0);
    QObject::connect(errorWindow, SIGNAL(restoreRequested()), relay, SLOT(start()));
    QObject::connect(relay, &QTimer::timeout, &m_engine, [this, window = QPointer(errorWindow), backupPath] {
        startFlow(lcUi(), "Restore at start-up", restoreNewest(window, backupPath));
    });
}

// On failure the error window stays and says why.
QCoro::Task<> AppStart::restoreNewest(QPointer<QObject> errorWindow, QString backupPath)
{
    try {
        co_await BackupService::instance().replaceDamagedLibrary(backupPath);
    } catch (const std::exception &error) {
        if (errorWindow) {
            errorWindow->setProperty("restoring", false);
            errorWindow->setProperty(
                "restoreFailure", StorageErrorText::report(u"The backup could not be restored"_s, error));
        }
        co_return;
    }
    m_failed = false;
    co_await run();
    // Gone only once the next window shows: closing the last window would end the program.
    if (errorWindow)
        errorWindow->deleteLater();
}
