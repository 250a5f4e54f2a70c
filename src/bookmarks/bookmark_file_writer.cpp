#include "bookmarks/bookmark_file_writer.h"

#include "bookmarks/bookmark_file_reader.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isEdgeSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

void appendTime(QString &out, QStringView attribute, const Timestamp &time)
{
    out.append(u' ');
    out.append(attribute);
    out.append(u"=\"");
    out.append(QString::number(time.secondsSinceEpoch()));
    out.append(u'"');
}

} // namespace

void BookmarkFileWriter::appendEscaped(QString &out, QStringView text)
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
        const char16_t c = text[i].unicode();
        if (c >= 64)
            continue; // every character escaped below lies under "@"
        QStringView escaped;
        switch (c) {
        case u'&':
            escaped = u"&amp;";
            break;
        case u'<':
            escaped = u"&lt;";
            break;
        case u'>':
            escaped = u"&gt;";
            break;
        case u'"':
            escaped = u"&quot;";
            break;
        case u'\'':
            escaped = u"&#39;";
            break;
        case u'\n':
            escaped = u"&#10;";
            break;
        case u'\r':
            escaped = u"&#13;";
            break;
        case u'\t':
            escaped = u"&#9;";
            break;
        case u'\f':
            escaped = u"&#12;";
            break;
        case u' ':
            // Spaces at the edges would be taken for the file's layout.
            if (i < leading || i >= trailing)
                escaped = u"&#32;";
            break;
        default:
            break;
        }
        if (escaped.isNull())
            continue;
        out.append(text.sliced(plainFrom, i - plainFrom));
        out.append(escaped);
        plainFrom = i + 1;
    }
    out.append(text.sliced(plainFrom));
}

QByteArray BookmarkFileWriter::write(const QList<Reference> &references, const QStringList &categoryOrder)
{
    QHash<QString, qsizetype> folderOf;
    QStringList folders;
    for (const QString &name : categoryOrder) {
        if (!folderOf.contains(name)) {
            folderOf.insert(name, folders.size());
            folders.append(name);
        }
    }
    QStringList others;
    for (const Reference &reference : references) {
        if (!folderOf.contains(reference.category())) {
            folderOf.insert(reference.category(), -1);
            others.append(reference.category());
        }
    }
    std::sort(others.begin(), others.end());
    for (const QString &name : std::as_const(others)) {
        folderOf[name] = folders.size();
        folders.append(name);
    }
    QList<QList<qsizetype>> members(folders.size());
    qsizetype size = 512;
    for (qsizetype i = 0; i < references.size(); ++i) {
        const Reference &r = references.at(i);
        members[folderOf.value(r.category())].append(i);
        size += r.url().size() + r.title().size() + r.description().size() + r.tags().size() + 120;
    }

    QString out;
    out.reserve(size);
    out.append(u"<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
               "<!-- This is an automatically generated file.\n"
               "     It will be read and overwritten.\n"
               "     DO NOT EDIT! -->\n"
               "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
               "<TITLE>Bookmarks</TITLE>\n"
               "<H1>Bookmarks</H1>\n"
               "<DL><p>\n");
    const QString favourite = QString::fromLatin1(BookmarkFileReader::favouriteAttribute);
    for (qsizetype folder = 0; folder < folders.size(); ++folder) {
        if (members.at(folder).isEmpty())
            continue;
        out.append(u"    <DT><H3>");
        appendEscaped(out, folders.at(folder));
        out.append(u"</H3>\n    <DL><p>\n");
        for (qsizetype i : members.at(folder)) {
            const Reference &r = references.at(i);
            out.append(u"        <DT><A HREF=\"");
            appendEscaped(out, r.url());
            out.append(u'"');
            appendTime(out, u"ADD_DATE", r.createdAt());
            appendTime(out, u"LAST_MODIFIED", r.updatedAt());
            // The tags as the tag list reads them, joined by bare commas as browsers write them.
            bool firstTag = true;
            const QString tags = r.tags();
            for (QStringView tag : QStringView(tags).tokenize(u',')) {
                tag = tag.trimmed();
                if (tag.isEmpty())
                    continue;
                out.append(firstTag ? QStringView(u" TAGS=\"") : QStringView(u","));
                appendEscaped(out, tag);
                firstTag = false;
            }
            if (!firstTag)
                out.append(u'"');
            if (r.isFavourite()) {
                out.append(u' ');
                out.append(favourite);
                out.append(u"=\"1\"");
            }
            out.append(u'>');
            appendEscaped(out, r.title());
            out.append(u"</A>\n");
            if (!r.description().isEmpty()) {
                out.append(u"        <DD>");
                appendEscaped(out, r.description());
                out.append(u'\n');
            }
        }
        out.append(u"    </DL><p>\n");
    }
    out.append(u"</DL><p>\n");
    return out.toUtf8();
}
