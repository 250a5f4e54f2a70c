/*
 * Keeps the category list in step with the store and runs the recolour, add and delete flows.
 * Those flows ask a dialog where needed, write through CategoryStore, then run _load() again
 * instead of patching the list in place. _load() rebuilds m_entries, and _applySearch() derives
 * m_shownEntries from it. The page can be destroyed while a flow is suspended, so after a co_await
 * the members are touched only once FlowGuard reports the object alive.
 */
#include "screens/categories/category_screen.h"

#include "library/category_store.h"
#include "library/storage_error_text.h"
#include "models/category_palette.h"
#include "models/log.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"
#include "ui/toast.h"
#include "ui/undo_offer.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QVariantMap makeEntry(const QString &name, const QString &colorHex, int count)
{
    return {
        { u"name"_s, name },
        { u"color_hex"_s, colorHex },
        { u"count"_s, count },
        { u"color"_s, CategoryScreenState::_hexToColor(colorHex) },
        { u"countText"_s, CategoryScreenState::countText(count) },
    };
}

// After an undo, the list follows while the page is still open. (Built outside the coroutines:
// GCC 12 mishandles a lambda made inside one.)
std::function<void()> reloadWhenUndone(CategoryScreenState *screen)
{
    // The undo can be taken after the page has closed; the QPointer is null by then and nothing is
    // reloaded.
    return [screen = QPointer<CategoryScreenState>(screen)] {
        if (screen)
            screen->load();
    };
}

} // namespace

CategoryScreenState::CategoryScreenState(QObject *parent)
    : QObject(parent)
    , m_colorDialog(new DialogRequest(this))
    , m_newCategoryDialog(new DialogRequest(this))
    , m_deleteDialog(new DialogRequest(this))
{
}

void CategoryScreenState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    Q_EMIT appStateChanged();
}

void CategoryScreenState::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    // Also refreshes countLine and emptyText: both read the search text but are announced through
    // entriesChanged, so the text has to be stored before this runs.
    _applySearch();
}

QString CategoryScreenState::countLine() const
{
    if (m_searchText.isEmpty())
        return u"%1 categories — alphabetical"_s.arg(m_entries.size());
    return u"%1 of %2 matching"_s.arg(m_shownEntries.size()).arg(m_entries.size());
}

QString CategoryScreenState::emptyText() const
{
    if (m_searchText.isEmpty())
        return u"No categories yet"_s;
    return u"No categories match \"%1\""_s.arg(m_searchText);
}

QString CategoryScreenState::deleteQuestion() const
{
    const int count = m_dialogEntry.value(u"count"_s).toInt();
    // Both values go into one arg() call, so a category name that itself contains "%2" stays as it
    // is. With chained calls the count would be put inside the name too.
    return u"\"%1\" is used by %2.\n\nThose references will be moved to \"General\"."_s.arg(
        m_dialogEntry.value(u"name"_s).toString(), countText(count));
}

QString CategoryScreenState::countText(int count)
{
    return count == 1 ? u"1 reference"_s : u"%1 references"_s.arg(count);
}

QColor CategoryScreenState::_hexToColor(const QString &text)
{
    // Colours on this screen are always opaque: a stored alpha is dropped.
    return QColor::fromRgb(CategoryPalette::colorOf(text).rgb());
}

QString CategoryScreenState::_colorToHex(const QColor &color)
{
    return CategoryPalette::toText(color);
}

// Flag and error change together under one signal. Leaving out the error clears the previous one,
// so a retry removes the old message as it starts. m_loading begins as true with no error, so the
// very first load emits nothing here.
void CategoryScreenState::setLoading(bool loading, const QString &error)
{
    if (m_loading == loading && m_loadError == error)
        return;
    m_loading = loading;
    m_loadError = error;
    Q_EMIT loadingChanged();
}

// Has to run before the dialog is asked for, so that dialogEntry and deleteQuestion already
// describe this entry when it opens.
void CategoryScreenState::setDialogEntry(const QVariantMap &entry)
{
    m_dialogEntry = entry;
    Q_EMIT dialogEntryChanged();
}

void CategoryScreenState::load()
{
    // A failure is shown on the page itself (loadError), with a way to try again.
    startFlow(lcDb(), "Loading categories", _load());
}

