/*
 * Carries the four texts of a suggestion as one value that C++ can compare and QML can read
 * through constant properties.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// A suggestion for a new reference, derived from its link. Immutable; every field is always set.
class ParsedLink
{
    Q_GADGET
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(QStringList tags READ tags CONSTANT)

public:
    // Leaves all four fields empty.
    ParsedLink() = default;
    ParsedLink(QString title, QString description, QString category, QStringList tags);

    // The getters return references into this object, so copy a result that has to outlive it.
    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &description() const { return m_description; }
    [[nodiscard]] const QString &category() const { return m_category; }
    [[nodiscard]] const QStringList &tags() const { return m_tags; }

    // Compares all four fields; tags in a different order make two suggestions unequal.
    bool operator==(const ParsedLink &other) const = default;

private:
    QString m_title;
    QString m_description;
    QString m_category;
    QStringList m_tags;
};

Q_DECLARE_METATYPE(ParsedLink)
