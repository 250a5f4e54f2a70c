#pragma once

#include "library/app_state.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of the dashboard's category bar: the reference count of every used category, as AppState
// keeps them with the library, taken again after every notification that changed them.
class CategoryBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged REQUIRED)
    // Category names with references, by plain code-unit order (upper case before lower case).
    Q_PROPERTY(QStringList names READ names NOTIFY countsChanged)
    // Name to number of references.
    Q_PROPERTY(QVariantMap counts READ counts NOTIFY countsChanged)
    // Name to colorForCategory(name), followed across colour refreshes.
    Q_PROPERTY(QVariantMap colors READ colors NOTIFY colorsChanged)

public:
    explicit CategoryBarState(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] const QStringList &names() const { return m_names; }
    [[nodiscard]] const QVariantMap &counts() const { return m_counts; }
    [[nodiscard]] const QVariantMap &colors() const { return m_colors; }

Q_SIGNALS:
    void appStateChanged();
    void countsChanged();
    void colorsChanged();

private:
    void onAppStateChanged();
    void setCounts(const CategoryCounts &counts);
    void updateColors();

    QPointer<AppState> m_appState;
    QMetaObject::Connection m_changedConnection;
    // The counts last shown: AppState hands out the same list until the library changes, so a
    // notification of a search or a sort is told apart in no time.
    CategoryCounts m_shownCounts;
    QStringList m_names;
    QVariantMap m_counts;
    QVariantMap m_colors;
};
