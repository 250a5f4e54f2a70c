#include "ui/dialog_request.h"

#include <QCoreApplication>
#include <algorithm>
#include <coroutine>
#include <utility>

struct DialogRequest::Waiter
{
    std::coroutine_handle<> handle;
    bool finished = false;
    std::optional<QVariant> answer;

    // At most once: whichever comes first, the queued call or the request's destruction.
    void resume()
    {
        if (handle)
            std::exchange(handle, nullptr).resume();
    }
};

DialogRequest::~DialogRequest()
{
    // A flow left suspended here would never end and never free its frames, and the event loop may
    // not run again to resume it (the application is quitting). So every waiting flow goes on now:
    // the screen state that owns this request is already gone, so each one stops at its guard.
    std::vector<std::shared_ptr<Waiter>> waiting;
    if (m_waiter) {
        m_waiter->finished = true;
        waiting.push_back(std::exchange(m_waiter, nullptr));
    }
    for (const std::weak_ptr<Waiter> &queued : m_resuming)
        if (std::shared_ptr<Waiter> waiter = queued.lock())
            waiting.push_back(std::move(waiter));
    for (const std::shared_ptr<Waiter> &waiter : waiting)
        waiter->resume();
}

QCoro::Task<std::optional<QVariant>> DialogRequest::ask()
{
    auto waiter = std::make_shared<Waiter>();
    m_waiter = waiter;
    m_pending = true;
    Q_EMIT pendingChanged();
    Q_EMIT requested();

    struct Awaiter
    {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->finished; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
        std::optional<QVariant> await_resume() { return std::move(waiter->answer); }
    };
    // A named awaiter: GCC 12 mishandles the reference count of a temporary's shared_ptr member
    // inside a co_await expression.
    Awaiter awaiter { waiter };
    std::optional<QVariant> answer = co_await awaiter;
    co_return answer;
}

void DialogRequest::answer(const QVariant &value)
{
    finish(value);
}

void DialogRequest::dismiss()
{
    finish(std::nullopt);
}

void DialogRequest::finish(std::optional<QVariant> answer)
{
    if (!m_pending)
        return;
    m_pending = false;
    if (std::shared_ptr<Waiter> waiter = std::exchange(m_waiter, nullptr)) {
        waiter->finished = true;
        waiter->answer = std::move(answer);
        // The flow goes on from the event loop, not inside the view's handler. The call's context is
        // the application, which outlives the request (a call bound to this object would be dropped
        // with it); should the request go first, its destructor resumes the flow instead.
        std::erase_if(m_resuming, [](const std::weak_ptr<Waiter> &queued) { return queued.expired(); });
        m_resuming.push_back(waiter);
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [waiter] { waiter->resume(); }, Qt::QueuedConnection);
        else
            waiter->resume();
    }
    Q_EMIT pendingChanged();
}
