#pragma once

#include "library/app_state.h"
#include "screens/settings/duplicate_import_question.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The settings tab's browser bookmark flows: import a bookmark file (asking once about links
// already in the library) and export the library as one. Each ends in a message; while one runs
// its flag is set, so the view shows progress and a second start is ignored.
class BookmarkTransferState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged REQUIRED)
    Q_PROPERTY(bool importing READ importing NOTIFY busyChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY busyChanged)
    Q_PROPERTY(DuplicateImportQuestion *duplicateQuestion READ duplicateQuestion CONSTANT)

public:
    explicit BookmarkTransferState(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] bool importing() const { return m_importing; }
    [[nodiscard]] bool exporting() const { return m_exporting; }
    [[nodiscard]] DuplicateImportQuestion *duplicateQuestion() const { return m_duplicateQuestion; }

    Q_INVOKABLE void importBookmarks();
    // The import of a file chosen elsewhere (dropped on the window): the same flow without the dialog.
    Q_INVOKABLE void importBookmarkFile(const QString &path);
    Q_INVOKABLE void exportBookmarks();

    // Asks for the file when no path is given.
    QCoro::Task<> _importBookmarks(std::optional<QString> path = std::nullopt);
    QCoro::Task<> _exportBookmarks();

    // "Imported {n} bookmarks", and a second line with what was left out and why.
    [[nodiscard]] static QString importSummary(qsizetype imported, qsizetype duplicates, qsizetype notWebLinks);

Q_SIGNALS:
    void appStateChanged();
    void busyChanged();

private:
    void setBusy(bool &flag, bool value);

    QPointer<AppState> m_appState;
    bool m_importing = false;
    bool m_exporting = false;
    DuplicateImportQuestion *m_duplicateQuestion;
};
