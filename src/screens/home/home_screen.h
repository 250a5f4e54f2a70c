#pragma once

#include "library/app_state.h"
#include "ui/dialog_request.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// State of the home screen: the selected tab, the search mode and the search text, and the flows
// its buttons start. The view (HomeScreen.qml) owns it and shows what it asks for: it pushes the
// add page on addPageRequested, shows the quick paste dialog on quickPasteDialog.requested, and
// hands a dropped file to the settings tab's import on csvImportRequested and
// bookmarkImportRequested.
class HomeScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged REQUIRED)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool searchMode READ searchMode NOTIFY searchModeChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(DialogRequest *quickPasteDialog READ quickPasteDialog CONSTANT)

public:
    explicit HomeScreenState(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] int selectedTab() const { return m_selectedTab; }
    [[nodiscard]] bool searchMode() const { return m_searchMode; }
    [[nodiscard]] const QString &searchText() const { return m_searchText; }
    [[nodiscard]] DialogRequest *quickPasteDialog() const { return m_quickPasteDialog; }

    // Selecting a tab, also the selected one, ends a search.
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void _activateSearch();
    Q_INVOKABLE void _clearSearch();
    // Every edit of the search field, with the field's whole text.
    Q_INVOKABLE void setSearchText(const QString &text);
    // The open category manager moved references (its referencesMoved).
    Q_INVOKABLE void onCategoryReferencesMoved();
    // The category manager has closed: reload the category colours, and the library too when
    // it moved references.
    Q_INVOKABLE void onCategoryScreenClosed();
    // Starts quick paste; the "Paste" button and Ctrl+Shift+V.
    Q_INVOKABLE void quickPaste();
    // Something dropped on the window: one CSV or bookmark file shows the settings tab and asks
    // for its import, another file or several get a message (FileDrop); a link opens the add page
    // as quick paste does, and anything else asks for the link as quick paste does with a
    // clipboard that holds none.
    Q_INVOKABLE void drop(const QList<QUrl> &urls, const QString &text);
    // What the window says while a drag of these URLs hovers.
    Q_INVOKABLE [[nodiscard]] QString dropHint(const QList<QUrl> &urls) const;

    QCoro::Task<> _refreshAfterCategoryScreen();
    // `address`, else the dialog's answer; asks the view for the add page.
    QCoro::Task<> _quickPaste(std::optional<QString> address);
    // The clipboard text when it is a web address ("http://" or "https://", trimmed).
    [[nodiscard]] static std::optional<QString> clipboardAddress();
    // The first web link of a drop: a dropped URL, else the dropped text when it is one address.
    [[nodiscard]] static std::optional<QString> droppedAddress(const QList<QUrl> &urls, const QString &text);

Q_SIGNALS:
    void appStateChanged();
    void selectedTabChanged();
    void searchModeChanged();
    void searchTextChanged();
    // After the next frame the view moves keyboard focus into the search field.
    void searchFocusRequested();
    // The view takes focus away from the search field.
    void searchFocusReleased();
    // Open AddEditScreen in add mode with this initial URL.
    void addPageRequested(const QString &initialUrl);
    // Start the settings tab's CSV or bookmark import of this file, as its tile does once the
    // file dialog has given the path.
    void csvImportRequested(const QString &path);
    void bookmarkImportRequested(const QString &path);

private:
    QPointer<AppState> m_appState;
    bool m_categoryReferencesMoved = false;
    int m_selectedTab = 0;
    bool m_searchMode = false;
    QString m_searchText;
    DialogRequest *m_quickPasteDialog;
};
