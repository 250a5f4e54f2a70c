#include "library/app_state.h"

#include "library/index_build.h"
#include "library/library_index.h"
#include "models/category_palette.h"
#include "models/url_normaliser.h"
#include "platform/memory_tuning.h"
#include "storage/backup_service.h"

#include <QCoro/QCoroFuture>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>

AppState::AppState(QObject *parent)
    : QObject(parent)
    , m_database(DatabaseService::instance())
    , m_filtered(new ReferenceListModel(m_allReferences, this))
    , m_favourites(new ReferenceListModel(m_allReferences, this))
    , m_index(std::make_shared<LibraryIndex>())
    , m_linkHealth(new LinkHealth(this))
{
}

AppState::~AppState() = default;

void AppState::notify()
{
    _prepareOrders();
    Q_EMIT changed();
    if (std::exchange(m_libraryTouched, false))
        Q_EMIT libraryChanged();
    // The models show the new load by now, so the replaced library and index are left holding the
    // previous load's records: freeing a hundred thousand of them takes tens of milliseconds, which
    // the window need not wait for. Then the memory the load freed on every thread goes back.
    if (m_replacedIndex) {
        QThreadPool::globalInstance()->start(
            [library = std::exchange(m_replacedLibrary, {}), index = std::exchange(m_replacedIndex, {})]() mutable {
                library = QList<Reference>();
                index.reset();
                Platform::returnFreedMemory();
            });
    }
}

void AppState::setSearch(const QString &text)
{
    m_searchQuery = text;
    _applyFilters();
    notify();
}

void AppState::setCategory(const QString &name)
{
    m_selectedCategory = name;
    _applyFilters();
    notify();
}

void AppState::setSortBy(const QString &key)
{
    m_sortBy = key;
    _applyFilters();
    notify();
}

void AppState::setFavouritesOnly(bool value)
{
    m_favouritesOnly = value;
    _applyFilters();
    notify();
}

void AppState::setTagFilter(const QString &tag)
{
    m_tagFilter = tag.trimmed();
    _applyFilters();
    notify();
}

void AppState::toggleDarkMode()
{
    m_isDarkMode = !m_isDarkMode;
    Q_EMIT changed();
}

QCoro::Task<> AppState::addReference(Reference reference)
{
    // The row is read back for the serial number the database gave it.
    const QString id = reference.id();
    co_await m_database.insertReference(std::move(reference));
    co_await _afterWrite(id, false);
    notify();
}

QCoro::Task<> AppState::updateReference(Reference reference)
{
    const QString id = reference.id();
    co_await m_database.updateReference(std::move(reference));
    co_await _afterWrite(id, false);
    notify();
}

QCoro::Task<UndoToken> AppState::deleteReference(QString id)
{
    const UndoToken token = co_await m_database.deleteReference(id);
    co_await _afterWrite(id, true);
    notify();
    co_return token;
}

QCoro::Task<> AppState::toggleFavourite(Reference reference)
{
    // Read back for the time of the change, which the database service stamps.
    co_await m_database.toggleFavourite(reference.id(), !reference.isFavourite());
    co_await _afterWrite(reference.id(), false);
    notify();
}

QCoro::Task<QList<Reference>> AppState::wholeReferences() const
{
    QList<Reference> references = m_allReferences;
    // Read without detaching: the list is copied only where a record is replaced.
    for (qsizetype row = 0; row < references.size(); ++row) {
        if (!std::as_const(references)[row].isAbridged())
            continue;
        // Gone or unreadable since the last load: what memory holds is the best there is.
        const ReferenceLoad whole = co_await m_database.loadWholeReference(std::as_const(references)[row].id());
        if (!whole.references.isEmpty())
            references[row] = whole.references.constFirst();
    }
    co_return references;
}

QCoro::Task<UndoToken> AppState::bulkImport(QList<Reference> references)
{
    co_await BackupService::instance().backUp();
    const UndoToken token = co_await m_database.bulkInsert(std::move(references));
    co_await _loadAll();
    notify();
    co_return token;
}

QCoro::Task<UndoToken> AppState::bulkImportWithCategories(QList<Reference> references, QStringList categories)
{
    co_await BackupService::instance().backUp();
    const UndoToken token = co_await m_database.bulkInsertWithCategories(std::move(references), std::move(categories));
    co_await _loadAll();
    co_await _loadCategoryColors();
    notify();
    co_return token;
}

QCoro::Task<UndoToken> AppState::resetToDefaults()
{
    co_await BackupService::instance().backUp();
    const UndoToken token = co_await m_database.deleteAll();
    co_await _loadAll();
    notify();
    co_return token;
}

QCoro::Task<> AppState::restoreBackup(QString path)
{
    co_await BackupService::instance().backUp();
    co_await BackupService::instance().restore(path);
    co_await reloadLibrary();
}

