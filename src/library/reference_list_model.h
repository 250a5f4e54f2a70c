#pragma once

#include "models/reference.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// A list of references for QML lists: rows picked from AppState's library, in display order, so a
// model costs one int per row however often the list is filtered. After a change of one reference
// the model announces only that row (changed, moved, inserted or removed), so the view keeps its
// place and its other delegates; after a reload the same ids in the same order update the rows in
// place, and anything else resets the model. Other rows of the same library (a search, a filter, a
// sort) are shown in the delegates already made, row by row, without a reset.
class ReferenceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists come from AppState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The one role: a delegate (ReferenceCard) takes the whole reference and derives what it shows.
    enum Role {
        ReferenceRole = Qt::UserRole + 1,
    };
    Q_ENUM(Role)

    // One reference of the library changed at a position: replaced there, inserted there (the
    // references after it move up one) or removed from there (they move down one).
    struct Change
    {
        enum Kind { Replaced, Inserted, Removed } kind = Replaced;
        int position = 0;
    };

    // The library is AppState's, which outlives the model and tells it of every change.
    explicit ReferenceListModel(const QList<Reference> &library, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] QList<Reference> references() const;
    // Positions in the library of each row.
    [[nodiscard]] const QList<int> &rows() const { return m_rows; }
    // The reference at a row (an empty one outside the list), for code that reads a list row by row
    // rather than through a delegate, such as the QML tests.
    Q_INVOKABLE [[nodiscard]] Reference at(int row) const;

    // Shows library[rows[0]], library[rows[1]], … previousLibrary: the library the current rows
    // point into when it was just reloaded; null when it is the same.
    void replace(QList<int> rows, const QList<Reference> *previousLibrary = nullptr);
    // The same after one change to the library; removed is the reference a removal took out.
    void patch(const Change &change, QList<int> rows, const Reference &removed = {});

Q_SIGNALS:
    void countChanged();

private:
    [[nodiscard]] const Reference &referenceAt(int row) const
    {
        const int position = m_rows.at(row);
        return position == kLeaving ? m_leaving : m_library.at(position);
    }
    void reset(QList<int> rows);
    void reshow(QList<int> rows);

    // Marks the row of a removed reference until the view has been told it is gone.
    static constexpr int kLeaving = -1;
    const QList<Reference> &m_library;
    QList<int> m_rows;
    Reference m_leaving;
};
