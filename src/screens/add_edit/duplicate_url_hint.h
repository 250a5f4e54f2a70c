#pragma once

#include "library/app_state.h"
#include "models/reference.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Whether the link in the add/edit form is already in the library as another reference, kept
// current as the link is typed and as the library changes. It only informs: saving goes on.
class DuplicateUrlHint : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged REQUIRED)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    // The reference being edited, which is never its own duplicate; empty when adding.
    Q_PROPERTY(QString exceptId READ exceptId WRITE setExceptId NOTIFY exceptIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY foundChanged)
    // The reference found (a Reference), or undefined.
    Q_PROPERTY(QVariant reference READ reference NOTIFY foundChanged)
    Q_PROPERTY(QString text READ text NOTIFY foundChanged)

public:
    explicit DuplicateUrlHint(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] const QString &url() const { return m_url; }
    void setUrl(const QString &url);
    [[nodiscard]] const QString &exceptId() const { return m_exceptId; }
    void setExceptId(const QString &id);
    [[nodiscard]] bool found() const { return m_found.has_value(); }
    [[nodiscard]] QVariant reference() const;
    [[nodiscard]] QString text() const;

Q_SIGNALS:
    void appStateChanged();
    void urlChanged();
    void exceptIdChanged();
    void foundChanged();

private:
    void lookUp();

    QPointer<AppState> m_appState;
    QMetaObject::Connection m_libraryChanged;
    QString m_url;
    QString m_exceptId;
    std::optional<Reference> m_found;
};
