#include "bookmarks/bookmark_file_reader.h"
#include "bookmarks/bookmark_file_writer.h"
#include "bookmarks/html_tokenizer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(NOOKMARK_TEST_DATA) + u"/bookmarks/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

const Timestamp kNow = Timestamp::fromSecondsSinceEpoch(1'800'000'000);

// "category | title | url | description | tags | favourite | created | updated" (times in seconds).
QStringList described(const QList<Reference> &references)
{
    QStringList lines;
    for (const Reference &r : references) {
        lines.append(QStringList { r.category(), r.title(), r.url(), r.description(), r.tags(),
            r.isFavourite() ? u"★"_s : u"-"_s, QString::number(r.createdAt().secondsSinceEpoch()),
            QString::number(r.updatedAt().secondsSinceEpoch()) }
                         .join(u" | "_s));
    }
    return lines;
}

QString tokens(QByteArrayView html)
{
    QStringList out;
    HtmlTokenizer tokenizer(html);
    HtmlTokenizer::Token token;
    while (tokenizer.next(token)) {
        switch (token.kind) {
        case HtmlTokenizer::Kind::Text:
            out.append(u"'"_s + QString::fromUtf8(token.text) + u"'"_s);
            break;
        case HtmlTokenizer::Kind::EndTag:
            out.append(u"/"_s + QString::fromUtf8(token.name));
            break;
        case HtmlTokenizer::Kind::StartTag: {
            QString tag = QString::fromUtf8(token.name);
            for (const auto &attribute : token.attributes)
                tag += u' ' + QString::fromUtf8(attribute.name) + u'=' + QString::fromUtf8(attribute.value);
            out.append(u"<"_s + tag + u">"_s);
        }
        }
    }
    return out.join(u' ');
}

// A few thousand variations of the fixtures: bytes dropped, repeated, replaced by the characters
// that steer a tokenizer, and cut short anywhere.
QList<QByteArray> fuzzedCorpus()
{
    const QList<QByteArray> seeds { fixture(u"firefox.html"_s), fixture(u"chrome.html"_s),
        fixture(u"odd_casing_unclosed.html"_s) };
    static const QByteArray steering = "<>/\"'=&#;! \n-\xC3\xA9\xFF"_ba;
    QRandomGenerator random(20240501);
    QList<QByteArray> corpus;
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = seeds.at(i % seeds.size());
        const int edits = 1 + int(random.bounded(12));
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const qsizetype at = random.bounded(bytes.size());
            switch (random.bounded(5)) {
            case 0:
                bytes.remove(at, 1 + random.bounded(40));
                break;
            case 1:
                bytes.insert(at, bytes.mid(random.bounded(bytes.size()), random.bounded(60)));
                break;
            case 2:
                bytes[at] = steering.at(random.bounded(steering.size()));
                break;
            case 3:
                bytes.truncate(at);
                break;
            default:
                bytes[at] = char(random.bounded(256));
            }
        }
        corpus.append(bytes);
    }
    for (int i = 0; i < 200; ++i) { // noise made only of the steering characters and letters
        QByteArray bytes;
        for (int n = 0; n < 400; ++n)
            bytes.append(
                random.bounded(2) ? steering.at(random.bounded(steering.size())) : char('a' + random.bounded(4)));
        corpus.append(bytes);
    }
    return corpus;
}

} // namespace

class TestBookmarkFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenizer_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("expected");
        QTest::addRow("quoting of every kind")
            << "<A HREF=\"x y\" b='1 \"2\"' c=3 d>t</A>"_ba << u"<A HREF=x y b=1 \"2\" c=3 d=> 't' /A"_s;
        QTest::addRow("spaces around =, a > inside quotes") << "<a href = 'a>b' >x"_ba << u"<a href=a>b> 'x'"_s;
        QTest::addRow("comments and doctype are skipped") << "<!DOCTYPE x><!-- <a href=no> -->y"_ba << u"'y'"_s;
        QTest::addRow("a lone < is text") << "1 < 2 <3"_ba << u"'1 < 2 <3'"_s;
        QTest::addRow("title is raw text") << "<TITLE>a <b> c</title>d"_ba << u"<TITLE> 'a <b> c' /title 'd'"_s;
        QTest::addRow("unterminated quote runs to the end") << "<a href=\"x>y"_ba << u"<a href=x>y>"_s;
        QTest::addRow("end tag's attributes are dropped") << "</DL foo=1><p>"_ba << u"/DL <p>"_s;
        QTest::addRow("self-closing slash") << "<br/>x<br />"_ba << u"<br> 'x' <br>"_s;
    }
    void tokenizer()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, expected);
        QCOMPARE(tokens(html), expected);
    }

    void reader_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("newCategories");
        QTest::addColumn<int>("notWebLinks");
        const QString now = QString::number(kNow.secondsSinceEpoch());
        QTest::addRow("as one browser writes it")
            << u"firefox.html"_s << QStringList { u"General"_s, u"TALKS"_s }
            << QStringList {
                   u"TALKS | Keynote: Speaking & Listening | https://www.youtube.com/watch?v=abc123 | "
                   u"Why \"less\" is more — notes | speaking, keynote | - | 1695000000 | 1696000000"_s,
                   u"Rhetoric | Rhetoric – Wikipedia | https://en.wikipedia.org/wiki/Rhetoric |  |  | - | 1691000000 | 1691000000"_s,
                   u"TALKS | Back in Talks | https://example.org/after-subfolder |  |  | - | 1692000000 | 1692000000"_s,
                   u"General | News | https://news.example.com/ |  |  | - | 1693000000 | 1693000000"_s,
                   u"General | https://unsorted.example/ | https://unsorted.example/ |  |  | - | 1694000000 | 1694000000"_s,
               }
            << QStringList { u"Rhetoric"_s } << 2;
        QTest::addRow("as another writes it")
            << u"chrome.html"_s << QStringList { u"General"_s, u"Research"_s }
            << QStringList {
                   u"General | GitHub | https://github.com/ |  |  | - | 1600000100 | 1600000100"_s,
                   u"Research | Ein Papier über Bücher | https://arxiv.org/abs/1234.5678 |  |  | - | 1600000300 | 1600000300"_s,
                   u"General | 日本語のタイトル | https://example.com/café |  |  | - | 1600000400 | 1600000400"_s,
               }
            << QStringList {} << 1;
        QTest::addRow("lower case, unquoted, unclosed")
            << u"odd_casing_unclosed.html"_s << QStringList { u"General"_s }
            << QStringList {
                   u"Recipes | Soup\u00A0& bread | https://food.example/soup?utm_source=x | Line one\nline two | "
                   u"soup, winter | - | 1500000000 | 1500000000"_s,
                   u"Recipes | Pie 'n' mash | https://food.example/pie |  |  | - | 1500000001 | 1500000001"_s,
                   u"Recipes | Unclosed <b> title | https://food.example/broken |  |  | - | "_s + now + u" | "_s + now,
                   u"General | Root level | https://plain.example/ |  |  | - | "_s + now + u" | "_s + now,
               }
            << QStringList { u"Recipes"_s } << 0;
    }
    void reader()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, categories);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, newCategories);
        QFETCH(int, notWebLinks);
        const BookmarkFileReader::Result result = BookmarkFileReader::read(fixture(file), categories, 41, kNow);
        QCOMPARE(described(result.references), expected);
        QCOMPARE(result.newCategories, newCategories);
        QCOMPARE(result.notWebLinks, notWebLinks);
        for (qsizetype i = 0; i < result.references.size(); ++i)
            QCOMPARE(result.references.at(i).sl(), 41 + i);
    }

    // What we write comes back exactly: every field a reference carries in the file.
    void roundTrip()
    {
        const Timestamp created = Timestamp::fromSecondsSinceEpoch(1'700'000'000);
        const Timestamp updated = Timestamp::fromSecondsSinceEpoch(1'710'000'000);
        const QList<Reference> library {
            Reference(1, u"https://example.com/a?x=1&y=<2>&z=\"3\""_s, u"  Spaces at both ends  "_s,
                u"Line one\nLine two\r\n\tindented & <tagged> 'quoted' \"double\""_s, u"Tools & Tricks"_s,
                u"ai, c++, <b>"_s, true, std::nullopt, created, updated),
            Reference(2, u"https://example.com/ü"_s, u"Ünïcödé 😀 — &amp; as text"_s, QString(), u"General"_s, QString(),
                false, std::nullopt, created, created),
            Reference(3, u"https://example.com/c"_s, u"In a folder named like the browsers' own"_s, u" "_s,
                u"Research"_s, u"one"_s, false, std::nullopt, created, updated),
            Reference(4, u"https://example.com/d"_s, u"&#39; stays as typed"_s, u"<DD>not a tag</DD>"_s,
                u"Tools & Tricks"_s, QString(), true, std::nullopt, created, updated),
        };
        const QByteArray file
            = BookmarkFileWriter::write(library, { u"Research"_s, u"General"_s, u"Tools & Tricks"_s });
        QVERIFY(file.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"));
        QVERIFY(file.indexOf("<H3>Research</H3>") < file.indexOf("<H3>General</H3>"));
        QVERIFY(file.contains("TAGS=\"ai,c++,&lt;b&gt;\""));

        // Read into a library that has none of the categories yet: they come back as new ones.
        const BookmarkFileReader::Result read = BookmarkFileReader::read(file, { u"General"_s }, 1, kNow);
        QCOMPARE(read.notWebLinks, 0);
        QCOMPARE(read.newCategories, (QStringList { u"Research"_s, u"Tools & Tricks"_s }));
        QList<Reference> expected { library.at(2), library.at(1), library.at(0), library.at(3) };
        QCOMPARE(described(read.references), described(expected));
    }

    void writerFoldersFollowTheGivenOrderThenByName()
    {
        // Tags lose the blanks around them, also those beyond ASCII.
        const QList<Reference> library { Reference(1, u"https://a"_s, u"a"_s, {}, u"Zeta"_s,
                                             u"\u00A0spaced\u2003, plain ,,"_s, false),
            Reference(2, u"https://b"_s, u"b"_s, {}, u"Alpha"_s, {}, false),
            Reference(3, u"https://c"_s, u"c"_s, {}, u"Mid"_s, {}, false) };
        const QByteArray file = BookmarkFileWriter::write(library, { u"Mid"_s, u"Unused"_s });
        QVERIFY(!file.contains("Unused"));
        QVERIFY(file.contains("TAGS=\"spaced,plain\">a</A>"));
        QVERIFY(file.indexOf("<H3>Mid") < file.indexOf("<H3>Alpha"));
        QVERIFY(file.indexOf("<H3>Alpha") < file.indexOf("<H3>Zeta"));
    }

    // Damaged files never crash or hang the reader, and whatever it reads is well formed.
    void fuzzedFilesAreReadSafely()
    {
        for (const QByteArray &bytes : fuzzedCorpus()) {
            const BookmarkFileReader::Result result = BookmarkFileReader::read(bytes, { u"General"_s }, 1, kNow);
            for (qsizetype i = 0; i < result.references.size(); ++i) {
                const Reference &r = result.references.at(i);
                QVERIFY(BookmarkFileReader::isWebLink(r.url()));
                QVERIFY(!r.title().isEmpty());
                QVERIFY(!r.category().isEmpty());
                QCOMPARE(r.sl(), i + 1);
            }
            for (const QString &name : result.newCategories)
                QVERIFY(!name.trimmed().isEmpty());
        }
    }
};

QTEST_APPLESS_MAIN(TestBookmarkFiles)
#include "tst_bookmark_files.moc"
