#pragma once

#include "library/app_state.h"
#include "ui/dialog_request.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of the category manager page: every category with its colour text and reference count,
// the search over their names, and the recolour, add and delete flows. Works on DatabaseService
// directly; the home screen refreshes AppState's colours when the page closes.
// The view (CategoryScreen.qml) owns it and shows the dialogs it asks for.
class CategoryScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Why the last load failed; empty when it did not.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadingChanged)
    // Maps with "name", "color_hex", "count", and for the view "color" and "countText".
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(QVariantList shownEntries READ shownEntries NOTIFY entriesChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY entriesChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY entriesChanged)
    // The entry the open colour or delete dialog is about.
    Q_PROPERTY(QVariantMap dialogEntry READ dialogEntry NOTIFY dialogEntryChanged)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY dialogEntryChanged)
    Q_PROPERTY(DialogRequest *colorDialog READ colorDialog CONSTANT)
    Q_PROPERTY(DialogRequest *newCategoryDialog READ newCategoryDialog CONSTANT)
    Q_PROPERTY(DialogRequest *deleteDialog READ deleteDialog CONSTANT)
    // The library that a category delete is taken back through; without it, a delete offers no undo.
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)

public:
    explicit CategoryScreenState(QObject *parent = nullptr);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] const QString &loadError() const { return m_loadError; }
    [[nodiscard]] const QVariantList &entries() const { return m_entries; }
    [[nodiscard]] const QVariantList &shownEntries() const { return m_shownEntries; }
    [[nodiscard]] const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] QString countLine() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] const QVariantMap &dialogEntry() const { return m_dialogEntry; }
    [[nodiscard]] QString deleteQuestion() const;
    [[nodiscard]] DialogRequest *colorDialog() const { return m_colorDialog; }
    [[nodiscard]] DialogRequest *newCategoryDialog() const { return m_newCategoryDialog; }
    [[nodiscard]] DialogRequest *deleteDialog() const { return m_deleteDialog; }
    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);

    // Starting points for the view; each runs its flow and reports failures itself.
    Q_INVOKABLE void load();
    Q_INVOKABLE void pickColor(const QVariantMap &entry);
    Q_INVOKABLE void addCategory();
    Q_INVOKABLE void deleteCategory(const QVariantMap &entry);

    QCoro::Task<> _load();
    // Reloads the list, then shows the message.
    QCoro::Task<> _reloadThenConfirm(QString message, int durationMs, UndoToken undo = 0);
    void _applySearch();
    // The colour dialog answers with the picked colour.
    QCoro::Task<> _pickColor(QVariantMap entry);
    // The new-category dialog answers with { name, color }.
    QCoro::Task<> _addCategory();
    // The delete dialog answers with true.
    QCoro::Task<> _deleteCategory(QVariantMap entry);

    // Colour text to an opaque colour; the default grey when missing or unreadable.
    [[nodiscard]] static QColor _hexToColor(const QString &text);
    // "#RRGGBB" in upper case.
    [[nodiscard]] static QString _colorToHex(const QColor &color);
    // "{count} reference", plural unless exactly 1.
    [[nodiscard]] static QString countText(int count);

Q_SIGNALS:
    // A delete moved references to "General": the library in AppState no longer matches the file.
    void referencesMoved();
    void loadingChanged();
    void entriesChanged();
    void searchTextChanged();
    void dialogEntryChanged();
    void appStateChanged();

private:
    void setLoading(bool loading, const QString &error = QString());
    void setDialogEntry(const QVariantMap &entry);

    bool m_loading = true;
    QString m_loadError;
    // Only the newest of overlapping loads stores its result.
    int m_loadGeneration = 0;
    QVariantList m_entries;
    QVariantList m_shownEntries;
    QString m_searchText;
    QVariantMap m_dialogEntry;
    DialogRequest *m_colorDialog;
    DialogRequest *m_newCategoryDialog;
    DialogRequest *m_deleteDialog;
    QPointer<AppState> m_appState;
};
