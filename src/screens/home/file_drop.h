#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// What files dropped on the window ask for, decided from their names alone: one local CSV file or
// one bookmark file (.html, .htm) starts that import; any other file, or several, imports nothing
// and is answered with a message. A drop without a local file (a link, text) is not a file drop.
class FileDrop
{
public:
    enum class Kind {
        None, // no local file: a link or text
        Csv,
        Bookmarks,
        Unsupported, // one file of another kind
        Several,
    };

    Kind kind = Kind::None;
    QString path; // the file to import, for Csv and Bookmarks

    [[nodiscard]] static FileDrop route(const QList<QUrl> &urls);
    // What the window says while the drag hovers; empty for None.
    [[nodiscard]] QString hint() const;
    // Why nothing is imported, for Unsupported and Several; empty otherwise.
    [[nodiscard]] QString refusal() const;
};
