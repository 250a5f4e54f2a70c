/*
 * Runs the CSV export, CSV import, template download and reset as coroutines, and opens the
 * contact links directly. Each flow is turned away while its own flag is set, but the flags are
 * separate, so different flows may overlap. After waiting for a service, AppState or a dialog, a
 * flow uses members only if its FlowGuard is still alive. The import sends what CsvService read
 * through DuplicateImportQuestion::sift and then to AppState; the reset waits for a typed word
 * first. Both offer an undo when AppState returns a token, and show a failure message when it
 * throws.
 */
#include "screens/settings/settings_screen.h"

#include "csv/csv_service.h"
#include "library/storage_error_text.h"
#include "models/log.h"
#include "platform/platform.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"
#include "ui/toast.h"
#include "ui/undo_offer.h"

using namespace Qt::StringLiterals;

SettingsScreenState::SettingsScreenState(QObject *parent)
    : QObject(parent)
    , m_resetDialog(new DialogRequest(this))
    , m_duplicateQuestion(new DuplicateImportQuestion(this))
{
}

void SettingsScreenState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    Q_EMIT appStateChanged();
}

QString SettingsScreenState::version()
{
    // QStringLiteral needs a literal, so the build must define this macro, and the three below, as
    // quoted strings.
    return QStringLiteral(NOOKMARK_VERSION);
}

QString SettingsScreenState::developerName()
{
    return QStringLiteral(NOOKMARK_DEVELOPER_NAME);
}

QString SettingsScreenState::contactPhone()
{
    return QStringLiteral(NOOKMARK_CONTACT_PHONE);
}

QString SettingsScreenState::contactEmail()
{
    return QStringLiteral(NOOKMARK_CONTACT_EMAIL);
}

// Only plain spaces are removed: "12 34-56" becomes "tel:1234-56".
QUrl SettingsScreenState::phoneUrl(const QString &phone)
{
    QString number = phone;
    number.remove(u' ');
    return QUrl(u"tel:"_s + number);
}

QUrl SettingsScreenState::emailUrl(const QString &address)
{
    return QUrl(u"mailto:"_s + address);
}

bool SettingsScreenState::isResetConfirmation(const QString &typed)
{
    // Case and spaces count: "delete" or "DELETE " with a trailing space does not confirm.
    return typed == u"DELETE"_s;
}

// Serves all four flags. They share busyChanged, so one signal makes the view read each of them
// again.
void SettingsScreenState::setBusy(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT busyChanged();
}

void SettingsScreenState::exportCsv()
{
    startFlow(lcCsv(), "CSV export", _exportCsv());
}

void SettingsScreenState::importCsv()
{
    startFlow(lcCsv(), "CSV import", _importCsv());
}

void SettingsScreenState::importCsvFile(const QString &path)
{
    startFlow(lcCsv(), "CSV import", _importCsv(path));
}

void SettingsScreenState::downloadTemplate()
{
    startFlow(lcCsv(), "CSV template", _downloadTemplate());
}

void SettingsScreenState::confirmReset()
{
    startFlow(lcUi(), "Reset", _confirmReset());
}

void SettingsScreenState::callContactPhone()
{
    openContactUrl(phoneUrl(contactPhone()));
}

void SettingsScreenState::emailContact()
{
    openContactUrl(emailUrl(contactEmail()));
}

void SettingsScreenState::openContactUrl(const QUrl &url)
{
    // WithContact is passed because these links start with "tel:" or "mailto:" and are not web
    // links. Results other than the two tested below bring no message.
    const UrlLauncher::Result result = Platform::urlLauncher().open(url.toString(), UrlLauncher::Links::WithContact);
    if (result == UrlLauncher::Result::NotAWebLink)
        Toast::instance()->show(u"Nookmark opens only web links"_s);
    else if (result == UrlLauncher::Result::SystemRefused)
        Toast::instance()->show(u"Could not open %1"_s.arg(url.toString()));
}

QCoro::Task<> SettingsScreenState::_exportCsv()
{
    if (m_exporting || !m_appState)
        co_return;
    const FlowGuard guard { this };
    setBusy(m_exporting, true);
    // The whole library in loaded order, whatever the dashboard filters show.
    QList<Reference> references = co_await m_appState->wholeReferences();
    if (!guard.alive())
        co_return;
    const CsvService::FileResult exported = co_await CsvService::instance().shareExport(std::move(references));
    // ok() tells whether the export succeeded and shared whether the system took the file, so a
    // written file can still bring a warning. Logged before the guard is asked, so the record is
    // kept even if the tab has gone.
    if (!exported.ok())
        qCWarning(lcCsv, "Export failed: %s", qUtf8Printable(exported.failure));
    else if (!exported.shared)
        qCWarning(lcCsv, "The system did not accept %s for sharing", qUtf8Printable(exported.path));
    if (!guard.alive())
        co_return;
    setBusy(m_exporting, false);
    // The file is there even when nothing could show it: then the message says where.
    if (!exported.ok())
        Toast::instance()->show(u"Export failed"_s);
    else if (exported.shared)
        Toast::instance()->show(u"Exported successfully"_s);
    else
        showWrittenNotShown(exported.path);
}

// Static, so the bookmark export can use it too. The action holds its own copy of the path,
// because it may run long after this call has returned.
void SettingsScreenState::showWrittenNotShown(const QString &path)
{
    Toast::instance()->showWithAction(
        u"Exported to %1"_s.arg(path), u"Copy path"_s,
        [path] {
            Platform::clipboard().writeText(path);
            Toast::instance()->show(u"Path copied"_s, 1000);
        },
        Toast::defaultDuration, Toast::ActionKind::Other);
}

