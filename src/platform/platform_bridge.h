#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The clipboard for views, as the QML singleton `PlatformBridge`, so that a view never needs more
// than one call: PlatformBridge.copyText(url). It forwards to whatever Platform has installed
// (desktop, or the fakes in tests). Links are opened by screen states (e.g. the reference card's),
// which tell the user when a link was not opened.
class PlatformBridge : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PlatformBridge *create(QQmlEngine *, QJSEngine *);

    // Puts the whole text on the clipboard as plain text.
    Q_INVOKABLE void copyText(const QString &text);

private:
    PlatformBridge() = default;
};
