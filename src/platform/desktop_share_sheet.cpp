/*
 * Shows a file by asking the file manager over D-Bus to select it, and opens the containing folder
 * when that call fails or the bus is not connected. The result is false for a missing file, true
 * once the file manager has replied without an error, and otherwise what the URL launcher reports.
 */
#include "platform/desktop_share_sheet.h"

#include "models/log.h"
#include "platform/platform.h"

#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Limits how long a silent file manager can hold up the fallback to the folder.
constexpr int kCallTimeoutMs = 5000;
}

DesktopShareSheet::DesktopShareSheet(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QCoro::Task<bool> DesktopShareSheet::shareFile(QString path, QString text)
{
    Q_UNUSED(text) // the file manager has nowhere to show it
    const QFileInfo file(path);
    if (!file.exists())
        co_return false;

    if (m_bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
            u"/org/freedesktop/FileManager1"_s, u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
        // ShowItems takes a list of file URIs and a startup id, which stays empty here.
        call << QStringList { QUrl::fromLocalFile(file.absoluteFilePath()).toString() } << QString();
        // Deleted later: the coroutine resumes inside the watcher's own signal.
        const std::unique_ptr<QDBusPendingCallWatcher, void (*)(QDBusPendingCallWatcher *)> watcher(
            new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs)),
            [](QDBusPendingCallWatcher *w) { w->deleteLater(); });
        // A call that has already finished is not waited for.
        if (!watcher->isFinished())
            co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
        if (!watcher->isError())
            co_return true;
        qCInfo(lcUi, "The file manager did not show %s (%s); opening its folder instead",
            qUtf8Printable(file.absoluteFilePath()), qUtf8Printable(watcher->error().message()));
    }
    co_return Platform::urlLauncher().openFolder(file.absolutePath());
}