QCoro::Task<> CategoryScreenState::_load()
{
    const FlowGuard guard { this };
    // If load 1 is still waiting when an undo starts load 2, the counter is 2 and load 1 finds its
    // own 1 outdated: it drops its result and leaves the loading flag to load 2.
    const int generation = ++m_loadGeneration;
    setLoading(true);
    try {
        // Both queries are under way before either is awaited.
        QCoro::Task<QList<QVariantMap>> rowsTask = CategoryStore::getCategories();
        QCoro::Task<CategoryCounts> countsTask = CategoryStore::getCategoryCounts();
        const QList<QVariantMap> rows = co_await std::move(rowsTask);
        const CategoryCounts counts = co_await std::move(countsTask);

        QSet<QString> known;
        for (const QVariantMap &row : rows)
            known.insert(row.value(u"name"_s).toString());
        // Names used by references but without a row of their own get one, largest count first.
        QStringList missing;
        // Categories without references are absent here and get 0 from the lookups below.
        QHash<QString, int> countOf;
        for (const auto &[name, count] : counts) {
            countOf.insert(name, count);
            if (!known.contains(name) && !missing.contains(name))
                missing.append(name);
        }
        // If an insert fails, the handler below ends the load before m_entries is replaced.
        for (const QString &name : missing)
            co_await CategoryStore::addCategory(name, CategoryPalette::defaultColorText());

        QVariantList entries;
        entries.reserve(rows.size() + missing.size());
        for (const QVariantMap &row : rows) {
            const QString name = row.value(u"name"_s).toString();
            QString colorHex = row.value(u"color_hex"_s).toString();
            if (colorHex.isEmpty())
                colorHex = CategoryPalette::defaultColorText();
            entries.append(makeEntry(name, colorHex, countOf.value(name, 0)));
        }
        // The rows were read before these inserts, so the new categories are appended by hand
        // rather than through a second query.
        for (const QString &name : std::as_const(missing))
            entries.append(makeEntry(name, CategoryPalette::defaultColorText(), countOf.value(name, 0)));
        // Plain code-unit order: every capital letter sorts before every small one.
        std::stable_sort(entries.begin(), entries.end(), [](const QVariant &a, const QVariant &b) {
            return a.toMap().value(u"name"_s).toString() < b.toMap().value(u"name"_s).toString();
        });

        // The alive check comes first because m_loadGeneration is a member and must not be read
        // once the object is gone.
        if (!guard.alive() || generation != m_loadGeneration)
            co_return;
        m_entries = std::move(entries);
        setLoading(false);
        _applySearch();
    } catch (const std::exception &error) {
        const QString message = StorageErrorText::report(u"Could not load categories"_s, error);
        if (!guard.alive() || generation != m_loadGeneration)
            co_return;
        // m_entries is left alone, so the list of the last successful load survives a failed
        // reload.
        setLoading(false, message);
    }
}

void CategoryScreenState::_applySearch()
{
    // Matches anywhere in the name, ignoring case and outer spaces: " New " becomes "new" and
    // finds both "News" and "Renewal". The shown list keeps the sorted order of m_entries.
    const QString query = m_searchText.trimmed().toLower();
    if (query.isEmpty()) {
        m_shownEntries = m_entries;
    } else {
        m_shownEntries.clear();
        for (const QVariant &entry : std::as_const(m_entries)) {
            if (entry.toMap().value(u"name"_s).toString().toLower().contains(query))
                m_shownEntries.append(entry);
        }
    }
    Q_EMIT entriesChanged();
}

void CategoryScreenState::pickColor(const QVariantMap &entry)
{
    startFlow(lcUi(), "Category colour", _pickColor(entry));
}

void CategoryScreenState::addCategory()
{
    startFlow(lcUi(), "New category", _addCategory());
}

void CategoryScreenState::deleteCategory(const QVariantMap &entry)
{
    startFlow(lcUi(), "Category deletion", _deleteCategory(entry));
}

