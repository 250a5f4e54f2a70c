#include "screens/home/file_drop.h"

#include "bookmarks/bookmark_service.h"
#include "csv/csv_service.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The extensions the file dialog of that import offers, in any letter case.
bool hasExtension(const QString &path, const QString &extensions)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return false;
    const QStringList offered = extensions.split(u' ', Qt::SkipEmptyParts);
    return std::any_of(offered.cbegin(), offered.cend(),
        [&suffix](const QString &extension) { return suffix.compare(extension, Qt::CaseInsensitive) == 0; });
}

} // namespace

FileDrop FileDrop::route(const QList<QUrl> &urls)
{
    // A file manager drags only file: URLs; a browser drags a link (also one to a .csv page),
    // which is not a file of this machine.
    QStringList files;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    if (files.isEmpty())
        return {};
    if (files.size() > 1)
        return { Kind::Several, {} };
    const QString &path = files.constFirst();
    if (hasExtension(path, CsvService::fileExtensions()))
        return { Kind::Csv, path };
    if (hasExtension(path, BookmarkService::fileExtensions()))
        return { Kind::Bookmarks, path };
    return { Kind::Unsupported, {} };
}

QString FileDrop::hint() const
{
    switch (kind) {
    case Kind::None:
        break;
    case Kind::Csv:
        return u"Drop to import from CSV"_s;
    case Kind::Bookmarks:
        return u"Drop to import bookmarks"_s;
    case Kind::Unsupported:
        return u"Only CSV and bookmark (HTML) files can be imported"_s;
    case Kind::Several:
        return u"Drop one file at a time"_s;
    }
    return {};
}

QString FileDrop::refusal() const
{
    switch (kind) {
    case Kind::None:
    case Kind::Csv:
    case Kind::Bookmarks:
        break;
    case Kind::Unsupported:
        return u"Nothing imported: only CSV and bookmark (HTML) files can be imported"_s;
    case Kind::Several:
        return u"Nothing imported: drop one file at a time"_s;
    }
    return {};
}
