#include "models/url_normaliser.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestUrlNormaliser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalise_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::addRow("scheme and host lower-cased, path case kept")
            << u"HTTPS://WWW.Example.COM/Some/Path"_s << u"https://www.example.com/Some/Path"_s;
        QTest::addRow("trailing slash of an empty path") << u"https://example.com/"_s << u"https://example.com"_s;
        QTest::addRow("trailing slash of a real path stays")
            << u"https://example.com/docs/"_s << u"https://example.com/docs/"_s;
        QTest::addRow("default https port") << u"https://example.com:443/a"_s << u"https://example.com/a"_s;
        QTest::addRow("default http port and slash") << u"http://example.com:80/"_s << u"http://example.com"_s;
        QTest::addRow("other port stays") << u"http://localhost:8080/"_s << u"http://localhost:8080"_s;
        QTest::addRow("https port on http stays") << u"http://example.com:443"_s << u"http://example.com:443"_s;
        QTest::addRow("utm parameters out, others kept in order")
            << u"https://shop.example/p?id=7&utm_source=news&utm_medium=mail&ref=a"_s
            << u"https://shop.example/p?id=7&ref=a"_s;
        QTest::addRow("only tracking: the question mark goes too")
            << u"https://example.com/?fbclid=IwAR0abc&UTM_Campaign=x&gclid=Cj0"_s << u"https://example.com"_s;
        QTest::addRow("a parameter that merely contains utm stays")
            << u"https://example.com/?autm_x=1&gclidx=2"_s << u"https://example.com?autm_x=1&gclidx=2"_s;
        QTest::addRow("fragment kept, tracking before it removed")
            << u"https://example.com/a?utm_source=x#Section-2"_s << u"https://example.com/a#Section-2"_s;
        QTest::addRow("a question mark inside the fragment is not a query")
            << u"https://example.com/#/route?utm_source=x"_s << u"https://example.com#/route?utm_source=x"_s;
        QTest::addRow("user info kept as written, host lowered")
            << u"ftp://Anon:Secret@FTP.Example.org:21/pub"_s << u"ftp://Anon:Secret@ftp.example.org/pub"_s;
        QTest::addRow("IPv6 host with a port") << u"http://[2001:DB8::1]:80/"_s << u"http://[2001:db8::1]"_s;
        QTest::addRow("IPv6 host without a port") << u"http://[::1]/x"_s << u"http://[::1]/x"_s;
        QTest::addRow("youtube ids are case-sensitive")
            << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&utm_source=share"_s
            << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
        QTest::addRow("surrounding spaces") << u"  https://Example.com/  "_s << u"https://example.com"_s;
        QTest::addRow("mailto keeps its address") << u"MAILTO:Someone@Example.com"_s << u"mailto:Someone@Example.com"_s;
        QTest::addRow("no scheme: as typed") << u"Example.com/Path"_s << u"Example.com/Path"_s;
        QTest::addRow("empty") << QString() << QString();
        QTest::addRow("non-ASCII host and path kept")
            << u"https://Bücher.example/Straße?utm_term=x&q=ä"_s << u"https://bücher.example/Straße?q=ä"_s;
    }
    void normalise()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(UrlNormaliser::normalise(url), expected);
        // A normal form is its own normal form.
        QCOMPARE(UrlNormaliser::normalise(expected), expected);
    }
};

QTEST_APPLESS_MAIN(TestUrlNormaliser)
#include "tst_url_normaliser.moc"
