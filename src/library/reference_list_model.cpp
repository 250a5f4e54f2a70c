#include "library/reference_list_model.h"

int ReferenceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ReferenceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Reference &reference = referenceAt(index.row());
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
        { IdRole, "id" },
        { SlRole, "sl" },
        { UrlRole, "url" },
        { TitleRole, "title" },
        { DescriptionRole, "description" },
        { CategoryRole, "category" },
        { TagsRole, "tags" },
        { IsFavouriteRole, "isFavourite" },
        { SourceTypeRole, "sourceType" },
        { IsYouTubeRole, "isYouTube" },
        { TagListRole, "tagList" },
        { ReferenceRole, "reference" },
    };
}

Reference ReferenceListModel::at(int row) const
{
    return row >= 0 && row < count() ? referenceAt(row) : Reference();
}

QList<Reference> ReferenceListModel::references() const
{
    QList<Reference> references;
    references.reserve(count());
    for (int row : m_rows)
        references.append(m_library.at(row));
    return references;
}

void ReferenceListModel::replace(const QList<Reference> &library, QList<int> rows)
{
    const bool sameLibrary = library.isSharedWith(m_library);
    if (sameLibrary && rows == m_rows)
        return; // nothing a view could show differently
    const bool sameIds = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
            [&](int row, int oldRow) { return library.at(row).id() == m_library.at(oldRow).id(); });
    if (sameIds) {
        m_library = library;
        m_rows = std::move(rows);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(count() - 1));
        return;
    }
    const int oldCount = count();
    beginResetModel();
    m_library = library;
    m_rows = std::move(rows);
    endResetModel();
    if (oldCount != count())
        Q_EMIT countChanged();
}
