#pragma once

#include "models/reference.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// A list of references for QML lists. Replaced as a whole once per notification of AppState:
// the same ids in the same order update the rows in place (delegates keep their state),
// anything else resets the model.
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

    [[nodiscard]] int count() const { return static_cast<int>(m_references.size()); }
    [[nodiscard]] const QList<Reference> &references() const { return m_references; }
    // The reference at a row, for QML delegates that hand it on (edit, delete).
    Q_INVOKABLE [[nodiscard]] Reference at(int row) const;

    void replace(QList<Reference> references);

Q_SIGNALS:
    void countChanged();

private:
    QList<Reference> m_references;
};
