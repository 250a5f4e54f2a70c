#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

// The floating transient message at the bottom of the window (drawn by SnackbarHost in the root
// view). Any view calls `Toast.show("URL copied", 1000)`; C++ screen states call
// Toast::instance()->show(...). A new message replaces the one shown, and with it any action.
class Toast : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int duration READ duration NOTIFY changed)
    // The label of the message's action button ("Undo"); empty when it has none.
    Q_PROPERTY(QString actionText READ actionText NOTIFY changed)
    // Whether Ctrl+Z takes the action: only for an action that takes a change back.
    Q_PROPERTY(bool actionUndoes READ actionUndoes NOTIFY changed)

public:
    static constexpr int defaultDuration = 4000;

    static Toast *instance();
    static Toast *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] int duration() const { return m_duration; }
    [[nodiscard]] const QString &actionText() const { return m_actionText; }
    [[nodiscard]] bool actionUndoes() const { return m_actionUndoes; }

    Q_INVOKABLE void show(const QString &text, int durationMs = defaultDuration);
    // A message with an action the user can take while it shows (by its button, and by Ctrl+Z
    // when the action takes a change back). `lapsed` runs instead when the message goes without
    // its action taken: its time ran out, another message replaced it, or it was hidden.
    enum class ActionKind { Undo, Other };
    void showWithAction(const QString &text, const QString &actionText, std::function<void()> action,
        int durationMs = defaultDuration, ActionKind kind = ActionKind::Undo, std::function<void()> lapsed = {});
    Q_INVOKABLE void hide();
    // Runs the shown message's action once and hides the message; nothing when it has none.
    Q_INVOKABLE void triggerAction();

Q_SIGNALS:
    void changed();

private:
    Toast();

    QString m_text;
    bool m_shown = false;
    int m_duration = defaultDuration;
    QString m_actionText;
    bool m_actionUndoes = false;
    std::function<void()> m_action;
    std::function<void()> m_lapsed;
    QTimer m_timer;
};
