#pragma once

#include "library/library_index.h"
#include "library/link_health.h"
#include "library/reference_list_model.h"
#include "models/reference.h"
#include "storage/database_service.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

// The one observable object: the library in memory, its filters, sort, statistics, category
// counts, theme flag and category colours. Every change to references goes through it: write,
// then re-read the one row written and patch the library, its index and the lists with it (bulk
// changes reload everything), notify. `changed` is the one notification; it is emitted once per
// setting or operation. `libraryChanged` comes beside it when the references themselves changed
// (a write, a load, an import, an undo, a reset), for those that need not hear of every search
// keystroke.
class AppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState is made once at start-up and handed down")
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY changed)
    Q_PROPERTY(bool favouritesOnly READ favouritesOnly NOTIFY changed)
    Q_PROPERTY(QString sortBy READ sortBy NOTIFY changed)
    // The one tag the list is narrowed to (whole tag, any case); empty for none.
    Q_PROPERTY(QString tagFilter READ tagFilter NOTIFY changed)
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int favCount READ favCount NOTIFY changed)
    Q_PROPERTY(int ytCount READ ytCount NOTIFY changed)
    Q_PROPERTY(int catCount READ catCount NOTIFY changed)
    // The filtered, sorted list, and its favourites (getFavourites), as list models.
    Q_PROPERTY(ReferenceListModel *filtered READ filteredModel CONSTANT)
    Q_PROPERTY(ReferenceListModel *favourites READ favouritesModel CONSTANT)
    // The link check and its results.
    Q_PROPERTY(LinkHealth *linkHealth READ linkHealth CONSTANT)

public:
    explicit AppState(QObject *parent = nullptr);
    ~AppState() override;

    [[nodiscard]] const QString &searchQuery() const { return m_searchQuery; }
    [[nodiscard]] const QString &selectedCategory() const { return m_selectedCategory; }
    [[nodiscard]] bool favouritesOnly() const { return m_favouritesOnly; }
    [[nodiscard]] const QString &sortBy() const { return m_sortBy; }
    [[nodiscard]] const QString &tagFilter() const { return m_tagFilter; }
    [[nodiscard]] bool isDarkMode() const { return m_isDarkMode; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] int totalCount() const { return m_totalCount; }
    [[nodiscard]] int favCount() const { return m_favCount; }
    [[nodiscard]] int ytCount() const { return m_ytCount; }
    [[nodiscard]] int catCount() const { return m_catCount; }
    // Rows of the last load that could not be read (left out of everything above).
    [[nodiscard]] int unreadableCount() const { return m_unreadableCount; }
    // What to tell the user about those rows once the window is up; empty when every row was read.
    [[nodiscard]] QString loadWarning() const;
    [[nodiscard]] const QList<Reference> &allReferences() const { return m_allReferences; }
    // allReferences with every text whole (see Reference::isAbridged), read again from the file
    // where memory holds only a start: what an export writes.
    QCoro::Task<QList<Reference>> wholeReferences() const;
    [[nodiscard]] QList<Reference> filtered() const { return m_filtered->references(); }
    [[nodiscard]] ReferenceListModel *filteredModel() const { return m_filtered; }
    [[nodiscard]] ReferenceListModel *favouritesModel() const { return m_favourites; }
    [[nodiscard]] LinkHealth *linkHealth() const { return m_linkHealth; }

    // Settings: set, re-filter, notify. None touches the database.
    Q_INVOKABLE void setSearch(const QString &text);
    Q_INVOKABLE void setCategory(const QString &name);
    Q_INVOKABLE void setSortBy(const QString &key);
    Q_INVOKABLE void setFavouritesOnly(bool value);
    Q_INVOKABLE void setTagFilter(const QString &tag);
    Q_INVOKABLE void toggleDarkMode();

    // Changes to the library: database operation, the row re-read (or everything, for the last
    // two), one notification. A database error propagates before the state in memory changes.
    // Deleting, importing and resetting give the token that undo takes back; importing and
    // resetting first back the library up, and a backup that fails (BackupError) stops them.
    QCoro::Task<> addReference(Reference reference);
    QCoro::Task<> updateReference(Reference reference);
    QCoro::Task<UndoToken> deleteReference(QString id);
    QCoro::Task<> toggleFavourite(Reference reference);
    QCoro::Task<UndoToken> bulkImport(QList<Reference> references);
    // bulkImport with the categories the references need added first (default colour), all in
    // one transaction; the category colours are read again.
    QCoro::Task<UndoToken> bulkImportWithCategories(QList<Reference> references, QStringList categories);
    QCoro::Task<UndoToken> resetToDefaults();
    // Takes back the change `token` names (also a category delete of the category store) in one
    // transaction, then brings the library and the category colours in line and notifies. Throws,
    // changing nothing, when it cannot.
    QCoro::Task<> undo(UndoToken token);
    // The offer to take back `token` went unused: what was kept for it is let go.
    QCoro::Task<> dropUndo(UndoToken token);
    // Backs the library up, then replaces it with the backup at `path`, reads it and notifies.
    // Nothing changes when either step fails.
    QCoro::Task<> restoreBackup(QString path);

    // Queries (no notification).
    [[nodiscard]] QList<Reference> getFavourites() const;
    QCoro::Task<QStringList> getCategories();
    // Category name and number of references, largest first, the same as
    // DatabaseService::getCategoryCounts gives; kept with the library, so reading it costs nothing.
    [[nodiscard]] const CategoryCounts &getCategoryCounts() const { return m_categoryCounts; }
    // Up to `limit` tags in use that fit what is being typed, for the tag editor (see
    // LibraryIndex::suggestTags).
    [[nodiscard]] QList<LibraryIndex::TagSuggestion> suggestTags(
        const QString &typed, const QStringList &present, qsizetype limit = 8) const;
    Q_INVOKABLE [[nodiscard]] QColor colorForCategory(const QString &name) const;
    // A reference other than exceptId's whose link is the same once normalised (UrlNormaliser),
    // the earliest saved when there are several: one probe in the index, never a scan.
    [[nodiscard]] std::optional<Reference> referenceWithUrl(const QString &url, const QString &exceptId = {});
    // Positions in references of those whose link is in the library already or comes earlier in
    // the list itself, ascending.
    [[nodiscard]] QList<qsizetype> duplicatesAmong(const QList<Reference> &references);
    // The serial number after the largest loaded, for records added in bulk.
    [[nodiscard]] qint64 nextSerialNumber() const;

    QCoro::Task<> init();
    QCoro::Task<> refreshCategoryColors();
    // Reloads the references and the category colours and notifies once, without the loading
    // state of init: for changes written past these operations (the category manager's).
    QCoro::Task<> reloadLibrary();

