#include "bookmarks/bookmark_file_reader.h"

#include "bookmarks/html_tokenizer.h"
#include "models/html_entities.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Text as written in the file: UTF-8, character references resolved.
QString decoded(QByteArrayView raw)
{
    QString text = QString::fromUtf8(raw);
    return text.contains(u'&') ? HtmlEntities::decode(text) : text;
}

// Text between tags: the line breaks and indentation around it are layout, not content; written
// spaces and breaks (as character references) survive.
QString decodedText(QByteArrayView raw)
{
    return decoded(raw.trimmed());
}

std::optional<Timestamp> timeOf(QByteArrayView seconds)
{
    bool ok = false;
    const qint64 value = seconds.trimmed().toLongLong(&ok);
    // Some writers use milliseconds or microseconds; a date past the year 5000 is one of those.
    if (!ok || value <= 0)
        return std::nullopt;
    qint64 secondsValue = value;
    while (secondsValue > 95'617'584'000LL)
        secondsValue /= 1000;
    return Timestamp::fromSecondsSinceEpoch(secondsValue);
}

QString tagsOf(QByteArrayView raw)
{
    QStringList tags;
    // Held here: a temporary in the loop's range would be gone before the loop reads it.
    const QString text = decoded(raw);
    for (QStringView tag : QStringView(text).tokenize(u',')) {
        tag = tag.trimmed();
        if (!tag.isEmpty())
            tags.append(tag.toString());
    }
    return tags.join(u", "_s);
}

struct Folder
{
    QString name; // empty for the file's root
    bool browsers = false; // marked as a browser's own folder
    // What its bookmarks are filed under, found for its first bookmark: a folder without any
    // makes no category.
    std::optional<QString> category;
};

class Reading
{
public:
    Reading(const QStringList &categories, qint64 firstSerial, const Timestamp &now)
        : m_serial(firstSerial)
        , m_now(now)
    {
        for (const QString &name : categories)
            m_categories.insert(name.toLower(), name);
    }

    void take(const HtmlTokenizer::Token &token);
    BookmarkFileReader::Result finish()
    {
        close();
        return std::move(m_result);
    }

private:
    enum class Collecting { Nothing, Title, FolderName, Description };
    struct Pending
    {
        QString url;
        QString title;
        QString description;
        QString tags;
        std::optional<Timestamp> added;
        std::optional<Timestamp> modified;
        bool favourite = false;
    };

    void close();
    void closeText();
    [[nodiscard]] QString categoryFor(const QString &folder, bool browserFolder);

    BookmarkFileReader::Result m_result;
    QHash<QString, QString> m_categories; // lower-cased name: the name to file under
    qint64 m_serial;
    Timestamp m_now;
    QList<Folder> m_folders;
    std::optional<Folder> m_nextFolder; // named by an <H3>, opened by the <DL> after it
    bool m_nextFolderIsBrowsers = false;
    std::optional<Pending> m_bookmark;
    Collecting m_collecting = Collecting::Nothing;
    QByteArray m_text;
    bool m_textHasBreaks = false;
    QString m_textWithBreaks;
};

QString Reading::categoryFor(const QString &folder, bool browserFolder)
{
    const QString name = folder.trimmed();
    if (name.isEmpty() || browserFolder || BookmarkFileReader::isBrowserTopFolder(name))
        return u"General"_s;
    const QString key = name.toLower();
    if (const auto found = m_categories.constFind(key); found != m_categories.cend())
        return *found;
    m_categories.insert(key, name);
    m_result.newCategories.append(name);
    return name;
}

// Ends the text being collected: the title, folder name or description it belongs to takes it.
void Reading::closeText()
{
    if (m_collecting == Collecting::Nothing)
        return;
    QString text;
    if (m_textHasBreaks) {
        m_textWithBreaks += decoded(m_text);
        // <br> stands for a line break; the layout's breaks and indentation around the whole go.
        text = m_textWithBreaks.trimmed();
    } else {
        text = decodedText(m_text);
    }
    switch (m_collecting) {
    case Collecting::Title:
        if (m_bookmark)
            m_bookmark->title = text;
        break;
    case Collecting::Description:
        if (m_bookmark)
            m_bookmark->description = text;
        break;
    case Collecting::FolderName:
        m_nextFolder = Folder { text, m_nextFolderIsBrowsers, std::nullopt };
        break;
    case Collecting::Nothing:
        break;
    }
    m_collecting = Collecting::Nothing;
    m_text.clear();
    m_textHasBreaks = false;
    m_textWithBreaks.clear();
}

// Ends the entry being read: a bookmark goes into the result.
void Reading::close()
{
    closeText();
    if (!m_bookmark)
        return;
    Pending bookmark = *std::exchange(m_bookmark, std::nullopt);
    QString category = u"General"_s;
    if (!m_folders.isEmpty()) {
        Folder &folder = m_folders.last();
        if (!folder.category)
            folder.category = categoryFor(folder.name, folder.browsers);
        category = *folder.category;
    }
    const QString title = bookmark.title.isEmpty() ? bookmark.url : bookmark.title;
    const Timestamp created = bookmark.added.value_or(m_now);
    const Timestamp updated = bookmark.modified.value_or(created);
    m_result.references.append(Reference(m_serial++, bookmark.url, title, bookmark.description, category, bookmark.tags,
        bookmark.favourite, std::nullopt, created, updated));
}

void Reading::take(const HtmlTokenizer::Token &token)
{
    using Kind = HtmlTokenizer::Kind;
    if (token.kind == Kind::Text) {
        if (m_collecting != Collecting::Nothing)
            m_text.append(token.text);
        return;
    }
    const bool start = token.kind == Kind::StartTag;
    if (token.is("a")) {
        if (!start) {
            if (m_collecting == Collecting::Title)
                closeText();
            return;
        }
        close();
        const QString url = decoded(token.attribute("href")).trimmed();
        if (!BookmarkFileReader::isWebLink(url)) {
            ++m_result.notWebLinks;
            return;
        }
        Pending bookmark;
        bookmark.url = url;
        bookmark.tags = tagsOf(token.attribute("tags"));
        bookmark.added = timeOf(token.attribute("add_date"));
        bookmark.modified = timeOf(token.attribute("last_modified"));
        const QByteArrayView favourite = token.attribute("nookmark_favourite");
        bookmark.favourite = !favourite.isNull() && favourite.trimmed() != "0" && favourite.trimmed() != "false";
        m_bookmark = std::move(bookmark);
        m_collecting = Collecting::Title;
    } else if (token.is("h3")) {
        if (!start) {
            if (m_collecting == Collecting::FolderName)
                closeText();
            return;
        }
        close();
        m_nextFolder.reset();
        m_nextFolderIsBrowsers = !token.attribute("personal_toolbar_folder").isNull()
            || !token.attribute("unfiled_bookmarks_folder").isNull();
        m_collecting = Collecting::FolderName;
    } else if (token.is("dd")) {
        if (!start)
            return;
        // Only a description right after a bookmark belongs to it; a folder's is dropped.
        const bool forBookmark
            = m_bookmark.has_value() && (m_collecting == Collecting::Nothing || m_collecting == Collecting::Title);
        closeText();
        if (forBookmark)
            m_collecting = Collecting::Description;
    } else if (token.is("br")) {
        if (m_collecting == Collecting::Description || m_collecting == Collecting::Title) {
            m_textWithBreaks += (m_textHasBreaks ? decoded(m_text) : decoded(m_text.trimmed())) + u'\n';
            m_text.clear();
            m_textHasBreaks = true;
        }
    } else if (token.is("dt")) {
        if (start)
            close();
    } else if (token.is("dl")) {
        close();
        if (start) {
            m_folders.append(m_nextFolder.value_or(Folder {}));
            m_nextFolder.reset();
        } else if (!m_folders.isEmpty()) {
            m_folders.removeLast();
        }
    } else if (token.is("h1") || token.is("title")) {
        // The file's own heading names no folder.
        close();
    }
}

} // namespace

