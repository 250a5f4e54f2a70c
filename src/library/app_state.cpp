#include "library/app_state.h"

#include "library/library_index.h"
#include "models/category_palette.h"

#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <utility>

AppState::AppState(QObject *parent)
    : QObject(parent)
    , m_database(DatabaseService::instance())
    , m_filtered(new ReferenceListModel(this))
    , m_favourites(new ReferenceListModel(this))
    , m_index(std::make_unique<LibraryIndex>())
{
}

AppState::~AppState() = default;

void AppState::notify()
{
    m_favourites->replace(m_allReferences, m_index->favouritesAmong(m_filtered->rows()));
    Q_EMIT changed();
    // The models show the new load by now, so the replaced library is left holding the previous
    // load's records: freeing a hundred thousand of them takes tens of milliseconds, which the
    // window need not wait for.
    if (!m_replacedLibrary.isEmpty()) {
        QThreadPool::globalInstance()->start(
            [library = std::exchange(m_replacedLibrary, {})]() mutable { library = QList<Reference>(); });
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

void AppState::toggleDarkMode()
{
    m_isDarkMode = !m_isDarkMode;
    Q_EMIT changed();
}

QCoro::Task<> AppState::addReference(Reference reference)
{
    co_await m_database.insertReference(std::move(reference));
    co_await _loadAll();
    notify();
}

QCoro::Task<> AppState::updateReference(Reference reference)
{
    co_await m_database.updateReference(std::move(reference));
    co_await _loadAll();
    notify();
}

QCoro::Task<> AppState::deleteReference(QString id)
{
    co_await m_database.deleteReference(std::move(id));
    co_await _loadAll();
    notify();
}

QCoro::Task<> AppState::toggleFavourite(Reference reference)
{
    co_await m_database.toggleFavourite(reference.id(), !reference.isFavourite());
    co_await _loadAll();
    notify();
}

QCoro::Task<> AppState::bulkImport(QList<Reference> references)
{
    co_await m_database.bulkInsert(std::move(references));
    co_await _loadAll();
    notify();
}

QCoro::Task<> AppState::resetToDefaults()
{
    co_await m_database.deleteAll();
    co_await _loadAll();
    notify();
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

QCoro::Task<CategoryCounts> AppState::getCategoryCounts()
{
    co_return co_await m_database.getCategoryCounts();
}

QColor AppState::colorForCategory(const QString &name) const
{
    if (auto found = m_categoryColors.constFind(name); found != m_categoryColors.cend())
        return *found;
    return CategoryPalette::builtInColor(name).value_or(CategoryPalette::defaultColor());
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
    ReferenceLoad load = co_await m_database.loadReferences();
    m_replacedLibrary = std::exchange(m_allReferences, std::move(load.references));
    m_unreadableCount = load.unreadable;
    m_totalCount = static_cast<int>(m_allReferences.size());
    m_index->rebuild(m_allReferences);
    const LibraryIndex::Statistics &statistics = m_index->statistics();
    m_favCount = statistics.favourites;
    m_ytCount = statistics.youTube;
    m_catCount = statistics.categories;
    _applyFilters();
}

void AppState::_applyFilters()
{
    m_filtered->replace(
        m_allReferences, m_index->apply({ m_selectedCategory, m_favouritesOnly, m_searchQuery, m_sortBy }));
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