QCoro::Task<> AppState::undo(UndoToken token)
{
    const UndoOutcome outcome = co_await m_database.undo(token);
    // One reference back is patched in; more rows are read afresh.
    if (outcome.many)
        co_await _loadAll();
    else if (!outcome.referenceId.isEmpty())
        co_await _afterWrite(outcome.referenceId, false);
    // A category delete brings a category and its colour back.
    co_await _loadCategoryColors();
    notify();
}

QCoro::Task<> AppState::dropUndo(UndoToken token)
{
    co_await m_database.dropUndo(token);
}

QList<Reference> AppState::getFavourites() const
{
    QList<Reference> favourites;
    for (int row : m_index->favouritesAmong(m_filtered->rows()))
        favourites.append(m_allReferences.at(row));
    return favourites;
}

QCoro::Task<QStringList> AppState::getCategories()
{
    // Touches nothing of this object after the first wait: a screen may ask and go away, and
    // this state with it in tests.
    DatabaseService &database = m_database;
    const QList<QVariantMap> rows = co_await database.getCategories();
    const QStringList used = co_await database.getCategoryNames();
    QSet<QString> names(used.cbegin(), used.cend());
    for (const QVariantMap &row : rows)
        names.insert(row.value(QStringLiteral("name")).toString());
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    co_return sorted;
}

QList<LibraryIndex::TagSuggestion> AppState::suggestTags(
    const QString &typed, const QStringList &present, qsizetype limit) const
{
    return m_index->suggestTags(typed, present, limit);
}

QColor AppState::colorForCategory(const QString &name) const
{
    if (auto found = m_categoryColors.constFind(name); found != m_categoryColors.cend())
        return *found;
    return CategoryPalette::builtInColor(name).value_or(CategoryPalette::defaultColor());
}

std::optional<Reference> AppState::referenceWithUrl(const QString &url, const QString &exceptId)
{
    std::optional<Reference> earliest;
    for (const Reference &reference : m_index->withSameUrl(url)) {
        if (reference.id() != exceptId && (!earliest || reference.sl() < earliest->sl()))
            earliest = reference;
    }
    return earliest;
}

QList<qsizetype> AppState::duplicatesAmong(const QList<Reference> &references)
{
    QList<qsizetype> duplicates;
    QSet<QString> seen;
    seen.reserve(references.size());
    for (qsizetype i = 0; i < references.size(); ++i) {
        const QString key = UrlNormaliser::normalise(references.at(i).url());
        if (key.isEmpty())
            continue; // no link to be the same as another's
        const qsizetype before = seen.size();
        seen.insert(key);
        if (seen.size() == before || m_index->hasNormalisedUrl(key))
            duplicates.append(i);
    }
    return duplicates;
}

qint64 AppState::nextSerialNumber() const
{
    // The library is in serial-number order.
    return m_allReferences.isEmpty() ? 1 : std::max<qint64>(m_allReferences.constLast().sl(), 0) + 1;
}

QString AppState::loadWarning() const
{
    if (m_unreadableCount == 0)
        return {};
    return QStringLiteral("%1 references could not be read").arg(m_unreadableCount);
}

QCoro::Task<> AppState::init()
{
    m_isLoading = true;
    Q_EMIT changed();
    co_await _loadAll();
    co_await _loadCategoryColors();
    m_isLoading = false;
    notify();
}

QCoro::Task<> AppState::refreshCategoryColors()
{
    co_await _loadCategoryColors();
    Q_EMIT changed();
}

QCoro::Task<> AppState::reloadLibrary()
{
    co_await _loadAll();
    co_await _loadCategoryColors();
    // A filter on a category that is gone (deleted, its references moved) would show an empty
    // list with no chip selected: fall back to every category.
    const auto filedUnderSelected = [this](const Reference &r) { return r.category() == m_selectedCategory; };
    if (m_selectedCategory != u"All" && !m_categoryColors.contains(m_selectedCategory)
        && std::none_of(m_allReferences.cbegin(), m_allReferences.cend(), filedUnderSelected)) {
        m_selectedCategory = QStringLiteral("All");
        _applyFilters();
    }
    notify();
}

QCoro::Task<> AppState::_loadAll()
{
    const quint64 writesBefore = m_writesTakenIn;
    // The pool builds the new index, with the order the filters in force ask for, while this
    // thread goes on drawing with the current one. (Rebuilt here, an import into a library of
    // 100,000 held the window for over half a second.) From nothing, on the first load, it is
    // built while the rows are read; else from a copy of the current index, whose rows carried
    // over are reused, once they are in.
    // (No temporary made by a condition inside the co_await: GCC 12 destroys it wrongly.)
    std::optional<IndexBuildAsRead> asRead;
    ReferenceRowSink rowsAsRead;
    if (m_allReferences.isEmpty() && IndexBuildAsRead::suits()) {
        asRead.emplace();
        rowsAsRead = asRead->sink();
    }
    ReferenceLoad load = co_await m_database.loadReferences(std::move(rowsAsRead));
    std::shared_ptr<LibraryIndex> built;
    if (asRead) {
        built = co_await asRead->finish(_filter(), load.readPositions);
    } else {
        auto next
            = m_allReferences.isEmpty() ? std::make_shared<LibraryIndex>() : std::make_shared<LibraryIndex>(*m_index);
        built = co_await buildIndex(std::move(next), load.references, load.categoryMissing, _filter());
    }
    m_replacedIndex = std::exchange(m_index, std::move(built));
    m_replacedLibrary = std::exchange(m_allReferences, std::move(load.references));
    m_unreadableCount = load.unreadable;
    m_libraryStale = false;
    m_libraryTouched = true;
    _updateStatistics();
    _applyFilters(&m_replacedLibrary);
    // A write taken in while the index was away went into the index this one replaced.
    if (m_writesTakenIn != writesBefore)
        co_await _loadAll();
}

