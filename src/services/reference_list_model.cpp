/*
 * Presents a held list of references to Qt views as a flat, read-only model with one role per
 * field. Reads go straight to that list, and replace() is the one place that swaps it and tells
 * the views how much changed.
 */
#include "services/reference_list_model.h"

int ReferenceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ReferenceListModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows outside the list and indexes of another model, so the unchecked at() below
    // stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Reference &reference = m_references.at(index.row());
    switch (role) {
    case IdRole:
        return reference.id();
    case SlRole:
        return reference.sl();
    case UrlRole:
        return reference.url();
    case Qt::DisplayRole:
    case TitleRole:
        return reference.title();
    case DescriptionRole:
        return reference.description();
    case CategoryRole:
        return reference.category();
    case TagsRole:
        return reference.tags();
    case IsFavouriteRole:
        return reference.isFavourite();
    case SourceTypeRole:
        return reference.sourceType();
    case IsYouTubeRole:
        return reference.isYouTube();
    case TagListRole:
        return reference.tagList();
    case ReferenceRole:
        return QVariant::fromValue(reference);
    default:
        return {};
    }
}

QHash<int, QByteArray> ReferenceListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {SlRole, "sl"},
        {UrlRole, "url"},
        {TitleRole, "title"},
        {DescriptionRole, "description"},
        {CategoryRole, "category"},
        {TagsRole, "tags"},
        {IsFavouriteRole, "isFavourite"},
        {SourceTypeRole, "sourceType"},
        {IsYouTubeRole, "isYouTube"},
        {TagListRole, "tagList"},
        {ReferenceRole, "reference"},
    };
}

Reference ReferenceListModel::at(int row) const
{
    // QList::at() requires a valid position, so a row such as -1 yields a default-constructed
    // Reference instead.
    return row >= 0 && row < count() ? m_references.at(row) : Reference();
}

void ReferenceListModel::replace(QList<Reference> references)
{
    // Sizes are compared first because std::equal reads as many held items as there are new ones:
    // 3 new against 2 held would run past the end.
    const bool sameRows = references.size() == m_references.size()
        && std::equal(references.cbegin(), references.cend(), m_references.cbegin(),
                      [](const Reference &a, const Reference &b) { return a.id() == b.id(); });
    if (sameRows) {
        m_references = std::move(references);
        // Two empty lists also match, and they have no first or last row to report.
        if (!m_references.isEmpty())
            Q_EMIT dataChanged(index(0), index(count() - 1));
        return;
    }
    // Taken before the move, since count() reads m_references; reordering 5 rows resets the model
    // without countChanged.
    const int oldCount = count();
    beginResetModel();
    m_references = std::move(references);
    endResetModel();
    if (oldCount != count())
        Q_EMIT countChanged();
}
