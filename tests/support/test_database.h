#pragma once

#include <QString>

// Runs raw SQL on the open database, for tests that break or mend it on purpose.
void executeSql(const QString &sql);

// While on, the open database refuses to read the titles of refs: a write goes through and reading
// the row back fails.
void refuseReadingTitles(bool refuse);
