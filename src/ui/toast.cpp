#include "ui/toast.h"

#include <QJSEngine>
#include <utility>

Toast::Toast()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Toast::hide);
}

Toast *Toast::instance()
{
    static Toast *toast = new Toast;
    return toast;
}

Toast *Toast::create(QQmlEngine *, QJSEngine *)
{
    Toast *toast = instance();
    QJSEngine::setObjectOwnership(toast, QJSEngine::CppOwnership);
    return toast;
}

void Toast::show(const QString &text, int durationMs)
{
    showWithAction(text, {}, {}, durationMs);
}

void Toast::showWithAction(const QString &text, const QString &actionText, std::function<void()> action, int durationMs,
    ActionKind kind, std::function<void()> lapsed)
{
    // The message shown goes: its action with it.
    if (std::function<void()> previous = std::exchange(m_lapsed, std::move(lapsed)))
        previous();
    m_text = text;
    m_duration = durationMs > 0 ? durationMs : defaultDuration;
    m_actionText = action ? actionText : QString();
    m_actionUndoes = action && kind == ActionKind::Undo;
    m_action = std::move(action);
    m_shown = true;
    m_timer.start(m_duration);
    Q_EMIT changed();
}

void Toast::hide()
{
    m_timer.stop();
    // The action belongs to the message: once it is gone, so is the chance to take it.
    m_action = nullptr;
    if (std::function<void()> lapsed = std::exchange(m_lapsed, nullptr))
        lapsed();
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT changed();
}

void Toast::triggerAction()
{
    if (!m_shown || !m_action)
        return;
    // Taken before hiding, and run after: the action may show a message of its own.
    std::function<void()> action = std::exchange(m_action, nullptr);
    m_lapsed = nullptr;
    hide();
    action();
}
