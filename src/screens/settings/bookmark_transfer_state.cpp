/*
 * Runs the bookmark import and export as coroutines, with m_importing and m_exporting keeping each
 * from starting twice. The import fetches the category names, lets BookmarkService read the file,
 * and passes the references through DuplicateImportQuestion::sift, which may shorten the list. It
 * then drops new categories left without a bookmark and stores the rest in one AppState call,
 * whose token feeds the undo offer. The export gathers the category order and the references and
 * hands both to BookmarkService. Once a flag is set, a path that ends with a live guard has to
 * clear it, or later starts would be ignored.
 */
#include "screens/settings/bookmark_transfer_state.h"

#include "bookmarks/bookmark_service.h"
#include "library/storage_error_text.h"
#include "models/log.h"
#include "screens/settings/settings_screen.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"
#include "ui/toast.h"
#include "ui/undo_offer.h"

#include <QSet>

using namespace Qt::StringLiterals;

BookmarkTransferState::BookmarkTransferState(QObject *parent)
    : QObject(parent)
    , m_duplicateQuestion(new DuplicateImportQuestion(this))
{
}

void BookmarkTransferState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    Q_EMIT appStateChanged();
}

void BookmarkTransferState::setBusy(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT busyChanged();
}

void BookmarkTransferState::importBookmarks()
{
    startFlow(lcCsv(), "Bookmark import", _importBookmarks());
}

void BookmarkTransferState::importBookmarkFile(const QString &path)
{
    startFlow(lcCsv(), "Bookmark import", _importBookmarks(path));
}

void BookmarkTransferState::exportBookmarks()
{
    startFlow(lcCsv(), "Bookmark export", _exportBookmarks());
}

// For example, 12 imported, 3 duplicates and 1 other link give "Imported 12 bookmarks" and, below
// it, "Left out: 3 already in your library, 1 not a web link". With both counts at zero there is
// no second line.
QString BookmarkTransferState::importSummary(qsizetype imported, qsizetype duplicates, qsizetype notWebLinks)
{
    QString summary = u"Imported %1 bookmarks"_s.arg(imported);
    QStringList reasons;
    if (duplicates > 0)
        reasons.append(u"%1 already in your library"_s.arg(duplicates));
    if (notWebLinks > 0)
        reasons.append(notWebLinks == 1 ? u"1 not a web link"_s : u"%1 not web links"_s.arg(notWebLinks));
    if (!reasons.isEmpty())
        summary += u"\nLeft out: "_s + reasons.join(u", "_s);
    return summary;
}

QCoro::Task<> BookmarkTransferState::_importBookmarks(std::optional<QString> path)
{
    if (m_importing || !m_appState)
        co_return;
    AppState *appState = m_appState;
    // The guard watches appState as well, because the flow goes on using this raw pointer after
    // its waits.
    const FlowGuard guard { this, appState };
    setBusy(m_importing, true);
    QStringList categories;
    try {
        categories = co_await appState->getCategories();
    } catch (const std::exception &error) {
        // Not fatal: the import goes on with an empty category list.
        StorageErrorText::log(u"Bookmark import: categories not read"_s, error);
    }
    if (!guard.alive())
        co_return;
    BookmarkService::ImportResult imported;
    if (path)
        imported = co_await BookmarkService::instance().importFile(*path, categories, appState->nextSerialNumber());
    else
        imported = co_await BookmarkService::instance().importFromFile(categories, appState->nextSerialNumber());
    if (!guard.alive())
        co_return;
    if (imported.outcome != BookmarkService::ImportResult::Outcome::Imported) {
        if (!imported.reason.isEmpty())
            qCWarning(lcCsv, "Bookmark import failed: %s", qUtf8Printable(imported.reason));
        setBusy(m_importing, false);
        Toast::instance()->show(imported.outcome == BookmarkService::ImportResult::Outcome::Cancelled
                ? u"Import cancelled or failed"_s
                : u"Import failed: the file could not be read"_s);
        co_return;
    }
    // Only the references are moved out; newCategories and notWebLinks are still read from
    // imported below.
    QList<Reference> references = std::move(imported.read.references);
    const std::optional<qsizetype> skipped = co_await m_duplicateQuestion->sift(*appState, references);
    if (!guard.alive())
        co_return;
    // No value means the import was called off. A value of 0 means nothing was left out, and the
    // import goes on.
    if (!skipped) {
        setBusy(m_importing, false);
        Toast::instance()->show(u"Nothing imported"_s);
        co_return;
    }
    // Only the folders that still have a bookmark become categories.
    QSet<QString> used;
    for (const Reference &reference : std::as_const(references))
        used.insert(reference.category());
    QStringList newCategories;
    // Walks the file's list and not the set, so the categories keep their order. If the file
    // brings News and Work and each Work link was skipped, only News is created.
    for (const QString &name : std::as_const(imported.read.newCategories)) {
        if (used.contains(name))
            newCategories.append(name);
    }
    // Counted before the move below, which gives the list away.
    const qsizetype count = references.size();
    std::optional<UndoToken> stored;
    QString failure = u"Import failed: the references could not be saved"_s;
    try {
        stored = co_await appState->bulkImportWithCategories(std::move(references), std::move(newCategories));
    } catch (const std::exception &error) {
        // A text from backupFailure replaces the general message; otherwise the error goes to the
        // log and the general message stays.
        if (const QString backup = StorageErrorText::backupFailure(error); !backup.isEmpty())
            failure = backup;
        else
            StorageErrorText::log(u"Bookmark import failed"_s, error);
    }
    if (!guard.alive())
        co_return;
    setBusy(m_importing, false);
    // One transaction: a failure leaves the library as it was.
    if (stored)
        offerUndo(importSummary(count, *skipped, imported.read.notWebLinks), appState, *stored);
    else
        Toast::instance()->show(failure);
}

QCoro::Task<> BookmarkTransferState::_exportBookmarks()
{
    if (m_exporting || !m_appState)
        co_return;
    // Watching this object is enough, as m_appState is not used after the first wait.
    const FlowGuard guard { this };
    setBusy(m_exporting, true);
    // Folders in the category bar's order.
    QStringList categoryOrder;
    for (const auto &[name, count] : m_appState->getCategoryCounts())
        categoryOrder.append(name);
    QList<Reference> references = co_await m_appState->wholeReferences();
    if (!guard.alive())
        co_return;
    const BookmarkService::FileResult exported
        = co_await BookmarkService::instance().exportAndReveal(std::move(references), categoryOrder);
    // Logged before the guard is asked, so a failure is recorded even if the tab has gone.
    if (!exported.ok())
        qCWarning(lcCsv, "Bookmark export: %s", qUtf8Printable(exported.failure));
    if (!guard.alive())
        co_return;
    setBusy(m_exporting, false);
    // A failure that still carries a path means the file was written but could not be shown, so
    // the message tells where it is.
    if (exported.ok())
        Toast::instance()->show(u"Exported successfully"_s);
    else if (!exported.path.isEmpty())
        SettingsScreenState::showWrittenNotShown(exported.path);
    else
        Toast::instance()->show(u"Export failed"_s);
}
