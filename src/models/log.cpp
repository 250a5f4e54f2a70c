/*
 * Gives each declared logging category its rule name and its default threshold, warnings and
 * above.
 */
#include "models/log.h"

Q_LOGGING_CATEGORY(lcDb, "nookmark.db", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCsv, "nookmark.csv", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNet, "nookmark.net", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "nookmark.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStartup, "nookmark.startup", QtWarningMsg)
