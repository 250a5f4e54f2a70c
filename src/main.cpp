#include "library/app_state.h"
#include "library/backup_store.h"
#include "library/storage_error_text.h"
#include "models/app_identity.h"
#include "models/log.h"
#include "platform/app_icon.h"
#include "platform/platform.h"
#include "platform/single_instance.h"
#include "qml_modules.h"
#include "screens/settings/backup_tiles.h"
#include "storage/backup_service.h"
#include "storage/database_service.h"
#include "theme/app_theme.h"
#include "ui/start_flow.h"
#include "ui/toast.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QFontDatabase>
#include <QLocale>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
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

QCoro::Task<> start(QQmlApplicationEngine &engine, AppState &appState, bool &failed);

// The error window's way back: sets the damaged file aside, puts the newest backup in its place and
// starts again; on failure the window stays and says why.
QCoro::Task<> restoreNewest(QQmlApplicationEngine &engine, AppState &appState, bool &failed, QString path)
{
    QObject *window = engine.rootObjects().value(0);
    try {
        co_await BackupService::instance().replaceDamagedLibrary(path);
    } catch (const std::exception &error) {
        if (window) {
            window->setProperty("restoring", false);
            window->setProperty(
                "restoreFailure", StorageErrorText::report(u"The backup could not be restored"_s, error));
        }
        co_return;
    }
    failed = false;
    co_await start(engine, appState, failed);
    // Gone only once the next window shows: closing the last window would end the program.
    if (window)
        window->deleteLater();
}

// Runs restoreNewest when the error window asks for it. (Outside the coroutines: GCC 12 mishandles
// a lambda made inside one.)
void offerRestore(QObject *window, QQmlApplicationEngine &engine, AppState &appState, bool &failed, const QString &path)
{
    // A signal of a QML window reaches C++ code through a slot: a zero timer's start.
    auto *relay = new QTimer(window);
    relay->setSingleShot(true);
    relay->setInterval(0);
    QObject::connect(window, SIGNAL(restoreRequested()), relay, SLOT(start()));
    QObject::connect(relay, &QTimer::timeout, &engine, [&engine, &appState, &failed, path] {
        startFlow(lcUi(), "Restore at start-up", restoreNewest(engine, appState, failed, path));
    });
}

// Shows the home screen at once, in its loading state, while the library loads; when loading
// fails, shows why instead (with the newest backup to restore, when there is one) and sets
// `failed`. Rows that could not be read do not stop the start: the user is told once the library
// is in.
QCoro::Task<> start(QQmlApplicationEngine &engine, AppState &appState, bool &failed)
{
    // Started first, so that the window is made already in the loading state.
    QCoro::Task<> loading = appState.init();
    engine.setInitialProperties({ { QStringLiteral("appState"), QVariant::fromValue(&appState) } });
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Nookmark/Main.qml")));
    const QPointer<QQuickWindow> window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (window)
        logStartupFrames(window, appState);
    try {
        co_await std::move(loading);
    } catch (const std::exception &error) {
        failed = true;
        QString message
            = QStringLiteral("Nookmark could not open its library at %1").arg(DatabaseService::databasePath());
        StorageErrorText::log(message, error);
        if (const QString reason = StorageErrorText::reasonFor(error); !reason.isEmpty())
            message += QStringLiteral(":\n") + reason;
        const QList<BackupInfo> backups = BackupService::listNow();
        const QString newest = backups.isEmpty() ? QString()
                                                 : BackupTilesState::dateText(backups.first().takenAt) + u" · "_s
                + u"%1 references"_s.arg(backups.first().referenceCount);
        engine.setInitialProperties(
            { { QStringLiteral("message"), message }, { QStringLiteral("newestBackup"), newest } });
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Nookmark/StartupError.qml")));
        if (QObject *errorWindow = engine.rootObjects().value(engine.rootObjects().size() - 1);
            errorWindow && !backups.isEmpty()) {
            offerRestore(errorWindow, engine, appState, failed, backups.first().path);
        }
        // Gone once the error shows, so that the program does not end with its last window, and so
        // that a restore's new start makes the only home window.
        if (window)
            window->deleteLater();
        co_return;
    }
    const QString warning = appState.loadWarning();
    if (!warning.isEmpty() && window) {
        // From the next frame, so that the message's time on screen is not spent before it shows.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, Toast::instance(), [warning] { Toast::instance()->show(warning); },
            Qt::SingleShotConnection);
        window->update();
    }
}

// Brings the window to the front for a later start that handed over to this one.
void raiseWindows(const QQmlApplicationEngine &engine, const QString &activationToken)
{
    // Where the platform gives one, the token lets the compositor move the focus to us.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    for (QObject *root : engine.rootObjects()) {
        if (auto *window = qobject_cast<QWindow *>(root)) {
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->requestActivate();
        }
    }
    startFlow(lcDb(), "Daily backup", dailyBackup());
}

} // namespace

int main(int argc, char *argv[])
{
    // The X11 window class names the desktop file, as the Wayland app id does.
    if (qEnvironmentVariableIsEmpty("RESOURCE_NAME"))
        qputenv("RESOURCE_NAME", AppIdentity::applicationId().toUtf8());
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(AppIdentity::applicationId());
    QGuiApplication::setWindowIcon(appIcon());
    QApplication::setApplicationName(QStringLiteral("Nookmark"));
    QApplication::setApplicationVersion(QStringLiteral(NOOKMARK_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Nookmark"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // One window per session: a later start raises this one and ends here.
    SingleInstance instance(QDBusConnection::sessionBus());
    switch (instance.claim()) {
    case SingleInstance::Role::First:
    case SingleInstance::Role::Alone:
        break;
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Unanswered:
        std::fputs("Nookmark is already running but does not answer.\n", stderr);
        return 1;
    }

    Platform::installDesktopDefaults();
    // The few toolkit widgets (the file dialog where no portal answers) follow the app's theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    const auto followTheme = [] { QApplication::setPalette(AppTheme::widgetPalette(AppTheme::instance()->dark())); };
    followTheme();
    QObject::connect(AppTheme::instance(), &AppTheme::darkChanged, &app, followTheme);

    AppState appState;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::activated, &engine,
        [&engine](const QString &token) { raiseWindows(engine, token); });
    bool startFailed = false;
    startFlow(lcUi(), "Start-up", start(engine, appState, startFailed));
    const int exitCode = app.exec();
    DatabaseService::instance().finishWrites();
    // Closing the error window quits like closing any last window; the run still failed.
    return startFailed && exitCode == 0 ? 1 : exitCode;
}
