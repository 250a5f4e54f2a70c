#pragma once

#include <QString>

// Runs raw SQL on the open database, for tests that break or mend it on purpose.
void executeSql(const QString &sql);

// The whole number the first row of `sql` holds, read on the open database's own connection (so
// its temporary tables too).
qint64 queryNumber(const QString &sql);

// While on, the open database refuses to read the titles of refs: a write goes through and reading
// the row back fails.
void refuseReadingTitles(bool refuse);

#include <QList>
#include <QStringList>

// Every row of a table of the library file with its rowid, read by a separate connection as an
// outside tool would; each value as its SQLite type and text ("integer:3", "text:AI", "null").
QList<QStringList> readTable(const QString &table);
