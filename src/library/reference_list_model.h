#pragma once

#include "models/reference.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// A list of references for QML lists: rows picked from a library, in display order. Replaced as
// a whole once per notification of AppState: the same ids in the same order update the rows in
// place (delegates keep their state), anything else resets the model. The library is implicitly
// shared, so a model costs one int per row however often the list is filtered.
class ReferenceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists come from AppState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SlRole,
        UrlRole,
        TitleRole,
        DescriptionRole,
        CategoryRole,
        TagsRole,
        IsFavouriteRole,
        SourceTypeRole,
        IsYouTubeRole,
        TagListRole,
        ReferenceRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] QList<Reference> references() const;
    // Positions in the library of each row.
    [[nodiscard]] const QList<int> &rows() const { return m_rows; }
    // The reference at a row, for QML delegates that hand it on (edit, delete).
    Q_INVOKABLE [[nodiscard]] Reference at(int row) const;

    // Shows library[rows[0]], library[rows[1]], …
    void replace(const QList<Reference> &library, QList<int> rows);

Q_SIGNALS:
    void countChanged();

private:
    [[nodiscard]] const Reference &referenceAt(int row) const { return m_library.at(m_rows.at(row)); }

    QList<Reference> m_library;
    QList<int> m_rows;
};
