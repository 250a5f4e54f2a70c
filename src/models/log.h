#pragma once

#include <QLoggingCategory>

// The program's log, one category per layer. Debug and info messages are off unless
// QT_LOGGING_RULES turns them on (e.g. "nookmark.*.debug=true"); warnings are on, as Qt has them.
Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcCsv)
Q_DECLARE_LOGGING_CATEGORY(lcNet)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
// The moments of a start (first frame, first frame with cards), for the bench to read.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
