#pragma once

#include "models/category_palette.h"
#include "storage/database_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The categories table, for the two screens that manage categories themselves: the category
// manager and the add form's category list. It is their one way down to storage; everything else
// about references goes through AppState. Errors reach the caller as storage's exceptions.
class CategoryStore
{
public:
    // Rows with keys "id", "name", "color_hex", by name ascending.
    static QCoro::Task<QList<QVariantMap>> getCategories();
    // Category name and its number of references, largest count first.
    static QCoro::Task<CategoryCounts> getCategoryCounts();
    // The names that references use, sorted.
    static QCoro::Task<QStringList> getCategoryNames();
    // An existing name keeps its row and colour.
    static QCoro::Task<> addCategory(QString name, QString colorHex = CategoryPalette::defaultColorText());
    static QCoro::Task<> updateCategoryColor(QString name, QString colorHex);
    // Both deletes back the library up first (a failed backup, BackupError, stops them) and give the
    // token that AppState::undo takes back.
    static QCoro::Task<UndoToken> deleteCategory(QString name);
    // Moves the category's references to "General" and deletes it, in one transaction.
    static QCoro::Task<UndoToken> deleteCategoryAndReassign(QString name);
};