QCoro::Task<> AppState::_afterWrite(QString id, bool gone)
{
    ++m_writesTakenIn;
    ReferenceLoad row;
    if (!gone) {
        try {
            row = co_await m_database.loadReference(id);
        } catch (...) {
            // The state stays as it was, without the row written: the next change reads everything.
            m_libraryStale = true;
            throw;
        }
    }
    if (m_libraryStale || !_patch(id, row))
        co_await _loadAll();
}

bool AppState::_patch(const QString &id, const ReferenceLoad &row)
{
    if (row.unreadable > 0)
        return false; // a full read counts it and leaves it out
    qsizetype position = m_index->positionOf(id);
    ReferenceListModel::Change change;
    Reference removed;
    if (row.references.isEmpty()) {
        if (position < 0)
            return true; // nothing shown is gone
        removed = m_allReferences.at(position);
        m_index->remove(position);
        m_allReferences.remove(position);
        change = { ReferenceListModel::Change::Removed, static_cast<int>(position) };
    } else {
        const Reference &reference = row.references.first();
        const bool categoryMissing = !row.categoryMissing.isEmpty();
        // The library is in serial-number order: a reference keeps its place while its number
        // stays, and a new one goes last while its number is the largest (as a new one's is).
        // Anything else is left to a full read.
        if (position >= 0) {
            if (m_allReferences.at(position).sl() != reference.sl())
                return false;
            m_index->replace(position, reference, categoryMissing);
            m_allReferences[position] = reference;
            change = { ReferenceListModel::Change::Replaced, static_cast<int>(position) };
        } else {
            if (!m_allReferences.isEmpty() && m_allReferences.last().sl() >= reference.sl())
                return false;
            position = m_allReferences.size();
            m_index->insert(position, reference, categoryMissing);
            m_allReferences.append(reference);
            change = { ReferenceListModel::Change::Inserted, static_cast<int>(position) };
        }
    }
    m_libraryTouched = true;
    _updateStatistics();
    const QList<int> rows = m_index->apply(_filter());
    m_filtered->patch(change, rows, removed);
    m_favourites->patch(change, m_index->favouritesAmong(rows), removed);
    return true;
}

void AppState::_updateStatistics()
{
    m_totalCount = static_cast<int>(m_allReferences.size());
    const LibraryIndex::Statistics &statistics = m_index->statistics();
    m_favCount = statistics.favourites;
    m_ytCount = statistics.youTube;
    m_catCount = statistics.categories;
    // Unchanged counts stay the same shared list, so a reader can tell that in no time.
    if (CategoryCounts counts = m_index->categoryCounts(); counts != m_categoryCounts)
        m_categoryCounts = std::move(counts);
}

LibraryIndex::Filter AppState::_filter() const
{
    return { m_selectedCategory, m_favouritesOnly, m_searchQuery, m_sortBy, m_tagFilter };
}

void AppState::_applyFilters(const QList<Reference> *previousLibrary)
{
    const QList<int> rows = m_index->apply(_filter());
    m_filtered->replace(rows, previousLibrary);
    m_favourites->replace(m_index->favouritesAmong(rows), previousLibrary);
}

void AppState::_prepareOrders()
{
    std::optional<LibraryIndex::OrdersToMake> toMake = m_index->ordersToMake();
    if (!toMake || (m_ordersMadeFor.lock() == m_index && m_ordersMadeAt == toMake->generation))
        return;
    m_ordersMadeFor = m_index;
    m_ordersMadeAt = toMake->generation;
    // Taken in on this thread; not at all once this object is gone.
    QtConcurrent::run(std::move(toMake->make))
        .then(this, [this, index = m_ordersMadeFor, generation = toMake->generation](LibraryIndex::MadeOrders made) {
            if (const std::shared_ptr<LibraryIndex> held = index.lock(); held && held == m_index)
                held->takeOrders(generation, std::move(made));
        });
}

QCoro::Task<> AppState::_loadCategoryColors()
{
    const QList<QVariantMap> rows = co_await m_database.getCategories();
    QHash<QString, QColor> colors;
    for (const QVariantMap &row : rows)
        colors.insert(row.value(QStringLiteral("name")).toString(),
            CategoryPalette::colorOf(row.value(QStringLiteral("color_hex")).toString()));
    m_categoryColors = std::move(colors);
}
