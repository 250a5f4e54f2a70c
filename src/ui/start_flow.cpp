/*
 * Logs an exception that escaped a flow, rethrowing the stored pointer because only a catch clause
 * can tell its type.
 */
#include "ui/start_flow.h"

void StartFlowDetail::logEscaped(const QLoggingCategory &category, const char *name, const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &escaped) {
        qCWarning(category, "%s ended with an unhandled error: %s", name, escaped.what());
    } catch (...) {
        qCWarning(category, "%s ended with an unhandled error of unknown type", name);
    }
}
