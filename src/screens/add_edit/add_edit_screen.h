#pragma once

#include "library/app_state.h"
#include "models/reference.h"
#include "ui/dialog_request.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// State of the add/edit page: the field texts, the selected category, the tags, the favourite
// flag, auto-fill and saving. The view (AddEditScreen.qml) owns it, calls start() once, shows
// newCategoryDialog when asked, and closes itself on closeRequested.
class AddEditScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged REQUIRED)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText NOTIFY titleTextChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY descriptionTextChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY selectedCategoryChanged)
    // Entry of selectedCategory in categories, or -1 when the list does not hold it.
    Q_PROPERTY(int selectedCategoryIndex READ selectedCategoryIndex NOTIFY selectedCategoryIndexChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY tagsChanged)
    Q_PROPERTY(bool isFavourite READ isFavourite WRITE setIsFavourite NOTIFY isFavouriteChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Validation texts, set only by saving; empty when the field passed.
    Q_PROPERTY(QString urlError READ urlError NOTIFY errorsChanged)
    Q_PROPERTY(QString titleError READ titleError NOTIFY errorsChanged)
    Q_PROPERTY(DialogRequest *newCategoryDialog READ newCategoryDialog CONSTANT)
    Q_PROPERTY(QString newCategoryValue READ newCategoryValue CONSTANT)

public:
    explicit AddEditScreenState(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] bool isEditing() const { return m_editing.has_value(); }
    [[nodiscard]] const QString &urlText() const { return m_urlText; }
    void setUrlText(const QString &text);
    [[nodiscard]] const QString &titleText() const { return m_titleText; }
    void setTitleText(const QString &text);
    [[nodiscard]] const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &text);
    [[nodiscard]] const QString &selectedCategory() const { return m_selectedCategory; }
    void setSelectedCategory(const QString &name);
    [[nodiscard]] int selectedCategoryIndex() const { return int(m_categories.indexOf(m_selectedCategory)); }
    [[nodiscard]] const QStringList &categories() const { return m_categories; }
    [[nodiscard]] const QStringList &tags() const { return m_tags; }
    void setTags(const QStringList &tags);
    [[nodiscard]] bool isFavourite() const { return m_isFavourite; }
    void setIsFavourite(bool value);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const QString &urlError() const { return m_urlError; }
    [[nodiscard]] const QString &titleError() const { return m_titleError; }
    [[nodiscard]] DialogRequest *newCategoryDialog() const { return m_newCategoryDialog; }
    [[nodiscard]] static QString newCategoryValue() { return QStringLiteral("__new__"); }

    // Once, when the page is built: loads the categories, takes the edited reference's values
    // (a Reference, or anything else when adding) or the initial URL (a text, or anything else
    // for none). With an initial URL auto-fill starts after `view`'s next frame, or at once
    // without a view.
    Q_INVOKABLE void start(const QVariant &reference, const QVariant &initialUrl, QQuickItem *view = nullptr);

    // The page's actions; each runs to its end on its own and reports failures itself.
    Q_INVOKABLE void parseLink();
    Q_INVOKABLE void pasteAndParse();
    // An entry of the category drop-down: a name selects it, newCategoryValue opens the dialog.
    Q_INVOKABLE void chooseCategory(const QString &value);
    Q_INVOKABLE void save();

    QCoro::Task<> _loadCategories();
    QCoro::Task<> _parseLink();
    QCoro::Task<> _pasteAndParse();
    QCoro::Task<> _addNewCategory();
    // True when the reference was stored.
    QCoro::Task<bool> _save();

Q_SIGNALS:
    void appStateChanged();
    void isEditingChanged();
    void urlTextChanged();
    void titleTextChanged();
    void descriptionTextChanged();
    void selectedCategoryChanged();
    void selectedCategoryIndexChanged();
    void categoriesChanged();
    void tagsChanged();
    void isFavouriteChanged();
    void busyChanged();
    void errorsChanged();
    // Saved: the view closes the page.
    void closeRequested();

private:
    void setBusy(bool busy);
    void setCategories(QStringList categories);
    [[nodiscard]] bool validate();
    void parseAfterFirstFrame(QQuickItem *view);
    // Fields show at most DisplayText::limit characters, so that a huge stored text cannot freeze
    // the page. A text cut for its field is kept whole, and is what the field stands for as long
    // as the field still shows it unchanged.
    void showUrl(const QString &text);
    void showTitle(const QString &text);
    void showDescription(const QString &text);
    [[nodiscard]] static QString wholeText(const QString &shown, const QString &whole);
    // Whether the field still shows `whole` as it was put there.
    [[nodiscard]] static bool leftAsShown(const QString &shown, const QString &whole);
    [[nodiscard]] QString wholeTags() const;

    QPointer<AppState> m_appState;
    std::optional<Reference> m_editing;
    // The id a new reference gets at its first save attempt and keeps in any retry: a save that
    // failed only on the reload after it has stored the row, and a retry then replaces it.
    QString m_newId;
    QString m_urlText;
    QString m_titleText;
    QString m_descriptionText;
    QString m_wholeUrl;
    QString m_wholeTitle;
    QString m_wholeDescription;
    // The edited reference's tags text, when its tags were too many or too long to show in full.
    std::optional<QString> m_wholeTags;
    QString m_selectedCategory = QStringLiteral("General");
    QStringList m_categories;
    // A category auto-fill chose that the loaded list lacks; listed with it.
    QString m_suggestedCategory;
    QStringList m_tags;
    bool m_isFavourite = false;
    bool m_busy = false;
    bool m_saving = false;
    QString m_urlError;
    QString m_titleError;
    DialogRequest *m_newCategoryDialog;
};
