/*
 * Finds the references of an import that are duplicates, asks once what to do with them, and takes
 * them out of the caller's list unless all are to be imported.
 */
#include "screens/settings/duplicate_import_question.h"

#include <QPointer>

using namespace Qt::StringLiterals;

DuplicateImportQuestion::DuplicateImportQuestion(QObject *parent)
    : QObject(parent)
    , m_request(new DialogRequest(this))
{
}

QString DuplicateImportQuestion::messageFor(qsizetype duplicates, qsizetype total)
{
    return u"%1 of %2 are already in your library"_s.arg(duplicates).arg(total);
}

QCoro::Task<std::optional<qsizetype>> DuplicateImportQuestion::sift(AppState &appState, QList<Reference> &references)
{
    const QList<qsizetype> duplicates = appState.duplicatesAmong(references);
    if (duplicates.isEmpty())
        co_return qsizetype(0);
    const QString message = messageFor(duplicates.size(), references.size());
    if (m_message != message) {
        m_message = message;
        Q_EMIT messageChanged();
    }
    // This object may be deleted during the wait; self is then null and no member may be used.
    const QPointer<DuplicateImportQuestion> self(this);
    const std::optional<QVariant> answer = co_await m_request->ask();
    if (!self || !answer)
        co_return std::nullopt;
    // Any answer other than importAllAnswer counts as a skip.
    if (answer->toString() == QLatin1String(importAllAnswer))
        co_return qsizetype(0);
    QList<Reference> kept;
    kept.reserve(references.size() - duplicates.size());
    // Relies on ascending positions, as one cursor follows i. With five references and duplicates
    // 1 and 3, positions 0, 2 and 4 are kept and 2 is returned.
    auto duplicate = duplicates.cbegin();
    for (qsizetype i = 0; i < references.size(); ++i) {
        if (duplicate != duplicates.cend() && *duplicate == i)
            ++duplicate;
        else
            kept.append(references.at(i));
    }
    references = std::move(kept);
    co_return duplicates.size();
}
