#include "library/reference_list_model.h"

ReferenceListModel::ReferenceListModel(const QList<Reference> &library, QObject *parent)
    : QAbstractListModel(parent)
    , m_library(library)
{
}

int ReferenceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ReferenceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != ReferenceRole)
        return {};
    return QVariant::fromValue(referenceAt(index.row()));
}

QHash<int, QByteArray> ReferenceListModel::roleNames() const
{
    return { { ReferenceRole, "reference" } };
}

Reference ReferenceListModel::at(int row) const
{
    return row >= 0 && row < count() ? referenceAt(row) : Reference();
}

QList<Reference> ReferenceListModel::references() const
{
    QList<Reference> references;
    references.reserve(count());
    for (int row = 0; row < count(); ++row)
        references.append(referenceAt(row));
    return references;
}

void ReferenceListModel::replace(QList<int> rows, const QList<Reference> *previousLibrary)
{
    if (!previousLibrary) {
        if (rows != m_rows)
            reshow(std::move(rows));
        return; // else nothing a view could show differently
    }
    const bool sameIds = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
            [&](int row, int oldRow) { return m_library.at(row).idUtf8() == previousLibrary->at(oldRow).idUtf8(); });
    if (!sameIds) {
        reset(std::move(rows));
        return;
    }
    m_rows = std::move(rows);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1));
}

void ReferenceListModel::patch(const Change &change, QList<int> rows, const Reference &removed)
{
    // Where the changed reference was shown, and the current rows pointed at the changed library
    // (written only where a position moved: the rows are usually shared with the index).
    const int from = static_cast<int>(change.kind == Change::Inserted ? -1 : m_rows.indexOf(change.position));
    if (change.kind == Change::Inserted) {
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            if (std::as_const(m_rows)[row] >= change.position)
                ++m_rows[row];
        }
    } else if (change.kind == Change::Removed) {
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            if (std::as_const(m_rows)[row] > change.position)
                --m_rows[row];
        }
        if (from >= 0) {
            m_rows[from] = kLeaving;
            m_leaving = removed;
        }
    }
    const int to = change.kind == Change::Removed ? -1 : static_cast<int>(rows.indexOf(change.position));

    // Every other row must be as it was, in the same order; else this was not one change.
    bool oneChange = rows.size() == m_rows.size() - (from >= 0 ? 1 : 0) + (to >= 0 ? 1 : 0);
    for (qsizetype oldRow = 0, newRow = 0; oneChange && oldRow < m_rows.size(); ++oldRow, ++newRow) {
        if (oldRow == from)
            ++oldRow;
        if (newRow == to)
            ++newRow;
        if (oldRow < m_rows.size())
            oneChange = newRow < rows.size() && rows.at(newRow) == m_rows.at(oldRow);
    }
    if (!oneChange) {
        reset(std::move(rows));
    } else if (from >= 0 && to >= 0) {
        if (from != to) {
            beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
            m_rows = std::move(rows);
            endMoveRows();
        } else {
            m_rows = std::move(rows);
        }
        Q_EMIT dataChanged(index(to), index(to));
    } else if (from >= 0) {
        beginRemoveRows({}, from, from);
        m_rows = std::move(rows);
        endRemoveRows();
        Q_EMIT countChanged();
    } else if (to >= 0) {
        beginInsertRows({}, to, to);
        m_rows = std::move(rows);
        endInsertRows();
        Q_EMIT countChanged();
    } else {
        m_rows = std::move(rows);
    }
    m_leaving = Reference();
}

void ReferenceListModel::reshow(QList<int> rows)
{
    // Row by row in place: each delegate shown stays and takes the reference now at its row, and
    // only the rows past the shorter list come or go. A reset would throw every card away and make
    // them all again, which is most of what a keystroke cost the window.
    const int oldCount = count();
    const int newCount = static_cast<int>(rows.size());
    const int common = std::min(oldCount, newCount);
    // Only the rows between the first and the last that show another reference are announced.
    int first = 0;
    while (first < common && m_rows.at(first) == rows.at(first))
        ++first;
    int last = common - 1;
    while (last >= first && m_rows.at(last) == rows.at(last))
        --last;
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_rows = std::move(rows);
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_rows = std::move(rows);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
    }
    m_leaving = Reference();
    if (first <= last)
        Q_EMIT dataChanged(index(first), index(last));
    if (oldCount != newCount)
        Q_EMIT countChanged();
}

void ReferenceListModel::reset(QList<int> rows)
{
    const qsizetype oldCount = count();
    beginResetModel();
    m_rows = std::move(rows);
    m_leaving = Reference();
    endResetModel();
    if (oldCount != count())
        Q_EMIT countChanged();
}
