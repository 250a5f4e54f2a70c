/*
 * Gives QML one shared bridge object that passes text to the installed clipboard.
 */
#include "platform/platform_bridge.h"

#include "platform/platform.h"

#include <QJSEngine>

PlatformBridge *PlatformBridge::create(QQmlEngine *, QJSEngine *)
{
    static PlatformBridge *bridge = new PlatformBridge;
    // Keeps the QML engine from deleting the object, which the static pointer goes on returning.
    QJSEngine::setObjectOwnership(bridge, QJSEngine::CppOwnership);
    return bridge;
}

void PlatformBridge::copyText(const QString &text)
{
    Platform::clipboard().writeText(text);
}
