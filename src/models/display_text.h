#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Stored texts may be megabytes long, and laying out one such text blocks the window for seconds.
// Views show at most `limit` characters of a field, cut with "…"; the whole text stays stored,
// exported and copied (and searched, up to what memory holds: see ReferenceRowReader::Texts).
// In QML: DisplayText.cut(text).
class DisplayText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr qsizetype limit = 4000;
    // For a text shown in at most two lines: more than the widest window shows in them, and a
    // quarter of the shaping that `limit` costs on every card that comes into view.
    static constexpr qsizetype lineLimit = 1000;
    // Tags shown at most: each tag is a chip, and a chip costs far more than a character.
    static constexpr qsizetype tagLimit = 100;

    explicit DisplayText(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // text itself when it has at most `max` characters, else its start and "…" (max in all).
    [[nodiscard]] static QString shown(const QString &text, qsizetype max = limit);
    // The tags of a stored tags text ("a, b", read as Reference::tagList reads it) up to `limit`
    // characters and `tagLimit` tags in all, each cut; `cut` tells whether any was cut or left out.
    // Reads no further than it shows, so a huge tags text costs no more than a short one.
    [[nodiscard]] static QStringList shownTags(const QString &tags, bool *cut = nullptr);

    // Whether text needs the font's shaping to show right: letters of scripts that join or reorder,
    // combining marks, emoji and their sequences, controls of direction and joining, and (to be
    // safe) any other letter beyond Latin. Latin text and common punctuation do not: shaping adds
    // only kerning and ligatures to them, and costs most of the time of laying out a card.
    [[nodiscard]] static bool needsShaping(QStringView text);

    Q_INVOKABLE [[nodiscard]] QString cut(const QString &text) const { return shown(text); }
};
