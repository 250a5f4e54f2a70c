#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

// One running Nookmark per session. The first start owns the application id on the session bus
// and answers "Activate" (the desktop's application interface); a later start hands its activation
// token over and exits, and the first brings its window to the front. Without a session bus every
// start runs on its own.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class Role {
        First, // owns the name: run, and raise the window on activated()
        HandedOver, // another instance took over: exit
        Alone, // no session bus: run, nobody can hand over
        Unanswered, // another instance holds the name but did not answer: exit with an error
    };

    explicit SingleInstance(QDBusConnection bus, QObject *parent = nullptr);

    // Claims the application id, or hands over to the instance that holds it.
    Role claim();

    // "com.example.App" → "/com/example/App"
    [[nodiscard]] static QString objectPath(const QString &applicationId);

public Q_SLOTS:
    // Called over the bus by a later start; platformData may hold "activation-token" (Wayland) or
    // "desktop-startup-id" (X11).
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);

Q_SIGNALS:
    void activated(const QString &activationToken);

private:
    [[nodiscard]] static QVariantMap ownPlatformData();

    QDBusConnection m_bus;
};
