#pragma once

#include "library/app_state.h"
#include "ui/dialog_request.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the backup tiles of the settings tab: "Back up now" with the time of the last backup,
// "Restore from backup" (the list of backups, the question, the backup of the current library, the
// restore) and "Open backup folder". The view (BackupTiles.qml) owns it and shows its dialogs.
class BackupTilesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged REQUIRED)
    Q_PROPERTY(QString lastBackupText READ lastBackupText NOTIFY lastBackupChanged)
    Q_PROPERTY(bool backingUp READ backingUp NOTIFY busyChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY busyChanged)
    // The backups the restore list offers, newest first: maps with "path", "date", "count" and
    // "countText".
    Q_PROPERTY(QVariantList backups READ backups NOTIFY backupsChanged)
    Q_PROPERTY(QString restoreQuestion READ restoreQuestion NOTIFY backupsChanged)
    // Answered with the position of the chosen backup in `backups`.
    Q_PROPERTY(DialogRequest *restoreList READ restoreList CONSTANT)
    Q_PROPERTY(DialogRequest *restoreConfirm READ restoreConfirm CONSTANT)

public:
    explicit BackupTilesState(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] const QString &lastBackupText() const { return m_lastBackupText; }
    [[nodiscard]] bool backingUp() const { return m_backingUp; }
    [[nodiscard]] bool restoring() const { return m_restoring; }
    [[nodiscard]] const QVariantList &backups() const { return m_backups; }
    [[nodiscard]] const QString &restoreQuestion() const { return m_restoreQuestion; }
    [[nodiscard]] DialogRequest *restoreList() const { return m_restoreList; }
    [[nodiscard]] DialogRequest *restoreConfirm() const { return m_restoreConfirm; }

    // Starting points for the view.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void backUpNow();
    Q_INVOKABLE void chooseBackup();
    Q_INVOKABLE void openFolder();

    QCoro::Task<> _backUpNow();
    QCoro::Task<> _chooseBackup();

    // "Dec 16, 2026, 17:48:05"
    [[nodiscard]] static QString dateText(const QDateTime &takenAt);
    // "Last backup: {date}", or "No backup yet".
    [[nodiscard]] static QString lastBackupTextFor(const std::optional<QDateTime> &takenAt);
    [[nodiscard]] static QString restoreQuestionFor(const QString &date, int count);

Q_SIGNALS:
    void appStateChanged();
    void lastBackupChanged();
    void busyChanged();
    void backupsChanged();

private:
    void setBusy(bool &flag, bool value);

    QPointer<AppState> m_appState;
    QMetaObject::Connection m_changedConnection;
    QString m_lastBackupText;
    bool m_backingUp = false;
    bool m_restoring = false;
    QVariantList m_backups;
    QString m_restoreQuestion;
    DialogRequest *m_restoreList;
    DialogRequest *m_restoreConfirm;
};
