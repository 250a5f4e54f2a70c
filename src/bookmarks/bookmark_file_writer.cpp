#include "bookmarks/bookmark_file_writer.h"

#include "bookmarks/bookmark_file_reader.h"

#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

bool isEdgeSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void appendTime(QByteArray &out, QByteArrayView attribute, const Timestamp &time)
{
    out.append(' ');
    out.append(attribute);
    out.append("=\"");
    out.append(QByteArray::number(time.secondsSinceEpoch()));
    out.append('"');
}

// A record's text as UTF-8 fit for the file: as stored, unless the bytes are not UTF-8 (then as
// the program shows them, with replacement characters).
QByteArray validUtf8(QByteArrayView text)
{
    return text.isValidUtf8() ? QByteArray::fromRawData(text.data(), text.size()) : QString::fromUtf8(text).toUtf8();
}

// A piece of a tags text without the blanks around it, as QStringView::trimmed gives it: where
// its edges are ASCII, cut as bytes.
QByteArray trimmedTag(QByteArrayView piece)
{
    const QByteArrayView trimmed = piece.trimmed();
    if (trimmed.isEmpty()
        || (static_cast<unsigned char>(trimmed.front()) < 0x80 && static_cast<unsigned char>(trimmed.back()) < 0x80))
        return validUtf8(trimmed);
    return QString::fromUtf8(piece).trimmed().toUtf8();
}

} // namespace

void BookmarkFileWriter::appendEscaped(QByteArray &out, QByteArrayView text)
{
    qsizetype leading = 0;
    while (leading < text.size() && isEdgeSpace(text[leading]))
        ++leading;
    qsizetype trailing = text.size();
    while (trailing > leading && isEdgeSpace(text[trailing - 1]))
        --trailing;
    // Runs of plain characters go in at once: most text has nothing to escape.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 64)
            continue; // every character escaped below lies under "@" (and no byte of one beyond ASCII)
        const char *escaped = nullptr;
        switch (c) {
        case '&':
            escaped = "&amp;";
            break;
        case '<':
            escaped = "&lt;";
            break;
        case '>':
            escaped = "&gt;";
            break;
        case '"':
            escaped = "&quot;";
            break;
        case '\'':
            escaped = "&#39;";
            break;
        case '\n':
            escaped = "&#10;";
            break;
        case '\r':
            escaped = "&#13;";
            break;
        case '\t':
            escaped = "&#9;";
            break;
        case '\f':
            escaped = "&#12;";
            break;
        case ' ':
            // Spaces at the edges would be taken for the file's layout.
            if (i < leading || i >= trailing)
                escaped = "&#32;";
            break;
        default:
            break;
        }
        if (escaped == nullptr)
            continue;
        out.append(text.sliced(plainFrom, i - plainFrom));
        out.append(escaped);
        plainFrom = i + 1;
    }
    out.append(text.sliced(plainFrom));
}

QByteArray BookmarkFileWriter::write(const QList<Reference> &references, const QStringList &categoryOrder)
{
    // Folders by the categories' UTF-8 names, as the records hold them.
    QHash<QByteArray, qsizetype> folderOf;
    QList<QByteArray> folders;
    for (const QString &name : categoryOrder) {
        const QByteArray utf8 = name.toUtf8();
        if (!folderOf.contains(utf8)) {
            folderOf.insert(utf8, folders.size());
            folders.append(utf8);
        }
    }
    // Any other category by name (equal names, of bytes that are not UTF-8, by their bytes).
    std::vector<std::pair<QString, QByteArray>> others;
    for (const Reference &reference : references) {
        const QByteArrayView category = reference.categoryUtf8();
        if (!folderOf.contains(QByteArray::fromRawData(category.data(), category.size()))) {
            folderOf.insert(category.toByteArray(), -1);
            others.emplace_back(QString::fromUtf8(category), category.toByteArray());
        }
    }
    std::sort(others.begin(), others.end());
    for (const auto &[name, utf8] : others) {
        folderOf[utf8] = folders.size();
        folders.append(utf8);
    }
    QList<QList<qsizetype>> members(folders.size());
    qsizetype size = 512;
    for (qsizetype i = 0; i < references.size(); ++i) {
        const Reference &r = references.at(i);
        const QByteArrayView category = r.categoryUtf8();
        members[folderOf.value(QByteArray::fromRawData(category.data(), category.size()))].append(i);
        size += r.urlUtf8().size() + r.titleUtf8().size() + r.descriptionUtf8().size() + r.tagsUtf8().size() + 120;
    }

    QByteArray out;
    out.reserve(size);
    out.append("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
               "<!-- This is an automatically generated file.\n"
               "     It will be read and overwritten.\n"
               "     DO NOT EDIT! -->\n"
               "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
               "<TITLE>Bookmarks</TITLE>\n"
               "<H1>Bookmarks</H1>\n"
               "<DL><p>\n");
    for (qsizetype folder = 0; folder < folders.size(); ++folder) {
        if (members.at(folder).isEmpty())
            continue;
        out.append("    <DT><H3>");
        appendEscaped(out, validUtf8(folders.at(folder)));
        out.append("</H3>\n    <DL><p>\n");
        for (qsizetype i : members.at(folder)) {
            const Reference &r = references.at(i);
            out.append("        <DT><A HREF=\"");
            appendEscaped(out, validUtf8(r.urlUtf8()));
            out.append('"');
            appendTime(out, "ADD_DATE", r.createdAt());
            appendTime(out, "LAST_MODIFIED", r.updatedAt());
            // The tags as the tag list reads them, joined by bare commas as browsers write them.
            bool firstTag = true;
            const QByteArrayView tags = r.tagsUtf8();
            for (qsizetype from = 0; from <= tags.size();) {
                qsizetype comma = tags.indexOf(',', from);
                if (comma < 0)
                    comma = tags.size();
                const QByteArray tag = trimmedTag(tags.sliced(from, comma - from));
                from = comma + 1;
                if (tag.isEmpty())
                    continue;
                out.append(firstTag ? " TAGS=\"" : ",");
                appendEscaped(out, tag);
                firstTag = false;
            }
            if (!firstTag)
                out.append('"');
            if (r.isFavourite()) {
                out.append(' ');
                out.append(BookmarkFileReader::favouriteAttribute);
                out.append("=\"1\"");
            }
            out.append('>');
            appendEscaped(out, validUtf8(r.titleUtf8()));
            out.append("</A>\n");
            if (!r.descriptionUtf8().isEmpty()) {
                out.append("        <DD>");
                appendEscaped(out, validUtf8(r.descriptionUtf8()));
                out.append('\n');
            }
        }
        out.append("    </DL><p>\n");
    }
    out.append("</DL><p>\n");
    return out;
}
