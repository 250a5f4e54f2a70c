#pragma once

#include "library/app_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of the dashboard's category bar: the reference count of every used category, read from
// the database when the bar is made and again after every notification of AppState. A load that
// completes after the bar is gone is dropped.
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
    // A load is out.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Loads completed since the bar was made; lets tests wait for one.
    Q_PROPERTY(int loadsCompleted READ loadsCompleted NOTIFY countsLoaded)

public:
    explicit CategoryBarState(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] const QStringList &names() const { return m_names; }
    [[nodiscard]] const QVariantMap &counts() const { return m_counts; }
    [[nodiscard]] const QVariantMap &colors() const { return m_colors; }
    [[nodiscard]] int loadsCompleted() const { return m_loadsCompleted; }
    [[nodiscard]] bool loading() const { return m_loading; }

    // Starts a load without waiting for it.
    Q_INVOKABLE void reload();
    QCoro::Task<> _loadCounts();

Q_SIGNALS:
    void appStateChanged();
    void countsChanged();
    void countsLoaded();
    void colorsChanged();
    void loadingChanged();

private:
    void onAppStateChanged();
    void setCounts(const CategoryCounts &counts);
    void updateColors();
    void setLoading(bool loading);

    QPointer<AppState> m_appState;
    QMetaObject::Connection m_changedConnection;
    QStringList m_names;
    QVariantMap m_counts;
    QVariantMap m_colors;
    int m_loadsCompleted = 0;
    // Notifications can come per keystroke; while one query is out, later ones fold into a
    // single follow-up query, whose answer reflects them all.
    bool m_loading = false;
    bool m_reloadPending = false;
};
