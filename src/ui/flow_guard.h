#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <initializer_list>

// Watches the objects a flow works on across its waits: after every co_await, a flow goes on only
// while alive() holds, since the screen (or the state it was given) may have been destroyed
// meanwhile. Create it before the first wait.
class FlowGuard
{
public:
    FlowGuard(std::initializer_list<const QObject *> watched)
    {
        for (const QObject *object : watched)
            m_watched.append(object);
    }

    [[nodiscard]] bool alive() const
    {
        for (const QPointer<const QObject> &object : m_watched)
            if (object.isNull())
                return false;
        return true;
    }

private:
    QList<QPointer<const QObject>> m_watched;
};
