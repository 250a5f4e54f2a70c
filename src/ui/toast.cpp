#include "ui/toast.h"

#include <QJSEngine>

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
    m_text = text;
    m_duration = durationMs > 0 ? durationMs : defaultDuration;
    m_shown = true;
    m_timer.start(m_duration);
    Q_EMIT changed();
}

void Toast::hide()
{
    m_timer.stop();
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT changed();
}
