#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <exception>

namespace StartFlowDetail {
void logEscaped(const QLoggingCategory &category, const char *name, const std::exception_ptr &error);

// The coroutine frame owns the task until it ends, so dropping the returned task loses nothing.
template <typename T> QCoro::Task<> runLogged(const QLoggingCategory &category, const char *name, QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logEscaped(category, name, std::current_exception());
    }
}
} // namespace StartFlowDetail

// Starts a flow for the view, which cannot wait for it: the task runs on by itself, and an
// exception that escapes it is logged in `category` under `name` instead of vanishing.
template <typename T> void startFlow(const QLoggingCategory &category, const char *name, QCoro::Task<T> task)
{
    StartFlowDetail::runLogged(category, name, std::move(task));
}
