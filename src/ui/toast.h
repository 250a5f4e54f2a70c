#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The floating transient message at the bottom of the window (drawn by SnackbarHost in the root
// view). Any view calls `Toast.show("URL copied", 1000)`; C++ screen states call
// Toast::instance()->show(...). A new message replaces the one shown.
class Toast : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int duration READ duration NOTIFY changed)

public:
    static constexpr int defaultDuration = 4000;

    static Toast *instance();
    static Toast *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] int duration() const { return m_duration; }

    Q_INVOKABLE void show(const QString &text, int durationMs = defaultDuration);
    Q_INVOKABLE void hide();

Q_SIGNALS:
    void changed();

private:
    Toast();

    QString m_text;
    bool m_shown = false;
    int m_duration = defaultDuration;
    QTimer m_timer;
};