QString SettingsScreenState::importFailureMessage(const CsvService::ImportResult &result)
{
    using Outcome = CsvService::ImportResult::Outcome;
    // There is no default label, so a compiler that checks enum switches can point out a new
    // outcome that has no text. Imported leaves the switch and gets the empty string.
    switch (result.outcome) {
    case Outcome::Imported:
        break;
    case Outcome::UnclosedQuote:
        return u"Import failed: a quoted field that starts on line %1 is never closed"_s.arg(result.line);
    case Outcome::NoKnownColumns: {
        QStringList titles = CsvService::importColumnTitles();
        // Splits off the last title so that "or" can stand before it: A, B and C read "A, B or C".
        // takeLast() needs a list that is not empty, and the sentence needs at least two titles.
        const QString last = titles.takeLast();
        return u"No known columns: the first line must name %1 or %2"_s.arg(titles.join(u", "_s), last);
    }
    case Outcome::Cancelled:
    case Outcome::Unreadable:
        return u"Import cancelled or failed"_s;
    }
    return {};
}

QCoro::Task<> SettingsScreenState::_importCsv(std::optional<QString> path)
{
    if (m_importing || !m_appState)
        co_return;
    // Kept for the whole flow, so the duplicate check, the insert and the undo offer use the same
    // AppState even if the property changes meanwhile.
    AppState *appState = m_appState;
    const FlowGuard guard { this, appState };
    setBusy(m_importing, true);
    CsvService::ImportResult imported;
    if (path)
        imported = co_await CsvService::instance().importFile(*path);
    else
        imported = co_await CsvService::instance().importFromFile();
    // A result without a reason is not logged, only answered with a toast below.
    if (imported.outcome != CsvService::ImportResult::Outcome::Imported && !imported.reason.isEmpty())
        qCWarning(lcCsv, "Import failed: %s", qUtf8Printable(imported.reason));
    if (!guard.alive())
        co_return;
    if (imported.outcome != CsvService::ImportResult::Outcome::Imported) {
        // Each way out with a live guard has to clear the flag, or the next import would be
        // ignored.
        setBusy(m_importing, false);
        Toast::instance()->show(importFailureMessage(imported));
        co_return;
    }
    // sift shortens imported.references in place. The list lives in this coroutine's frame, so the
    // reference stays valid while the question is open.
    const std::optional<qsizetype> skipped = co_await m_duplicateQuestion->sift(*appState, imported.references);
    if (!guard.alive())
        co_return;
    if (!skipped) {
        setBusy(m_importing, false);
        Toast::instance()->show(u"Nothing imported"_s);
        co_return;
    }
    // Taken after sift, so it counts only what is stored, and before the list is moved away.
    const qsizetype count = imported.references.size();
    // Stays empty when bulkImport throws, which is how the code below tells failure from success.
    std::optional<UndoToken> stored;
    QString failure = u"Import failed: the references could not be saved"_s;
    try {
        stored = co_await appState->bulkImport(std::move(imported.references));
    } catch (const std::exception &error) {
        // A text from backupFailure is shown instead of the general message; any other error is
        // logged and the general message is kept.
        if (const QString backup = StorageErrorText::backupFailure(error); !backup.isEmpty())
            failure = backup;
        else
            StorageErrorText::log(u"Import failed"_s, error);
    }
    if (!guard.alive())
        co_return;
    setBusy(m_importing, false);
    // The insert runs in one transaction, so a failure leaves the library as it was.
    if (stored) {
        // If 10 references were read and 3 skipped, this says "Imported 7 references" and, on a
        // second line, "Left out: 3 already in your library".
        QString message = u"Imported %1 references"_s.arg(count);
        if (*skipped > 0)
            message += u"\nLeft out: %1 already in your library"_s.arg(*skipped);
        offerUndo(message, appState, *stored);
    } else {
        Toast::instance()->show(failure);
    }
}

QCoro::Task<> SettingsScreenState::_downloadTemplate()
{
    // No AppState is needed here, as the template takes nothing from the library.
    if (m_writingTemplate)
        co_return;
    const FlowGuard guard { this };
    setBusy(m_writingTemplate, true);
    const CsvService::FileResult written = co_await CsvService::instance().downloadTemplate();
    if (!written.ok())
        qCWarning(lcCsv, "Template not written: %s", qUtf8Printable(written.failure));
    if (!guard.alive())
        co_return;
    setBusy(m_writingTemplate, false);
    Toast::instance()->show(written.ok() ? u"Template saved to %1"_s.arg(written.path) : u"Failed"_s);
}

QCoro::Task<> SettingsScreenState::_confirmReset()
{
    // m_resetting is set only after the confirmation, so the open dialog has to be tested as well
    // to stop a second request.
    if (m_resetting || m_resetDialog->pending() || !m_appState)
        co_return;
    AppState *appState = m_appState;
    const FlowGuard guard { this, appState };
    const std::optional<QVariant> answer = co_await m_resetDialog->ask();
    // A closed tab, no answer or a wrong word ends the flow without a message, before anything is
    // deleted.
    if (!guard.alive() || !answer || !isResetConfirmation(answer->toString()))
        co_return;
    setBusy(m_resetting, true);
    // Holds a token only if the reset went through; an exception leaves it empty and the failure
    // text is shown.
    std::optional<UndoToken> reset;
    QString failure = u"Reset failed: the references could not be deleted"_s;
    try {
        reset = co_await appState->resetToDefaults();
    } catch (const std::exception &error) {
        if (const QString backup = StorageErrorText::backupFailure(error); !backup.isEmpty())
            failure = backup;
        else
            StorageErrorText::log(u"Reset failed"_s, error);
    }
    if (!guard.alive())
        co_return;
    setBusy(m_resetting, false);
    if (reset)
        offerUndo(u"All data deleted"_s, appState, *reset);
    else
        Toast::instance()->show(failure);
}
