#pragma once

#include "models/reference.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Writes references as the bookmark file browsers import (NETSCAPE-Bookmark-file-1, UTF-8): one
// folder per category, tags in TAGS, the description in <DD>, the record's times in ADD_DATE and
// LAST_MODIFIED, the favourite flag in an attribute of our own. Everything the reader takes back
// as it was is written so: text is escaped, and breaks and edge spaces as character references.
class BookmarkFileWriter
{
public:
    // Folders come in the order of `categoryOrder`, then any other category by name; references
    // keep their order within their folder.
    [[nodiscard]] static QByteArray write(const QList<Reference> &references, const QStringList &categoryOrder);
    // UTF-8 text as HTML text or a double-quoted attribute value.
    static void appendEscaped(QByteArray &out, QByteArrayView text);
};
