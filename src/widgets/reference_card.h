#pragma once

#include "library/app_state.h"
#include "models/category_palette.h"
#include "models/reference.h"
#include "ui/dialog_request.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// State of one reference card: opening its link, starting an edit, the favourite toggle and the
// confirmed delete. The view (ReferenceCard.qml) owns it, passes editRequested on to the page that
// shows the card, and shows the delete dialog on deleteConfirm.requested.
class ReferenceCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged REQUIRED)
    Q_PROPERTY(QVariant reference READ referenceValue WRITE setReference NOTIFY referenceChanged REQUIRED)
    Q_PROPERTY(DialogRequest *deleteConfirm READ deleteConfirm CONSTANT)
    // colorForCategory of the reference's category, followed across colour refreshes.
    Q_PROPERTY(QColor categoryColor READ categoryColor NOTIFY categoryColorChanged)
    // The texts the card lays out, cut to what a card can show (see DisplayText).
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY referenceChanged)
    Q_PROPERTY(QString shownDescription READ shownDescription NOTIFY referenceChanged)
    // The same for the header's two lines of title and one of description (DisplayText::lineLimit).
    Q_PROPERTY(QString titleLines READ titleLines NOTIFY referenceChanged)
    Q_PROPERTY(QString descriptionLine READ descriptionLine NOTIFY referenceChanged)
    // Whether those two need the font's shaping (DisplayText::needsShaping; Theme.withShaping).
    Q_PROPERTY(bool titleNeedsShaping READ titleNeedsShaping NOTIFY referenceChanged)
    Q_PROPERTY(bool descriptionNeedsShaping READ descriptionNeedsShaping NOTIFY referenceChanged)
    Q_PROPERTY(QString shownCategory READ shownCategory NOTIFY referenceChanged)
    Q_PROPERTY(QStringList shownTags READ shownTags NOTIFY referenceChanged)

public:
    explicit ReferenceCardState(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] const Reference &reference() const { return m_reference; }
    [[nodiscard]] QVariant referenceValue() const { return QVariant::fromValue(m_reference); }
    void setReference(const QVariant &reference);
    void setReference(const Reference &reference);
    [[nodiscard]] DialogRequest *deleteConfirm() const { return m_deleteConfirm; }
    [[nodiscard]] QColor categoryColor() const { return m_categoryColor; }
    [[nodiscard]] const QString &shownTitle() const { return m_shownTitle; }
    [[nodiscard]] const QString &shownDescription() const { return m_shownDescription; }
    [[nodiscard]] const QString &titleLines() const { return m_titleLines; }
    [[nodiscard]] const QString &descriptionLine() const { return m_descriptionLine; }
    [[nodiscard]] bool titleNeedsShaping() const { return m_titleNeedsShaping; }
    [[nodiscard]] bool descriptionNeedsShaping() const { return m_descriptionNeedsShaping; }
    [[nodiscard]] const QString &shownCategory() const { return m_shownCategory; }
    [[nodiscard]] const QStringList &shownTags() const { return m_shownTags; }

    // Opens the link in an external application when it is a web link (http or https with a host),
    // else says "Nookmark opens only web links"; "Could not open link" when the system refuses.
    // True when the link was opened.
    Q_INVOKABLE bool _openUrl();
    Q_INVOKABLE void _edit();
    // Fire-and-forget forms of the flows below, for the view.
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void remove();

    QCoro::Task<> _toggleFavourite();
    // Asks "Delete Reference"; deletes only on the dialog's Delete.
    QCoro::Task<> _delete();

Q_SIGNALS:
    void appStateChanged();
    void referenceChanged();
    void categoryColorChanged();
    // Edit this reference: the page that shows the card opens the edit page.
    void editRequested(const QVariant &reference);

private:
    void updateCategoryColor();

    QPointer<AppState> m_appState;
    QMetaObject::Connection m_changedConnection;
    QColor m_categoryColor = CategoryPalette::defaultColor();
    Reference m_reference;
    QString m_shownTitle;
    QString m_shownDescription;
    QString m_titleLines;
    QString m_descriptionLine;
    bool m_titleNeedsShaping = false;
    bool m_descriptionNeedsShaping = false;
    QString m_shownCategory;
    QStringList m_shownTags;
    DialogRequest *m_deleteConfirm;
};
