#include "linkparser/link_parser_service.h"
#include "stub_http_server.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(StubResponse)

char *toString(const ParsedLink &link)
{
    return QTest::toString(
        u"(%1 | %2 | %3 | %4)"_s.arg(link.title(), link.description(), link.category(), link.tags().join(u"; ")));
}

namespace {

StubResponse html(const QByteArray &body, const QByteArray &contentType = "text/html; charset=utf-8")
{
    StubResponse response;
    response.headers = { { "Content-Type", contentType } };
    response.body = body;
    return response;
}

StubResponse redirectTo(const QByteArray &location)
{
    StubResponse response;
    response.status = 302;
    response.headers = { { "Location", location } };
    return response;
}

QByteArray htmlFixture(const QString &name)
{
    QFile file(QStringLiteral(NOOKMARK_TEST_DATA "/html/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

ParsedLink parse(const QString &url)
{
    return QCoro::waitFor(LinkParserService::instance().parse(url));
}

const QStringList &requestedHosts()
{
    // Every host a test names; all of them are served by the stub.
    static const QStringList hosts = { u"www.youtube.com"_s, u"youtube.com"_s, u"youtu.be"_s, u"www.bbc.co.uk"_s,
        u"www.example.org"_s, u"news.google.com"_s };
    return hosts;
}

} // namespace

class TestLinkParserService : public QObject
{
    Q_OBJECT

private:
    StubHttpServer *m_stub = nullptr;

    [[nodiscard]] QString stubUrl(const QString &path) const { return m_stub->url(path).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_stub = new StubHttpServer(this);
        QHash<QString, QUrl> redirects;
        for (const QString &host : requestedHosts())
            redirects.insert(host, m_stub->url());
        LinkParserService::instance().setHostRedirectForTesting(redirects);
    }

    void init() { m_stub->clearRequests(); }

    // Links recognised from their text alone never reach the network.
    void offlineSuggestions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("tags");

        const QStringList youTube = { u"YouTube"_s, u"Video"_s };
        const QStringList wikipedia = { u"Wikipedia"_s, u"Reference"_s };
        QTest::addRow("youtube shorts path") << u"https://www.youtube.com/shorts/abc"_s << u"YouTube Video"_s
                                             << u"YouTube video"_s << u"Technology"_s << youTube;
        QTest::addRow("youtube channel") << u"https://www.youtube.com/@somechannel"_s << u"YouTube Video"_s
                                         << u"YouTube video"_s << u"Technology"_s << youTube;
        QTest::addRow("wikipedia accented, fragment dropped")
            << u"https://en.wikipedia.org/wiki/Caf%C3%A9_au_lait#History"_s << u"Café au lait"_s
            << u"Wikipedia: Café au lait"_s << u"Books"_s << wikipedia;
        QTest::addRow("wikipedia slash and plus kept")
            << u"https://en.wikipedia.org/wiki/AC/DC+more?action=edit"_s << u"AC/DC+more"_s
            << u"Wikipedia: AC/DC+more"_s << u"Books"_s << wikipedia;
        QTest::addRow("wikipedia unencoded letters")
            << u"https://de.wikipedia.org/wiki/Köln"_s << u"Köln"_s << u"Wikipedia: Köln"_s << u"Books"_s << wikipedia;
        QTest::addRow("wikipedia long article cut")
            << u"https://en.wikipedia.org/wiki/"_s + QString(1200, u'A') << QString(1000, u'A')
            << u"Wikipedia: "_s + QString(1000, u'A') << u"Books"_s << wikipedia;
        QTest::addRow("wikipedia without article") << u"https://www.wikipedia.org/"_s << u"Wikipedia Article"_s
                                                   << u"Wikipedia: Wikipedia Article"_s << u"Books"_s << wikipedia;
        QTest::addRow("wikipedia bad escape")
            << u"https://en.wikipedia.org/wiki/100%_sure"_s << u"en.wikipedia.org"_s
            << u"Reference from en.wikipedia.org"_s << u"General"_s << QStringList { u"en"_s };
        QTest::addRow("wikipedia invalid utf-8")
            << u"https://en.wikipedia.org/wiki/Bad%C3%28"_s << u"en.wikipedia.org"_s
            << u"Reference from en.wikipedia.org"_s << u"General"_s << QStringList { u"en"_s };
        const QStringList maps = { u"Maps"_s, u"Location"_s };
        QTest::addRow("maps short link") << u"https://maps.app.goo.gl/xyz"_s << u"Google Maps Location"_s
                                         << u"Location on Google Maps"_s << u"Location"_s << maps;
        QTest::addRow("maps path") << u"https://www.google.com/maps/place/Somewhere"_s << u"Google Maps Location"_s
                                   << u"Location on Google Maps"_s << u"Location"_s << maps;
        QTest::addRow("unparsable") << u"http://[::1"_s << u"Unknown source"_s << u"Reference from Unknown source"_s
                                    << u"General"_s << QStringList { u"Unknown source"_s };
        QTest::addRow("bad port") << u"http://example.org:99999/"_s << u"Unknown source"_s
                                  << u"Reference from Unknown source"_s << u"General"_s
                                  << QStringList { u"Unknown source"_s };
        QTest::addRow("single word") << u"bookmark"_s << QString() << u"Reference from "_s << u"General"_s
                                     << QStringList { QString() };
        QTest::addRow("host and path without scheme")
            << u"example.org/page"_s << QString() << u"Reference from "_s << u"General"_s << QStringList { QString() };
        QTest::addRow("local file is not read") << u"file:///etc/hostname"_s << QString() << u"Reference from "_s
                                                << u"General"_s << QStringList { QString() };
    }

    void offlineSuggestions()
    {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, category);
        QFETCH(QStringList, tags);
        QCOMPARE(parse(url), ParsedLink(title, description, category, tags));
        QVERIFY(m_stub->requests().isEmpty());
    }

    void youTubeIdAndOEmbedRequest_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("target");
        QTest::addRow("short link with query")
            << u"https://youtu.be/abc?t=5"_s
            << QByteArray("/oembed?url=https://www.youtube.com/watch?v=abc&format=json");
        QTest::addRow("watch page") << u"https://www.youtube.com/watch?v=abc&list=x"_s
                                    << QByteArray("/oembed?url=https://www.youtube.com/watch?v=abc&format=json");
        QTest::addRow("short link wins over v")
            << u"https://youtu.be/abc?v=other"_s
            << QByteArray("/oembed?url=https://www.youtube.com/watch?v=abc&format=json");
        QTest::addRow("v as a later parameter")
            << u"https://m.youtube.com/watch?feature=share&v=x_Y-9"_s
            << QByteArray("/oembed?url=https://www.youtube.com/watch?v=x_Y-9&format=json");
    }

