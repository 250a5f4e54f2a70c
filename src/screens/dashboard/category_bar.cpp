/*
 * Mirrors the library's category counts and colours for the view. Each AppState::changed compares
 * them with what is shown and signals only real differences, so unrelated notifications cause no
 * redraw.
 */
#include "screens/dashboard/category_bar.h"

CategoryBarState::CategoryBarState(QObject *parent)
    : QObject(parent)
{
}

void CategoryBarState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    // Without this, a replaced AppState would go on triggering updates here.
    disconnect(m_changedConnection);
    m_appState = appState;
    if (m_appState)
        m_changedConnection = connect(m_appState, &AppState::changed, this, &CategoryBarState::onAppStateChanged);
    Q_EMIT appStateChanged();
    onAppStateChanged();
}

void CategoryBarState::onAppStateChanged()
{
    // Counts go first: updateColors() walks m_names, which setCounts() rebuilds. Without an
    // AppState both end up empty.
    setCounts(m_appState ? m_appState->getCategoryCounts() : CategoryCounts());
    updateColors();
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

void CategoryBarState::setCounts(const CategoryCounts &counts)
{
    if (counts == m_shownCounts)
        return;
    m_shownCounts = counts;
    QVariantMap map;
    for (const auto &[name, count] : counts)
        map.insert(name, count);
    // QVariantMap keys are ordered by QString's operator<, which compares UTF-16 code units.
    m_names = map.keys();
    m_counts = std::move(map);
    Q_EMIT countsChanged();
}