bool BookmarkFileReader::isBrowserTopFolder(const QString &name)
{
    static const QStringList names { u"bookmarks toolbar"_s, u"bookmarks bar"_s, u"bookmarks menu"_s,
        u"other bookmarks"_s, u"unsorted bookmarks"_s, u"mobile bookmarks"_s, u"favorites bar"_s, u"favourites bar"_s,
        u"other favorites"_s, u"other favourites"_s, u"mobile favorites"_s };
    return names.contains(name.trimmed().toLower());
}

bool BookmarkFileReader::isWebLink(QStringView url)
{
    return !url.isEmpty() && !url.startsWith(u"place:", Qt::CaseInsensitive)
        && !url.startsWith(u"javascript:", Qt::CaseInsensitive) && !url.startsWith(u"data:", Qt::CaseInsensitive);
}

BookmarkFileReader::Result BookmarkFileReader::read(
    QByteArrayView html, const QStringList &categories, qint64 firstSerial, const Timestamp &now)
{
    if (html.startsWith("\xEF\xBB\xBF"))
        html = html.sliced(3);
    Reading reading(categories, firstSerial, now);
    HtmlTokenizer tokenizer(html);
    HtmlTokenizer::Token token;
    while (tokenizer.next(token))
        reading.take(token);
    return reading.finish();
}
