#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The platform services for views, as the QML singleton `PlatformBridge`, so that a view never
// needs more than one call: PlatformBridge.copyText(url), PlatformBridge.openUrl(url).
// It forwards to whatever Platform has installed (desktop, or the fakes in tests).
class PlatformBridge : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PlatformBridge *create(QQmlEngine *, QJSEngine *);

    // Puts the whole text on the clipboard as plain text.
    Q_INVOKABLE void copyText(const QString &text);
    // The clipboard's plain text; undefined when it cannot be read.
    Q_INVOKABLE [[nodiscard]] QVariant readClipboard();
    // Opens a link in an external application; false when it does not parse or was refused.
    Q_INVOKABLE bool openUrl(const QString &url);

private:
    PlatformBridge() = default;
};
