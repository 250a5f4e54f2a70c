#include "widgets/reference_card.h"

#include "library/storage_error_text.h"
#include "models/display_text.h"
#include "models/log.h"
#include "platform/platform.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"
#include "ui/toast.h"
#include "ui/undo_offer.h"

using namespace Qt::StringLiterals;

ReferenceCardState::ReferenceCardState(QObject *parent)
    : QObject(parent)
    , m_deleteConfirm(new DialogRequest(this))
{
}

void ReferenceCardState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    disconnect(m_changedConnection);
    m_appState = appState;
    if (m_appState)
        m_changedConnection = connect(m_appState, &AppState::changed, this, &ReferenceCardState::updateCategoryColor);
    Q_EMIT appStateChanged();
    updateCategoryColor();
}

void ReferenceCardState::updateCategoryColor()
{
    const QColor color
        = m_appState ? m_appState->colorForCategory(m_reference.category()) : CategoryPalette::defaultColor();
    if (color == m_categoryColor)
        return;
    m_categoryColor = color;
    Q_EMIT categoryColorChanged();
}

void ReferenceCardState::setReference(const QVariant &reference)
{
    setReference(reference.value<Reference>());
}

void ReferenceCardState::setReference(const Reference &reference)
{
    if (m_reference == reference)
        return;
    m_reference = reference;
    m_shownTitle = DisplayText::shown(reference.title());
    m_shownDescription = DisplayText::shown(reference.description());
    m_titleLines = DisplayText::shown(m_shownTitle, DisplayText::lineLimit);
    m_descriptionLine = DisplayText::shown(m_shownDescription, DisplayText::lineLimit);
    m_titleNeedsShaping = DisplayText::needsShaping(m_titleLines);
    m_descriptionNeedsShaping = DisplayText::needsShaping(m_descriptionLine);
    m_shownCategory = DisplayText::shown(reference.category());
    bool tagsCut = false;
    m_shownTags = DisplayText::shownTags(reference.tags(), &tagsCut);
    // A last chip tells that there is more than the card shows.
    if (tagsCut)
        m_shownTags.append(QString(QChar(0x2026)));
    Q_EMIT referenceChanged();
    updateCategoryColor();
}

bool ReferenceCardState::_openUrl()
{
    const UrlLauncher::Result result = Platform::urlLauncher().open(m_reference.url());
    if (result == UrlLauncher::Result::NotAWebLink)
        Toast::instance()->show(u"Nookmark opens only web links"_s);
    else if (result == UrlLauncher::Result::SystemRefused)
        Toast::instance()->show(u"Could not open link"_s);
    return result == UrlLauncher::Result::Opened;
}

void ReferenceCardState::_edit()
{
    Q_EMIT editRequested(referenceValue());
}

void ReferenceCardState::toggleFavourite()
{
    startFlow(lcUi(), "Favourite", _toggleFavourite());
}

void ReferenceCardState::remove()
{
    startFlow(lcUi(), "Deletion", _delete());
}

QCoro::Task<> ReferenceCardState::_toggleFavourite()
{
    AppState *appState = m_appState;
    if (!appState)
        co_return;
    // The flag this card shows decides the new value, also when it is out of date.
    const Reference reference = m_reference;
    try {
        co_await appState->toggleFavourite(reference);
    } catch (const std::exception &error) {
        StorageErrorText::log(u"Could not update favourite"_s, error);
        // The library stays as it was; the star with it.
        Toast::instance()->show(u"Could not update favourite"_s);
    }
}

QCoro::Task<> ReferenceCardState::_delete()
{
    if (m_deleteConfirm->pending())
        co_return;
    const FlowGuard guard { this };
    const Reference reference = m_reference;
    const std::optional<QVariant> answer = co_await m_deleteConfirm->ask();
    if (!guard.alive() || !answer || !answer->toBool())
        co_return;
    AppState *appState = m_appState;
    if (!appState)
        co_return;
    UndoToken token = 0;
    try {
        token = co_await appState->deleteReference(reference.id());
    } catch (const std::exception &error) {
        StorageErrorText::log(u"Could not delete reference"_s, error);
        // The card may be gone by now; the user still has to hear that nothing was deleted.
        Toast::instance()->show(u"Could not delete reference"_s);
        co_return;
    }
    // Said whether or not the card is still there: it went with its reference.
    offerUndo(u"Reference deleted"_s, appState, token);
}
