#pragma once

#include "models/reference.h"
#include "models/timestamp.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Reads the bookmark file that browsers export and import (the NETSCAPE-Bookmark-file-1 HTML)
// into new references, as tolerantly as the browsers themselves read it: any letter case, missing
// end tags, attributes in any order and quoting, character references in titles, descriptions and
// attributes. Pure and thread-free, so it runs on a worker thread.
//
// A bookmark's category is its innermost folder: an existing category of that name in any letter
// case, else a new one; the browsers' own top folders (toolbar, menu, other, mobile) and the file's
// root give "General".
class BookmarkFileReader
{
public:
    struct Result
    {
        QList<Reference> references;
        // Folder names that are no category yet, in the spelling first met, in file order.
        QStringList newCategories;
        // Entries left out as not web links: place:, javascript: and data: addresses, or none.
        qsizetype notWebLinks = 0;
    };

    // `categories`: the library's category names. References get serial numbers from
    // `firstSerial` on, and `now` when the file gives no time.
    [[nodiscard]] static Result read(
        QByteArrayView html, const QStringList &categories, qint64 firstSerial, const Timestamp &now);

    // The attribute that carries the favourite flag; browsers keep unknown attributes or drop them.
    static constexpr QByteArrayView favouriteAttribute = "NOOKMARK_FAVOURITE";
    [[nodiscard]] static bool isBrowserTopFolder(const QString &name);
    [[nodiscard]] static bool isWebLink(QStringView url);
};
