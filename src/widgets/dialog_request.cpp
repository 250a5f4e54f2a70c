#include "widgets/dialog_request.h"

#include <QCoro/QCoroSignal>

DialogRequest::~DialogRequest()
{
    // Resumes a waiting screen state, which then finds itself gone and stops.
    finish(false, {});
}

QCoro::Task<std::optional<QVariant>> DialogRequest::ask()
{
    m_pending = true;
    Q_EMIT pendingChanged();
    auto pendingAnswer = qCoro(this, &DialogRequest::finished);
    Q_EMIT requested();
    const auto [answered, value] = co_await std::move(pendingAnswer);
    if (!answered)
        co_return std::nullopt;
    co_return value;
}

void DialogRequest::answer(const QVariant &value) { finish(true, value); }

void DialogRequest::dismiss() { finish(false, {}); }

void DialogRequest::finish(bool answered, const QVariant &value)
{
    if (!m_pending)
        return;
    m_pending = false;
    Q_EMIT finished(answered, value);
    Q_EMIT pendingChanged();
}
