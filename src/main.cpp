#include "app_start.h"
#include "library/app_state.h"
#include "models/app_identity.h"
#include "models/log.h"
#include "platform/app_icon.h"
#include "platform/memory_tuning.h"
#include "platform/platform.h"
#include "platform/single_instance.h"
#include "qml_modules.h"
#include "storage/database_service.h"
#include "theme/app_theme.h"
#include "ui/start_flow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QWindow>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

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
}

} // namespace

int main(int argc, char *argv[])
{
    Platform::tuneAllocator();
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
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::activated, &engine,
        [&engine](const QString &token) { raiseWindows(engine, token); });
    AppStart appStart(engine, appState);
    startFlow(lcUi(), "Start-up", appStart.run());
    const int exitCode = app.exec();
    DatabaseService::instance().finishWrites();
    // Closing the error window quits like closing any last window; the run still failed.
    return appStart.failed() && exitCode == 0 ? 1 : exitCode;
}
