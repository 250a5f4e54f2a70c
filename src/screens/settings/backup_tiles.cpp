/*
 * Turns the view's calls into coroutine flows: backUpNow() and chooseBackup() hand a coroutine to
 * startFlow, which waits for BackupStore, AppState or a dialog and reports the result in a toast.
 * After a wait, a flow asks its FlowGuard before it uses members again, because the tab may have
 * gone meanwhile. A restore passes two dialogs: m_backups must be published before the first and
 * m_restoreQuestion before the second. The subtitle comes from BackupStore through refresh(),
 * which runs at construction, on AppState::changed and after a backup or restore.
 */
#include "screens/settings/backup_tiles.h"

#include "library/backup_store.h"
#include "library/storage_error_text.h"
#include "models/log.h"
#include "models/moment_text.h"
#include "platform/platform.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"
#include "ui/toast.h"

#include <QDir>

using namespace Qt::StringLiterals;

BackupTilesState::BackupTilesState(QObject *parent)
    : QObject(parent)
    , m_restoreList(new DialogRequest(this))
    , m_restoreConfirm(new DialogRequest(this))
{
    refresh();
}

void BackupTilesState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    // Without this, a replaced AppState would go on triggering refresh(). On the first call the
    // handle is empty and disconnecting it does nothing.
    disconnect(m_changedConnection);
    m_appState = appState;
    // Imports, resets and category deletes back the library up too: the subtitle follows them.
    if (m_appState)
        m_changedConnection = connect(m_appState, &AppState::changed, this, &BackupTilesState::refresh);
    Q_EMIT appStateChanged();
}

QString BackupTilesState::dateText(const QDateTime &takenAt)
{
    return MomentText::of(takenAt, MomentText::Precision::Seconds);
}

QString BackupTilesState::lastBackupTextFor(const std::optional<QDateTime> &takenAt)
{
    return takenAt ? u"Last backup: "_s + dateText(*takenAt) : u"No backup yet"_s;
}

QString BackupTilesState::restoreQuestionFor(const QString &date, int count)
{
    return u"Replace your library with the backup from %1? (%2 references)"_s.arg(date).arg(count);
}

void BackupTilesState::refresh()
{
    const QString text = lastBackupTextFor(BackupStore::lastBackupTime());
    // AppState::changed can fire without a new backup; comparing the text keeps the signal quiet
    // then.
    if (text == m_lastBackupText)
        return;
    m_lastBackupText = text;
    Q_EMIT lastBackupChanged();
}

// The flag is m_backingUp or m_restoring, passed by reference; both properties share busyChanged.
void BackupTilesState::setBusy(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT busyChanged();
}

void BackupTilesState::backUpNow()
{
    startFlow(lcDb(), "Backup", _backUpNow());
}

void BackupTilesState::chooseBackup()
{
    startFlow(lcDb(), "Restore", _chooseBackup());
}

void BackupTilesState::openFolder()
{
    const QString folder = BackupStore::folder();
    // The folder exists before the first backup, so there is something to show.
    if (!QDir().mkpath(folder) || !Platform::urlLauncher().openFolder(folder))
        Toast::instance()->show(u"Could not open %1"_s.arg(folder));
}

QCoro::Task<> BackupTilesState::_backUpNow()
{
    // No wait lies between this test and setBusy, so a second click cannot slip in.
    if (m_backingUp)
        co_return;
    const FlowGuard guard { this };
    setBusy(m_backingUp, true);
    QString message = u"Backup saved"_s;
    try {
        co_await BackupStore::backUp();
    } catch (const std::exception &error) {
        message = StorageErrorText::report(u"Backup failed"_s, error);
    }
    // Said also when the tab has gone: the user asked for it.
    Toast::instance()->show(message);
    if (!guard.alive())
        co_return;
    setBusy(m_backingUp, false);
    refresh();
}

QCoro::Task<> BackupTilesState::_chooseBackup()
{
    // The dialogs are tested too, since m_restoring is set only after the confirmation.
    if (m_restoring || m_restoreList->pending() || m_restoreConfirm->pending() || !m_appState)
        co_return;
    // The restore goes to the AppState the flow began with, even if setAppState() changes the
    // member while a dialog is open.
    AppState *appState = m_appState;
    const FlowGuard guard { this, appState };
    QList<BackupInfo> found;
    try {
        found = co_await BackupStore::list();
    } catch (const std::exception &error) {
        const QString message = StorageErrorText::report(u"Could not read the backups"_s, error);
        if (guard.alive())
            Toast::instance()->show(message);
        co_return;
    }
    if (!guard.alive())
        co_return;
    if (found.isEmpty()) {
        Toast::instance()->show(u"No backup yet"_s);
        co_return;
    }
    // The list answers with a position, so m_backups must keep the order of found: row 0 is
    // found.at(0).
    m_backups.clear();
    for (const BackupInfo &backup : std::as_const(found)) {
        m_backups.append(QVariantMap {
            { u"path"_s, backup.path },
            { u"date"_s, dateText(backup.takenAt) },
            { u"count"_s, backup.referenceCount },
            { u"countText"_s, u"%1 references"_s.arg(backup.referenceCount) },
        });
    }
    m_restoreQuestion.clear();
    Q_EMIT backupsChanged();

    const std::optional<QVariant> chosen = co_await m_restoreList->ask();
    if (!guard.alive() || !chosen)
        co_return;
    const qsizetype index = chosen->toInt();
    // With three backups, 0 to 2 pass; -1 or 3 ends the flow without a message.
    if (index < 0 || index >= found.size())
        co_return;
    const BackupInfo backup = found.at(index);
    m_restoreQuestion = restoreQuestionFor(dateText(backup.takenAt), backup.referenceCount);
    Q_EMIT backupsChanged();
    const std::optional<QVariant> confirmed = co_await m_restoreConfirm->ask();
    // No answer and a "no" both stop here, before the library is touched.
    if (!guard.alive() || !confirmed || !confirmed->toBool())
        co_return;

    setBusy(m_restoring, true);
    QString message = u"Library restored"_s;
    try {
        co_await appState->restoreBackup(backup.path);
    } catch (const std::exception &error) {
        // An empty text means backupFailure has nothing to say about this error, so the general
        // message is used.
        message = StorageErrorText::backupFailure(error);
        if (message.isEmpty())
            message = StorageErrorText::report(u"Could not restore the backup"_s, error);
    }
    Toast::instance()->show(message);
    if (!guard.alive())
        co_return;
    setBusy(m_restoring, false);
    refresh();
}
