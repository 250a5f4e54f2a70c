#pragma once

#include "linkhealth/link_check_result.h"
#include "models/reference.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class SqliteDatabase;

// The results of link checks, in a small SQLite file of their own beside the library file, so the
// library file keeps its schema and version. Keyed by reference id; a missing or unreadable file
// only means that nothing was checked yet.
class LinkHealthStore
{
public:
    // <databases directory>/nookmark-links.db, beside nookmark.db.
    [[nodiscard]] static QString defaultPath();

    explicit LinkHealthStore(QString path = defaultPath());

    // The results of the references of the library; results of any other reference (deleted since)
    // are dropped from the file. Never fails: an unreadable file gives none.
    QCoro::Task<QHash<QString, LinkCheckResult>> load(QList<Reference> library);
    // Keeps these results in place of earlier ones of the same references; a file that is no
    // SQLite file is replaced by a new one first. Throws SqliteError when they cannot be written.
    QCoro::Task<> save(QList<LinkCheckResult> results);

private:
    // Takes the path by value: the store may be gone when this resumes.
    static QCoro::Task<std::shared_ptr<SqliteDatabase>> open(QString path, bool replaceUnreadable);

    QString m_path;
};