    void youTubeIdAndOEmbedRequest()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, target);
        m_stub->route(u"/oembed"_s, html("{\"title\":\"Clip\",\"author_name\":\"Someone\"}", "application/json"));
        const ParsedLink link = parse(url);
        QCOMPARE(link, ParsedLink(u"Clip"_s, u"YouTube: Clip"_s, u"Technology"_s, { u"YouTube"_s, u"Video"_s }));
        QCOMPARE(m_stub->requests().size(), 1);
        QCOMPARE(m_stub->requests().first().target, target);
        // The oEmbed request carries no header of ours.
        QVERIFY(!m_stub->requests().first().headers.value("user-agent").contains("Nookmark"));
    }

    void oEmbedTitle_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title"); // empty: the defaults

        QTest::addRow("ampersand escape") << 200 << QByteArray("{\"title\":\"Tom \\u0026 Jerry\"}") << u"Tom & Jerry"_s;
        QTest::addRow("angle escapes") << 200 << QByteArray("{\"title\":\"\\u003cb\\u003e\"}") << u"<b>"_s;
        QTest::addRow("escaped quote kept whole")
            << 200 << QByteArray("{\"title\":\"Say \\\"hi\\\" now\",\"x\":\"y\"}") << u"Say \"hi\" now"_s;
        QTest::addRow("apostrophe and backslash")
            << 200 << QByteArray("{\"title\":\"it\\'s a\\\\b\"}") << u"it's a\\b"_s;
        QTest::addRow("other escapes stay") << 200 << QByteArray("{\"title\":\"line\\nbreak\"}") << u"line\\nbreak"_s;
        QTest::addRow("replacement order") << 200 << QByteArray("{\"title\":\"\\\\u0026\"}") << u"\\&"_s;
        QTest::addRow("utf-8 body") << 200 << QByteArray("{\"title\":\"Café\"}") << u"Café"_s;
        QTest::addRow("first title member") << 200 << QByteArray("{\"title\":\"One\",\"title\":\"Two\"}") << u"One"_s;
        QTest::addRow("long title cut") << 200 << QByteArray("{\"title\":\"" + QByteArray(5000, 'x') + "\"}")
                                        << QString(1000, u'x');
        QTest::addRow("white space only") << 200 << QByteArray("{\"title\":\"   \"}") << QString();
        QTest::addRow("white space after colon") << 200 << QByteArray("{\"title\": \"Spaced\"}") << QString();
        QTest::addRow("empty title") << 200 << QByteArray("{\"title\":\"\"}") << QString();
        QTest::addRow("unterminated title") << 200 << QByteArray("{\"title\":\"never ends") << QString();
        QTest::addRow("not found status") << 404 << QByteArray("{\"title\":\"Hidden\"}") << QString();
        QTest::addRow("server error") << 500 << QByteArray("{\"title\":\"Hidden\"}") << QString();
    }

    void oEmbedTitle()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        StubResponse response = html(body, "application/json");
        response.status = status;
        m_stub->route(u"/oembed"_s, response);
        const ParsedLink link = parse(u"https://youtu.be/abc"_s);
        const QStringList tags = { u"YouTube"_s, u"Video"_s };
        if (title.isEmpty())
            QCOMPARE(link, ParsedLink(u"YouTube Video"_s, u"YouTube video"_s, u"Technology"_s, tags));
        else
            QCOMPARE(link, ParsedLink(title, u"YouTube: "_s + title, u"Technology"_s, tags));
    }

    void pageTitle_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title"); // empty: the title element gave nothing

        QTest::addRow("plain") << QByteArray("text/html; charset=utf-8")
                               << QByteArray("<html><head><title>Hello page</title></head></html>") << u"Hello page"_s;
        QTest::addRow("capitals and attributes")
            << QByteArray("text/html") << QByteArray("<HTML><TITLE lang=\"en\">Loud</TITLE>") << u"Loud"_s;
        QTest::addRow("spaces and suffix cut")
            << QByteArray("text/html") << QByteArray("<title>\n  Story - BBC News \n</title>") << u"Story"_s;
        QTest::addRow("suffix cut once") << QByteArray("text/html")
                                         << QByteArray("<title>Topic | Wikipedia - YouTube</title>")
                                         << u"Topic | Wikipedia"_s;
        QTest::addRow("white space collapsed")
            << QByteArray("text/html") << QByteArray("<title>Two\n\tlines \r\n  here</title>") << u"Two lines here"_s;
        QTest::addRow("references decoded before the suffix cut")
            << QByteArray("text/html") << QByteArray("<title>Fish &amp; chips&nbsp;- BBC News</title>")
            << u"Fish & chips"_s;
        QTest::addRow("first title only")
            << QByteArray("text/html") << QByteArray("<title>First</title><title>Second</title>") << u"First"_s;
        QTest::addRow("latin-1 named") << QByteArray("text/html; charset=ISO-8859-1")
                                       << QByteArray("<title>Caf\xe9</title>") << u"Café"_s;
        QTest::addRow("latin-1 by default")
            << QByteArray("text/html") << QByteArray("<title>Caf\xc3\xa9</title>") << u"Caf\u00c3\u00a9"_s;
        QTest::addRow("quoted utf-8 charset")
            << QByteArray("text/html; Charset=\"UTF-8\"") << QByteArray("<title>Caf\xc3\xa9</title>") << u"Café"_s;
        QTest::addRow("json is utf-8") << QByteArray("application/json")
                                       << QByteArray("{\"x\":\"<title>Caf\xc3\xa9</title>\"}") << u"Café"_s;
        QTest::addRow("windows-1252") << QByteArray("text/html; charset=windows-1252")
                                      << QByteArray("<title>\x93quoted\x94</title>") << u"\u201cquoted\u201d"_s;
        QTest::addRow("latin-1 label read as windows-1252")
            << QByteArray("text/html; charset=iso-8859-1") << QByteArray("<title>\x93quoted\x94</title>")
            << u"\u201cquoted\u201d"_s;
        QTest::addRow("unknown charset falls back")
            << QByteArray("text/html; charset=x-no-such-charset") << QByteArray("<title>Caf\xe9 \x93ok\x94</title>")
            << u"Café \u201cok\u201d"_s;
        QTest::addRow("no content type") << QByteArray() << QByteArray("<title>Bare</title>") << u"Bare"_s;
        QTest::addRow("white space only") << QByteArray("text/html") << QByteArray("<title>   </title>") << QString();
    }

    void pageTitle()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        StubResponse response;
        response.body = body;
        if (!contentType.isEmpty())
            response.headers = { { "Content-Type", contentType } };
        m_stub->route(u"/page"_s, response);
        const ParsedLink link = parse(u"https://www.example.org/page"_s);
        QCOMPARE(link, ParsedLink(title, u"From example.org"_s, u"General"_s, { u"example"_s }));
        QCOMPARE(m_stub->requests().size(), 1);
        QCOMPARE(m_stub->requests().first().headers.value("user-agent"), QByteArray("Mozilla/5.0 Nookmark/1.0"));
    }

    // The charset comes from a byte-order mark, the header, a <meta> early in the page, in that
    // order, else the fallback.
    void pageCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");

        const QString cafe = u"Café crème"_s;
        QTest::addRow("meta charset only") << QByteArray("text/html") << htmlFixture(u"meta-charset.html"_s) << cafe;
        QTest::addRow("http-equiv") << QByteArray("text/html") << htmlFixture(u"http-equiv.html"_s) << u"Привет, мир"_s;
        QTest::addRow("utf-8 mark") << QByteArray("text/html") << htmlFixture(u"bom-utf8.html"_s) << cafe;
        QTest::addRow("utf-16 mark") << QByteArray("text/html") << htmlFixture(u"bom-utf16le.html"_s) << cafe;
        QTest::addRow("mark wins over header")
            << QByteArray("text/html; charset=iso-8859-1") << htmlFixture(u"bom-utf8.html"_s) << cafe;
        QTest::addRow("header wins over meta")
            << QByteArray("text/html; charset=utf-8") << htmlFixture(u"header-wins.html"_s) << cafe;
        QTest::addRow("unknown header charset, meta read")
            << QByteArray("text/html; charset=x-no-such-charset") << htmlFixture(u"meta-charset.html"_s) << cafe;
        QTest::addRow("meta after the first 1,024 bytes") << QByteArray("text/html")
                                                          << QByteArray("<html><head><!--" + QByteArray(1024, ' ')
                                                                 + "--><meta charset=\"utf-8\">"
                                                                   "<title>Caf\xc3\xa9</title>")
                                                          << u"Caf\u00c3\u00a9"_s;
        QTest::addRow("meta inside another tag's value")
            << QByteArray("text/html")
            << QByteArray("<html><body data-x='<meta charset=\"utf-8\">'><title>Caf\xc3\xa9</title>")
            << u"Caf\u00c3\u00a9"_s;
        QTest::addRow("character references") << QByteArray("text/html") << htmlFixture(u"entities.html"_s)
                                              << u"Tom & Jerry – Café “live” <3 &bogus; \ufffd"_s;
    }

    void pageCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        m_stub->route(u"/page"_s, html(body, contentType));
        QCOMPARE(parse(u"https://www.example.org/page"_s),
            ParsedLink(title, u"From example.org"_s, u"General"_s, { u"example"_s }));
    }

    // A page title is stored collapsed and cut, never longer than 1,000 characters.
    void pageTitleBound_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("title");

        QTest::addRow("cut at 1,000") << QString(1500, u'a') << QString(1000, u'a');
        QTest::addRow("1,000 kept whole") << QString(1000, u'a') << QString(1000, u'a');
        const QString smiley = u"\U0001F600"_s;
        QTest::addRow("surrogate pair not split") << QString(999, u'a') + smiley << QString(999, u'a');
        QTest::addRow("surrogate pair that fits")
            << QString(998, u'a') + smiley + u"b"_s << QString(998, u'a') + smiley;
        QTest::addRow("collapsed before the cut, no trailing space")
            << u"  abc\n\t"_s.repeated(400) << u"abc "_s.repeated(250).chopped(1);
        QTest::addRow("references count once decoded") << u"&amp;"_s.repeated(1200) << QString(1000, u'&');
    }

    void pageTitleBound()
    {
        QFETCH(QString, written);
        QFETCH(QString, title);
        m_stub->route(u"/long"_s, html("<html><head><title>" + written.toUtf8() + "</title></head></html>"));
        QCOMPARE(parse(u"https://www.example.org/long"_s),
            ParsedLink(title, u"From example.org"_s, u"General"_s, { u"example"_s }));
    }

    // Every way the page can fail leaves the suggestion derived from the host.
    void pageFailure_data()
    {
        QTest::addColumn<StubResponse>("response");

        StubResponse notFound = html("<title>Missing</title>");
        notFound.status = 404;
        QTest::addRow("not found") << notFound;
        StubResponse created = html("<title>Made</title>");
        created.status = 201;
        QTest::addRow("status other than 200") << created;
        QTest::addRow("no title element") << html("<html><body>Hi</body></html>");
        QTest::addRow("content type without a type") << html("<title>Hidden</title>", "; charset=utf-8");
        QTest::addRow("invalid utf-8") << html("<title>Bad \xff\xfe bytes</title>", "text/html; charset=utf-8");
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char(i * 7 % 256));
        QTest::addRow("binary body") << html(binary, "application/octet-stream");
    }

    void pageFailure()
    {
        QFETCH(StubResponse, response);
        m_stub->route(u"/fail"_s, response);
        QCOMPARE(parse(u"https://www.example.org/fail"_s),
            ParsedLink(u"example.org"_s, u"Reference from example.org"_s, u"General"_s, { u"example"_s }));
    }

    void hostRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("tags");
        QTest::addRow("news") << u"https://www.bbc.co.uk/news/1"_s << u"bbc.co.uk"_s << u"News"_s
                              << QStringList { u"News"_s, u"bbc"_s };
        QTest::addRow("google") << u"https://news.google.com/x"_s << u"news.google.com"_s << u"Technology"_s
                                << QStringList { u"Google"_s };
        QTest::addRow("upper-case youtube address") << u"HTTPS://WWW.YOUTUBE.COM/WATCH?V=ABC"_s << u"youtube.com"_s
                                                    << u"Technology"_s << QStringList { u"YouTube"_s, u"Video"_s };
        QTest::addRow("other host") << u"https://www.example.org/none"_s << u"example.org"_s << u"General"_s
                                    << QStringList { u"example"_s };
    }

    void hostRules()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(QString, category);
        QFETCH(QStringList, tags);
        // Nothing is routed: the stub answers 404, so the host decides everything.
        QCOMPARE(parse(url), ParsedLink(host, u"Reference from "_s + host, category, tags));
        QCOMPARE(m_stub->requests().size(), 1);
    }

    void redirects()
    {
        for (int hop = 1; hop <= 6; ++hop)
            m_stub->route(u"/hop%1"_s.arg(hop), redirectTo("/hop" + QByteArray::number(hop + 1)));
        m_stub->route(u"/hop7"_s, html("<title>Arrived</title>"));
        m_stub->route(u"/loop"_s, redirectTo("/loop"));
        const ParsedLink arrived(u"Arrived"_s, u"From 127.0.0.1"_s, u"General"_s, { u"127"_s });
        const ParsedLink fallback(u"127.0.0.1"_s, u"Reference from 127.0.0.1"_s, u"General"_s, { u"127"_s });

        QCOMPARE(parse(stubUrl(u"/hop2"_s)), arrived); // five redirects
        QCOMPARE(parse(stubUrl(u"/hop1"_s)), fallback); // six
        m_stub->clearRequests();
        QCOMPARE(parse(stubUrl(u"/loop"_s)), fallback);
        // The first request and five redirects; the exact limit is checked above. Qt now and then
        // resends a request on a fresh connection, so this only bounds the loop: an endless one
        // would run to the time limit with hundreds of requests.
        QVERIFY2(m_stub->requests().size() <= 12, qPrintable(QString::number(m_stub->requests().size())));
    }

    void unreachableHost()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        QCOMPARE(parse(u"http://127.0.0.1:%1/page"_s.arg(port)),
            ParsedLink(u"127.0.0.1"_s, u"Reference from 127.0.0.1"_s, u"General"_s, { u"127"_s }));
    }

    // Only the head of a huge page is read: a title there is found, one far into the body is not.
    void hugePage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");

        const QByteArray filler(20 * 1024 * 1024, 'x');
        QTest::addRow("title at the start")
            << "<html><head><title>Big one</title></head><body>" + filler << u"Big one"_s;
        QTest::addRow("title past the first 1.5 MB")
            << "<html><head>" + filler.left(1536 * 1024) + "<title>Too late</title>" + filler << u"127.0.0.1"_s;
        QTest::addRow("unterminated title") << "<html><head><title>" + filler << u"127.0.0.1"_s;
    }

    void hugePage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        m_stub->route(u"/huge"_s, html(body));
        QCOMPARE(parse(stubUrl(u"/huge"_s)).title(), title);
    }

    // Slow or silent servers are cut off at the limit; the parses run side by side.
    void timeLimits()
    {
        StubResponse silent;
        silent.silent = true;
        StubResponse dripping = html("<title>Slow</title>" + QByteArray(60, ' '));
        dripping.byteInterval = 1s;
        StubResponse slowOEmbed = html("{\"title\":\"Late\"}", "application/json");
        slowOEmbed.byteInterval = 1s;
        m_stub->route(u"/silent"_s, silent);
        m_stub->route(u"/drip"_s, dripping);
        m_stub->route(u"/oembed"_s, slowOEmbed);

        QElapsedTimer clock;
        clock.start();
        auto silentPage = LinkParserService::instance().parse(stubUrl(u"/silent"_s));
        auto drippingPage = LinkParserService::instance().parse(stubUrl(u"/drip"_s));
        auto oEmbed = LinkParserService::instance().parse(u"https://youtu.be/slow"_s);
        const ParsedLink fallback(u"127.0.0.1"_s, u"Reference from 127.0.0.1"_s, u"General"_s, { u"127"_s });
        QCOMPARE(QCoro::waitFor(oEmbed),
            ParsedLink(u"YouTube Video"_s, u"YouTube video"_s, u"Technology"_s, { u"YouTube"_s, u"Video"_s }));
        QCOMPARE(QCoro::waitFor(silentPage), fallback);
        QCOMPARE(QCoro::waitFor(drippingPage), fallback);
        // Without the limit the dripping body alone would take over a minute.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestLinkParserService)
#include "tst_link_parser_service.moc"
