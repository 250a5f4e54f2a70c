#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

struct sqlite3;

// What the last undoable change replaced, kept in the connection's temporary database (never in
// the file): the rows of refs and categories as they were before it, and the ids of the references
// it added. Recording runs inside the change's own transaction, so the journal always describes a
// change that was committed; undoing is one transaction too, so it restores all or nothing.
// Every function runs on the database thread.
class UndoJournal
{
public:
    // Creates the journal's tables; for every new connection.
    static void prepare(sqlite3 *connection);
    // Forgets what was recorded: a new change begins, or the file was replaced.
    static void clear(sqlite3 *connection);
    // How many times a journal has been cleared in this process, which every change does first: a
    // clear asked for earlier can tell whether a change has written the journal since.
    [[nodiscard]] static quint64 generation();
    // Keeps the rows of refs that `where` selects (an SQL condition with "?" placeholders).
    static void keepReferences(sqlite3 *connection, const QString &where, const QVariantList &arguments = {});
    // The change adds references with these ids: undoing removes them.
    static void addedReferences(sqlite3 *connection, const QStringList &ids);
    // The change adds these categories: undoing removes those of them that were not there before.
    static void addedCategories(sqlite3 *connection, const QStringList &names);
    // Keeps the row of categories with this name.
    static void keepCategory(sqlite3 *connection, const QString &name);
    // Puts back what was kept: the added references and the current rows of kept ids and names are
    // removed, then the kept rows are inserted as they were (same rowid and category id where
    // those are free). Throws, changing nothing, when any statement fails.
    static void restore(sqlite3 *connection);
    // Whether a restore would put back the rows of more than one reference.
    [[nodiscard]] static bool touchesManyReferences(sqlite3 *connection);
};