Q_SIGNALS:
    void changed();
    // Emitted after `changed` when what the library holds changed.
    void libraryChanged();

private:
    void notify();
    QCoro::Task<> _loadAll();
    // After a write of the reference with this id (gone: deleted): reads its row back and patches
    // the state with it, or reads the whole library where that cannot do.
    QCoro::Task<> _afterWrite(QString id, bool gone);
    // Brings the reference with this id in line with its row as just read (none: it is gone).
    // False, changing nothing, where one row cannot tell where the reference now belongs: then
    // only a full reload can.
    [[nodiscard]] bool _patch(const QString &id, const ReferenceLoad &row);
    void _updateStatistics();
    [[nodiscard]] LibraryIndex::Filter _filter() const;
    // previousLibrary: the library before a reload, for the list models to tell what changed.
    void _applyFilters(const QList<Reference> *previousLibrary = nullptr);
    QCoro::Task<> _loadCategoryColors();
    // Makes on the pool the sort orders the library has not been sorted by yet, so that a change
    // of the sort shows at once; started after a notification, once per index and change.
    void _prepareOrders();

    DatabaseService &m_database;
    QList<Reference> m_allReferences;
    // The library and the index before the last reload, released after the next notification
    // (see notify).
    QList<Reference> m_replacedLibrary;
    std::shared_ptr<LibraryIndex> m_replacedIndex;
    ReferenceListModel *m_filtered;
    ReferenceListModel *m_favourites;
    // Shared so that a pool thread can build a whole new one and hand it over.
    std::shared_ptr<LibraryIndex> m_index;
    // The index and the change of it whose missing orders the pool is making.
    std::weak_ptr<LibraryIndex> m_ordersMadeFor;
    quint64 m_ordersMadeAt = 0;
    LinkHealth *m_linkHealth;
    QString m_searchQuery;
    QString m_selectedCategory = QStringLiteral("All");
    bool m_favouritesOnly = false;
    QString m_sortBy = QStringLiteral("newest");
    QString m_tagFilter;
    bool m_isDarkMode = true;
    bool m_isLoading = false;
    int m_totalCount = 0;
    int m_favCount = 0;
    int m_ytCount = 0;
    int m_catCount = 0;
    int m_unreadableCount = 0;
    // A write is not in the library in memory (reading its row back failed).
    bool m_libraryStale = false;
    // The references changed since the last notification.
    bool m_libraryTouched = false;
    // Writes whose rows were taken in, so that a load can tell one came in while it was away.
    quint64 m_writesTakenIn = 0;
    CategoryCounts m_categoryCounts;
    QHash<QString, QColor> m_categoryColors;
};
