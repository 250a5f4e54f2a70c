#include "screens/home/home_screen.h"

#include "library/app_state.h"
#include "library/storage_error_text.h"
#include "models/log.h"
#include "platform/platform.h"
#include "screens/home/file_drop.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"
#include "ui/toast.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

HomeScreenState::HomeScreenState(QObject *parent)
    : QObject(parent)
    , m_quickPasteDialog(new DialogRequest(this))
{
}

void HomeScreenState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    Q_EMIT appStateChanged();
}

void HomeScreenState::selectTab(int index)
{
    if (index < 0 || index > 2)
        return;
    if (m_selectedTab != index) {
        m_selectedTab = index;
        Q_EMIT selectedTabChanged();
    }
    if (m_searchMode)
        _clearSearch();
}

void HomeScreenState::_activateSearch()
{
    if (!m_searchMode) {
        m_searchMode = true;
        Q_EMIT searchModeChanged();
    }
    Q_EMIT searchFocusRequested();
}

void HomeScreenState::_clearSearch()
{
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        Q_EMIT searchTextChanged();
    }
    if (m_appState)
        m_appState->setSearch(QString());
    if (m_searchMode) {
        m_searchMode = false;
        Q_EMIT searchModeChanged();
    }
    Q_EMIT searchFocusReleased();
}

void HomeScreenState::setSearchText(const QString &text)
{
    if (m_searchText != text) {
        m_searchText = text;
        Q_EMIT searchTextChanged();
    }
    // Every change reaches the filter as typed: no delay, trimming or minimum length.
    if (m_appState)
        m_appState->setSearch(text);
}

void HomeScreenState::onCategoryReferencesMoved()
{
    m_categoryReferencesMoved = true;
}

void HomeScreenState::onCategoryScreenClosed()
{
    startFlow(lcDb(), "Refresh after the category manager", _refreshAfterCategoryScreen());
}

QCoro::Task<> HomeScreenState::_refreshAfterCategoryScreen()
{
    if (!m_appState)
        co_return;
    AppState *appState = m_appState;
    // The cards and the bar's counts would otherwise show references under a deleted category.
    const bool reload = std::exchange(m_categoryReferencesMoved, false);
    try {
        if (reload)
            co_await appState->reloadLibrary();
        else
            co_await appState->refreshCategoryColors();
    } catch (const std::exception &error) {
        // The lists stay as they were; the user should still hear of it.
        Toast::instance()->show(StorageErrorText::report(
            reload ? u"Could not reload the library"_s : u"Could not load category colours"_s, error));
    }
}

namespace {

bool isWebAddress(const QString &text)
{
    return text.startsWith(u"http://"_s) || text.startsWith(u"https://"_s);
}

} // namespace

void HomeScreenState::quickPaste()
{
    startFlow(lcUi(), "Quick paste", _quickPaste(clipboardAddress()));
}

void HomeScreenState::drop(const QList<QUrl> &urls, const QString &text)
{
    const FileDrop files = FileDrop::route(urls);
    switch (files.kind) {
    case FileDrop::Kind::None:
        startFlow(lcUi(), "Dropped link", _quickPaste(droppedAddress(urls, text)));
        return;
    // The import's progress and its question are on the settings tab, as after its tile.
    case FileDrop::Kind::Csv:
        selectTab(2);
        Q_EMIT csvImportRequested(files.path);
        return;
    case FileDrop::Kind::Bookmarks:
        selectTab(2);
        Q_EMIT bookmarkImportRequested(files.path);
        return;
    case FileDrop::Kind::Unsupported:
    case FileDrop::Kind::Several:
        Toast::instance()->show(files.refusal());
        return;
    }
}

QString HomeScreenState::dropHint(const QList<QUrl> &urls) const
{
    const QString fileHint = FileDrop::route(urls).hint();
    return fileHint.isEmpty() ? u"Drop a link to add it"_s : fileHint;
}

std::optional<QString> HomeScreenState::clipboardAddress()
{
    // An unreadable clipboard holds no address.
    const std::optional<QString> text = Platform::clipboard().readText();
    const QString trimmed = text.value_or(QString()).trimmed();
    if (isWebAddress(trimmed))
        return trimmed;
    return std::nullopt;
}

std::optional<QString> HomeScreenState::droppedAddress(const QList<QUrl> &urls, const QString &text)
{
    // Browsers drag a link as a URL list and as its text; a page's selected text comes as text.
    for (const QUrl &url : urls) {
        const QString address = url.toString(QUrl::FullyEncoded);
        if (url.isValid() && isWebAddress(address))
            return address;
    }
    const QString trimmed = text.trimmed();
    const bool oneWord = std::none_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isSpace(); });
    if (oneWord && isWebAddress(trimmed))
        return trimmed;
    return std::nullopt;
}

QCoro::Task<> HomeScreenState::_quickPaste(std::optional<QString> address)
{
    // A second press while the dialog is open would only stack a second page on its answer.
    if (m_quickPasteDialog->pending())
        co_return;
    const FlowGuard guard { this };
    if (!address) {
        const std::optional<QVariant> answer = co_await m_quickPasteDialog->ask();
        if (!guard.alive())
            co_return;
        if (answer)
            address = answer->toString();
    }
    if (address && !address->isEmpty())
        Q_EMIT addPageRequested(*address);
}
