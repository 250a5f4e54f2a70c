#include "platform/platform_bridge.h"

#include "platform/platform.h"

#include <QJSEngine>
#include <QUrl>

PlatformBridge *PlatformBridge::create(QQmlEngine *, QJSEngine *)
{
    static PlatformBridge *bridge = new PlatformBridge;
    QJSEngine::setObjectOwnership(bridge, QJSEngine::CppOwnership);
    return bridge;
}

void PlatformBridge::copyText(const QString &text) { Platform::clipboard().writeText(text); }

QVariant PlatformBridge::readClipboard()
{
    const std::optional<QString> text = Platform::clipboard().readText();
    return text ? QVariant(*text) : QVariant();
}

bool PlatformBridge::openUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    return Platform::urlLauncher().openUrl(parsed);
}
