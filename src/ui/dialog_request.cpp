#include "ui/dialog_request.h"

#include <QCoreApplication>
#include <coroutine>

struct DialogRequest::Waiter
{
    std::coroutine_handle<> handle;
    bool finished = false;
    std::optional<QVariant> answer;
};

DialogRequest::~DialogRequest()
{
    // Resumes a waiting screen state, which then finds itself gone and stops.
    finish(false, {});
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
    finish(true, value);
}

void DialogRequest::dismiss()
{
    finish(false, {});
}

void DialogRequest::finish(bool answered, const QVariant &value)
{
    if (!m_pending)
        return;
    m_pending = false;
    if (std::shared_ptr<Waiter> waiter = std::exchange(m_waiter, nullptr)) {
        waiter->finished = true;
        if (answered)
            waiter->answer = value;
        // The flow goes on from the event loop, not inside the view's handler or this destructor.
        // Its context is the application, which outlives the request (a signal from this object
        // would be dropped when the request is destroyed, leaving the flow waiting for ever).
        const auto resume = [waiter] {
            if (waiter->handle)
                std::exchange(waiter->handle, nullptr).resume();
        };
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, resume, Qt::QueuedConnection);
        else
            resume();
    }
    Q_EMIT finished(answered, value);
    Q_EMIT pendingChanged();
}
