#include "screens/dashboard/category_bar.h"

#include "library/storage_error_text.h"
#include "models/log.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"
#include "ui/toast.h"

#include <algorithm>

using namespace Qt::StringLiterals;

CategoryBarState::CategoryBarState(QObject *parent)
    : QObject(parent)
{
}

void CategoryBarState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    disconnect(m_changedConnection);
    m_appState = appState;
    if (m_appState)
        m_changedConnection = connect(m_appState, &AppState::changed, this, &CategoryBarState::onAppStateChanged);
    Q_EMIT appStateChanged();
    onAppStateChanged();
}

void CategoryBarState::onAppStateChanged()
{
    updateColors();
    reload();
}

void CategoryBarState::updateColors()
{
    QVariantMap colors;
    if (m_appState) {
        for (const QString &name : std::as_const(m_names))
            colors.insert(name, m_appState->colorForCategory(name));
    }
    if (colors == m_colors)
        return;
    m_colors = std::move(colors);
    Q_EMIT colorsChanged();
}

void CategoryBarState::reload()
{
    startFlow(lcDb(), "Loading category counts", _loadCounts());
}

QCoro::Task<> CategoryBarState::_loadCounts()
{
    if (!m_appState)
        co_return;
    if (m_loading) {
        m_reloadPending = true;
        co_return;
    }
    const FlowGuard guard { this };
    setLoading(true);
    do {
        m_reloadPending = false;
        AppState *appState = m_appState;
        if (!appState)
            break;
        CategoryCounts counts;
        try {
            counts = co_await appState->getCategoryCounts();
        } catch (const std::exception &error) {
            const QString message = StorageErrorText::report(u"Could not load category counts"_s, error);
            if (!guard.alive())
                co_return;
            Toast::instance()->show(message);
            // A reload asked for meanwhile may well succeed: go round again for it.
            continue;
        }
        // The bar is gone: drop the result.
        if (!guard.alive())
            co_return;
        setCounts(counts);
    } while (m_reloadPending);
    setLoading(false);
}

void CategoryBarState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void CategoryBarState::setCounts(const CategoryCounts &counts)
{
    QVariantMap map;
    for (const auto &[name, count] : counts)
        map.insert(name, count);
    // QVariantMap keys are ordered by QString's operator<, which compares UTF-16 code units.
    QStringList names = map.keys();
    ++m_loadsCompleted;
    if (map != m_counts) {
        m_counts = std::move(map);
        m_names = std::move(names);
        updateColors();
        Q_EMIT countsChanged();
    }
    Q_EMIT countsLoaded();
}
