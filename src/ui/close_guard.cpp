/*
 * Refuses a close while an import runs and asks the user instead. A yes is remembered, so the
 * close that the view repeats on closeConfirmed is let through.
 */
#include "ui/close_guard.h"

#include "models/log.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"

CloseGuard::CloseGuard(QObject *parent)
    : QObject(parent)
    , m_confirmDialog(new DialogRequest(this))
{
}

void CloseGuard::setImportRunning(bool running)
{
    if (m_importRunning == running)
        return;
    m_importRunning = running;
    Q_EMIT importRunningChanged();
}

bool CloseGuard::allowClose()
{
    if (!m_importRunning || m_closeConfirmed)
        return true;
    startFlow(lcUi(), "Close confirmation", _confirmClose());
    return false;
}

QCoro::Task<> CloseGuard::_confirmClose()
{
    // A second close while the dialog is open only keeps it open.
    if (m_confirmDialog->pending())
        co_return;
    const FlowGuard guard { this };
    const std::optional<QVariant> answer = co_await m_confirmDialog->ask();
    if (!guard.alive() || !answer || !answer->toBool())
        co_return;
    // Set before the signal: a handler that closes the window at once calls allowClose() again,
    // which must already return true.
    m_closeConfirmed = true;
    Q_EMIT closeConfirmed();
}
