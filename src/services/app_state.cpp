/*
 * Keeps the library and the view settings (search, category, sort order, favourites only) in
 * memory for the user interface. Changes to the library go to the database first; _loadAll then
 * reads every row back, recounts, rebuilds the index and filters again. Changes to a setting skip
 * the database and only rerun the filter on the existing index. Both paths end in notify, which
 * refills the favourites model from the filtered references and emits changed.
 */
#include "services/app_state.h"

#include "services/library_index.h"

#include <QSet>

namespace {

const QHash<QString, QColor> &builtInCategoryColors()
{
    static const QHash<QString, QColor> colors{
        {QStringLiteral("AI"), QColor(0xFF6C63FF)},         {QStringLiteral("App Building"), QColor(0xFF2DD4A0)},
        {QStringLiteral("Politics"), QColor(0xFFF87171)},   {QStringLiteral("History"), QColor(0xFFFBBF24)},
        {QStringLiteral("Technology"), QColor(0xFF60A5FA)}, {QStringLiteral("News"), QColor(0xFFF472B6)},
        {QStringLiteral("Religion"), QColor(0xFFA78BFA)},   {QStringLiteral("Music"), QColor(0xFFF9A8D4)},
        {QStringLiteral("Books"), QColor(0xFF86EFAC)},      {QStringLiteral("Language"), QColor(0xFF67E8F9)},
        {QStringLiteral("Motivation"), QColor(0xFFFCD34D)}, {QStringLiteral("Personal"), QColor(0xFFC084FC)},
        {QStringLiteral("Location"), QColor(0xFF34D399)},
    };
    return colors;
}

} // namespace

AppState::AppState(QObject *parent)
    : QObject(parent)
    , m_database(DatabaseService::instance())
    , m_filtered(new ReferenceListModel(this))
    , m_favourites(new ReferenceListModel(this))
    , m_index(std::make_unique<LibraryIndex>())
{
}

// Defined here, where LibraryIndex is a complete type, because unique_ptr needs that to delete it.
// The two models are children of this object and go with it.
AppState::~AppState() = default;

void AppState::notify()
{
    // Reads filtered(), so _applyFilters must have run before. The model is refilled ahead of the
    // signal so that slots find both lists in step.
    m_favourites->replace(getFavourites());
    Q_EMIT changed();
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
    // No list depends on the theme, so the favourites are not rebuilt.
    Q_EMIT changed();
}

QCoro::Task<> AppState::addReference(Reference reference)
{
    // An exception from the database leaves the coroutine here, before the reload, so the lists in
    // memory stay as they were.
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
    // The flag of the passed copy decides, not the stored one: a reference that says true is
    // written as false.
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
    for (const Reference &reference : filtered()) {
        if (reference.isFavourite())
            favourites.append(reference);
    }
    return favourites;
}

QCoro::Task<QStringList> AppState::getCategories()
{
    const QList<QVariantMap> rows = co_await m_database.getCategories();
    const QStringList used = co_await m_database.getCategoryNames();
    // The union of names used by references and names in the category table; the set drops those
    // found in both.
    QSet<QString> names(used.cbegin(), used.cend());
    for (const QVariantMap &row : rows)
        names.insert(row.value(QStringLiteral("name")).toString());
    QStringList sorted(names.cbegin(), names.cend());
    // Compares code units, so upper case sorts before lower case: "Zoo" comes before "art".
    std::sort(sorted.begin(), sorted.end());
    co_return sorted;
}

QCoro::Task<CategoryCounts> AppState::getCategoryCounts()
{
    co_return co_await m_database.getCategoryCounts();
}

QColor AppState::colorForCategory(const QString &name) const
{
    // Colours loaded from the database win over the built-in ones; a name in neither table gets
    // the default.
    if (auto found = m_categoryColors.constFind(name); found != m_categoryColors.cend())
        return *found;
    const auto &builtIn = builtInCategoryColors();
    if (auto found = builtIn.constFind(name); found != builtIn.cend())
        return *found;
    return defaultCategoryColor();
}

QColor AppState::parseCategoryColor(const QVariant &colorHex)
{
    QString digits = colorHex.isNull() ? QStringLiteral("9CA3AF") : colorHex.toString();
    digits.remove(u'#');
    // Supplies an opaque alpha for six-digit colours: "#6C63FF" becomes "FF6C63FF".
    digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    // Too long for 64 bits, or not hexadecimal: the default.
    if (!ok)
        return defaultCategoryColor();
    // Only the low 32 bits count, so a value that brings its own alpha keeps it: "80FF0000" is
    // parsed as FF80FF0000 and masked to 80FF0000.
    return QColor::fromRgba(static_cast<QRgb>(value & 0xFFFFFFFFu));
}

QCoro::Task<> AppState::init()
{
    m_isLoading = true;
    Q_EMIT changed();
    co_await _loadAll();
    co_await _loadCategoryColors();
    // Cleared before notify, so that slots run by the last signal already see loading as finished.
    m_isLoading = false;
    notify();
}

QCoro::Task<> AppState::refreshCategoryColors()
{
    co_await _loadCategoryColors();
    Q_EMIT changed();
}

QCoro::Task<> AppState::_loadAll()
{
    QList<Reference> references = co_await m_database.getAllReferences();
    // Nothing below suspends, so list, counts, index and filtered model change together, with no
    // other event handled in between.
    m_allReferences = std::move(references);
    m_totalCount = static_cast<int>(m_allReferences.size());
    m_favCount = 0;
    m_ytCount = 0;
    QSet<QString> categories;
    for (const Reference &reference : std::as_const(m_allReferences)) {
        m_favCount += reference.isFavourite() ? 1 : 0;
        m_ytCount += reference.isYouTube() ? 1 : 0;
        categories.insert(reference.category());
    }
    m_catCount = static_cast<int>(categories.size());
    // Must come before _applyFilters, which asks the index and not m_allReferences.
    m_index->rebuild(m_allReferences);
    _applyFilters();
}

void AppState::_applyFilters()
{
    m_filtered->replace(m_index->apply({m_selectedCategory, m_favouritesOnly, m_searchQuery, m_sortBy}));
}

QCoro::Task<> AppState::_loadCategoryColors()
{
    const QList<QVariantMap> rows = co_await m_database.getCategories();
    QHash<QString, QColor> colors;
    for (const QVariantMap &row : rows)
        colors.insert(row.value(QStringLiteral("name")).toString(), parseCategoryColor(row.value(QStringLiteral("color_hex"))));
    // The finished table replaces the old one whole, so colours of deleted categories disappear
    // too.
    m_categoryColors = std::move(colors);
}
