/*
 * Keeps the reference found for the current link in step with three inputs: the library, the link
 * and the id to leave out. A change to any of them ends in lookUp(), which alone writes m_found
 * and emits foundChanged only when the result differs.
 */
#include "screens/add_edit/duplicate_url_hint.h"

using namespace Qt::StringLiterals;

DuplicateUrlHint::DuplicateUrlHint(QObject *parent)
    : QObject(parent)
{
}

void DuplicateUrlHint::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    // Without this the previous library would go on setting off searches. On the first call the
    // handle is empty and nothing happens.
    disconnect(m_libraryChanged);
    m_appState = appState;
    if (appState)
        m_libraryChanged = connect(appState, &AppState::changed, this, &DuplicateUrlHint::lookUp);
    Q_EMIT appStateChanged();
    lookUp();
}

void DuplicateUrlHint::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    lookUp();
}

void DuplicateUrlHint::setExceptId(const QString &id)
{
    if (m_exceptId == id)
        return;
    m_exceptId = id;
    Q_EMIT exceptIdChanged();
    lookUp();
}

QVariant DuplicateUrlHint::reference() const
{
    return m_found ? QVariant::fromValue(*m_found) : QVariant();
}

QString DuplicateUrlHint::text() const
{
    return m_found ? u"Already in your library: %1"_s.arg(m_found->title()) : QString();
}

void DuplicateUrlHint::lookUp()
{
    std::optional<Reference> found;
    // With no library or a blank link nothing is searched, and an earlier find is cleared.
    if (m_appState && !m_url.trimmed().isEmpty())
        found = m_appState->referenceWithUrl(m_url, m_exceptId);
    if (found == m_found)
        return;
    m_found = std::move(found);
    Q_EMIT foundChanged();
}
