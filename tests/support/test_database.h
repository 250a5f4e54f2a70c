#pragma once

#include <QString>

// Runs raw SQL on the open database, for tests that break or mend it on purpose.
void executeSql(const QString &sql);
