#pragma once

#include "csv/csv_service.h"
#include "library/app_state.h"
#include "screens/settings/duplicate_import_question.h"
#include "ui/dialog_request.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the settings tab: the CSV flows (export and share, import, template), the reset of all
// references, and the About card's contact values (build settings). Every flow ends in a message.
// While a flow runs its flag is set, so the view can show progress and a second start is ignored.
class SettingsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged REQUIRED)
    Q_PROPERTY(bool exporting READ exporting NOTIFY busyChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY busyChanged)
    Q_PROPERTY(bool writingTemplate READ writingTemplate NOTIFY busyChanged)
    Q_PROPERTY(bool resetting READ resetting NOTIFY busyChanged)
    Q_PROPERTY(DialogRequest *resetDialog READ resetDialog CONSTANT)
    // Asked by the CSV import when the file holds links already in the library.
    Q_PROPERTY(DuplicateImportQuestion *duplicateQuestion READ duplicateQuestion CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString developerName READ developerName CONSTANT)
    Q_PROPERTY(QString contactPhone READ contactPhone CONSTANT)
    Q_PROPERTY(QString contactEmail READ contactEmail CONSTANT)

public:
    explicit SettingsScreenState(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] bool exporting() const { return m_exporting; }
    [[nodiscard]] bool importing() const { return m_importing; }
    [[nodiscard]] bool writingTemplate() const { return m_writingTemplate; }
    [[nodiscard]] bool resetting() const { return m_resetting; }
    [[nodiscard]] DialogRequest *resetDialog() const { return m_resetDialog; }
    [[nodiscard]] DuplicateImportQuestion *duplicateQuestion() const { return m_duplicateQuestion; }
    [[nodiscard]] static QString version();
    [[nodiscard]] static QString developerName();
    [[nodiscard]] static QString contactPhone();
    [[nodiscard]] static QString contactEmail();

    // Starting points for the view.
    Q_INVOKABLE void exportCsv();
    Q_INVOKABLE void importCsv();
    // The import of a file chosen elsewhere (dropped on the window): the same flow without the dialog.
    Q_INVOKABLE void importCsvFile(const QString &path);
    Q_INVOKABLE void downloadTemplate();
    Q_INVOKABLE void confirmReset();
    Q_INVOKABLE void callContactPhone();
    Q_INVOKABLE void emailContact();

    QCoro::Task<> _exportCsv();
    // Asks for the file when no path is given.
    QCoro::Task<> _importCsv(std::optional<QString> path = std::nullopt);
    QCoro::Task<> _downloadTemplate();
    // The reset dialog answers with the text of its field.
    QCoro::Task<> _confirmReset();

    // "tel:" and the number without spaces; "mailto:" and the address.
    [[nodiscard]] static QUrl phoneUrl(const QString &phone);
    [[nodiscard]] static QUrl emailUrl(const QString &address);
    // What the user is told when an import read nothing to store; empty for a successful read.
    [[nodiscard]] static QString importFailureMessage(const CsvService::ImportResult &result);
    // "Exported to {path}", with an action that copies the path: the file is written, but the
    // system could not show it.
    static void showWrittenNotShown(const QString &path);
    // Only the exact word confirms a reset.
    [[nodiscard]] static bool isResetConfirmation(const QString &typed);

Q_SIGNALS:
    void appStateChanged();
    void busyChanged();

private:
    void setBusy(bool &flag, bool value);
    void openContactUrl(const QUrl &url);

    QPointer<AppState> m_appState;
    bool m_exporting = false;
    bool m_importing = false;
    bool m_writingTemplate = false;
    bool m_resetting = false;
    DialogRequest *m_resetDialog;
    DuplicateImportQuestion *m_duplicateQuestion;
};