// The entry is taken by value: a reference parameter of a coroutine could dangle once the caller
// returns at the first suspension.
QCoro::Task<> CategoryScreenState::_pickColor(QVariantMap entry)
{
    // One dialog at a time: a second tap while it is open would only queue another.
    if (m_colorDialog->pending())
        co_return;
    const FlowGuard guard { this };
    const QString name = entry.value(u"name"_s).toString();
    setDialogEntry(entry);
    const std::optional<QVariant> answer = co_await m_colorDialog->ask();
    // No answer means the dialog was left without a choice, and the stored colour stays.
    if (!guard.alive() || !answer)
        co_return;
    const QString colorHex = _colorToHex(answer->value<QColor>());
    try {
        co_await CategoryStore::updateCategoryColor(name, colorHex);
    } catch (const std::exception &error) {
        const QString message = StorageErrorText::report(u"Could not change the colour of \"%1\""_s.arg(name), error);
        if (guard.alive())
            Toast::instance()->show(message);
        co_return;
    }
    if (guard.alive())
        co_await _reloadThenConfirm(u"Colour updated for \"%1\""_s.arg(name), 2000);
}

QCoro::Task<> CategoryScreenState::_addCategory()
{
    if (m_newCategoryDialog->pending())
        co_return;
    const FlowGuard guard { this };
    const std::optional<QVariant> answer = co_await m_newCategoryDialog->ask();
    if (!guard.alive() || !answer)
        co_return;
    const QVariantMap values = answer->toMap();
    // The name is stored trimmed; one made only of spaces counts as empty and ends the flow
    // without a message.
    const QString name = values.value(u"name"_s).toString().trimmed();
    if (name.isEmpty())
        co_return;
    const QString colorHex = _colorToHex(values.value(u"color"_s).value<QColor>());
    try {
        // An existing name keeps its row and colour (the insert ignores it).
        co_await CategoryStore::addCategory(name, colorHex);
    } catch (const std::exception &error) {
        const QString message = StorageErrorText::report(u"Could not add category \"%1\""_s.arg(name), error);
        if (guard.alive())
            Toast::instance()->show(message);
        co_return;
    }
    if (guard.alive())
        co_await _load();
}

// An unused category is deleted at once, while one with references first asks and then has them
// moved. Both ways yield a token for the undo and end in the same reload and message.
QCoro::Task<> CategoryScreenState::_deleteCategory(QVariantMap entry)
{
    if (m_deleteDialog->pending())
        co_return;
    const FlowGuard guard { this };
    const QString name = entry.value(u"name"_s).toString();
    const int count = entry.value(u"count"_s).toInt();
    UndoToken token = 0;
    try {
        if (count < 1) {
            token = co_await CategoryStore::deleteCategory(name);
        } else {
            setDialogEntry(entry);
            const std::optional<QVariant> answer = co_await m_deleteDialog->ask();
            // Anything but an explicit true leaves the category and its references untouched.
            if (!guard.alive() || !answer || !answer->toBool())
                co_return;
            token = co_await CategoryStore::deleteCategoryAndReassign(name);
            // Emitted only after the store has finished, so a failed delete does not make the home
            // screen reload its library.
            if (guard.alive())
                Q_EMIT referencesMoved();
        }
    } catch (const std::exception &error) {
        // A backup failure has its own text; an empty one means the error was something else, and
        // the general message is used.
        QString message = StorageErrorText::backupFailure(error);
        if (message.isEmpty())
            message = StorageErrorText::report(u"Could not delete category \"%1\""_s.arg(name), error);
        if (guard.alive())
            Toast::instance()->show(message);
        co_return;
    }
    if (guard.alive())
        co_await _reloadThenConfirm(u"\"%1\" deleted"_s.arg(name), Toast::defaultDuration, token);
}

QCoro::Task<> CategoryScreenState::_reloadThenConfirm(QString message, int durationMs, UndoToken undo)
{
    const FlowGuard guard { this };
    // _load() handles storage errors itself, so a failed reload does not keep the undo from being
    // offered.
    co_await _load();
    // The message confirms what the list now shows; a screen that went away shows nothing.
    if (!guard.alive())
        co_return;
    // Token 0 means there is nothing to take back, as after a colour change, which shows its
    // message for 2000 ms. The duration applies only on this path.
    if (undo == 0 || !m_appState) {
        Toast::instance()->show(message, durationMs);
        co_return;
    }
    // The undo goes through the library, which reads the references and colours back; the list
    // here follows while the page is still open.
    offerUndo(message, m_appState, undo, reloadWhenUndone(this));
}
