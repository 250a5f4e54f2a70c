/*
 * Checks which stored texts UrlLauncher passes on to the system and which it refuses. Each test
 * puts a FakePlatform in place, calls the launcher through Platform::urlLauncher() and then reads
 * the list of addresses the fake recorded, so nothing is really opened. open() runs once for each
 * row of open_data(); the other tests cover a refusal by the system itself and the opening of
 * local folders.
 */
#include "fake_platform.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using Links = UrlLauncher::Links;
using Result = UrlLauncher::Result;

// What reaches the system (the fake launcher) for a stored text: only web links, and contact links
// where they are asked for.
class TestUrlLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void open_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Links>("links");
        QTest::addColumn<QString>("opened"); // empty: refused, the system is not asked

        const Links web = Links::Web;
        const Links contact = Links::WithContact;
        QTest::addRow("https") << u"https://example.com/a?b=c#d"_s << web << u"https://example.com/a?b=c#d"_s;
        QTest::addRow("http") << u"http://example.com"_s << web << u"http://example.com"_s;
        QTest::addRow("spaces around") << u"  https://example.com/x \t\n"_s << web << u"https://example.com/x"_s;
        // QUrl turns the scheme and the host into lower case and leaves the path alone, which is
        // why "/Path" keeps its capital.
        QTest::addRow("upper-case scheme") << u"HTTPS://EXAMPLE.COM/Path"_s << web << u"https://example.com/Path"_s;
        QTest::addRow("mixed-case scheme") << u"Http://example.com"_s << web << u"http://example.com"_s;
        QTest::addRow("web link among contact links")
            << u"https://example.com"_s << contact << u"https://example.com"_s;

        QTest::addRow("http: alone") << u"http:"_s << web << QString();
        // Without "//" the rest is read as a path: the scheme is http but the host is empty, and a
        // web link needs a host.
        QTest::addRow("http: without host") << u"http:example.com"_s << web << QString();
        // The third slash ends an empty host, so /etc/passwd becomes the path of an https address
        // without a host.
        QTest::addRow("https: empty host") << u"https:///etc/passwd"_s << web << QString();
        QTest::addRow("does not parse") << u"http://exa mple.com"_s << web << QString();
        QTest::addRow("empty") << QString() << web << QString();
        QTest::addRow("javascript") << u"javascript:alert(document.cookie)"_s << web << QString();
        QTest::addRow("javascript, upper case") << u"JAVASCRIPT:alert(1)"_s << contact << QString();
        QTest::addRow("file") << u"file:///etc/passwd"_s << web << QString();
        QTest::addRow("local launcher entry") << u"/usr/share/applications/evil.desktop"_s << web << QString();
        QTest::addRow("data") << u"data:text/html,<script>alert(1)</script>"_s << web << QString();
        QTest::addRow("smb") << u"smb://server/share"_s << web << QString();
        QTest::addRow("custom scheme") << u"nookmark-handler://run?x=1"_s << web << QString();
        QTest::addRow("option") << u"--help"_s << web << QString();
        QTest::addRow("relative path") << u"docs/page.html"_s << web << QString();
        QTest::addRow("host without scheme") << u"example.com"_s << web << QString();

        // These two addresses are refused with Web and opened with WithContact further down, so
        // the caller's choice alone decides.
        QTest::addRow("mailto as web link") << u"mailto:someone@example.com"_s << web << QString();
        QTest::addRow("tel as web link") << u"tel:+12025550143"_s << web << QString();
        QTest::addRow("mailto") << u"mailto:someone@example.com"_s << contact << u"mailto:someone@example.com"_s;
        QTest::addRow("tel") << u"tel:+12025550143"_s << contact << u"tel:+12025550143"_s;
        QTest::addRow("tel without number") << u"tel:"_s << contact << QString();
        QTest::addRow("file among contact links") << u"file:///etc/passwd"_s << contact << QString();
    }
    void open()
    {
        QFETCH(QString, text);
        QFETCH(Links, links);
        QFETCH(QString, opened);
        // Has to exist before Platform::urlLauncher() is called, because the checks below read
        // what its launcher recorded.
        FakePlatform platform;

        const Result result = Platform::urlLauncher().open(text, links);

        if (opened.isEmpty()) {
            QCOMPARE(result, Result::NotAWebLink);
            QVERIFY(platform.urlLauncher->opened.isEmpty());
            // The static check must agree with open(): it gives no address exactly where open()
            // refuses one.
            QCOMPARE(UrlLauncher::openableUrl(text, links), std::nullopt);
        } else {
            QCOMPARE(result, Result::Opened);
            // Comparing the whole list also catches an address that was opened twice.
            QCOMPARE(platform.urlLauncher->opened, QList<QUrl> { QUrl(opened) });
        }
    }

    void systemRefusal()
    {
        FakePlatform platform;
        // The fake still records the address and then reports failure. SystemRefused therefore
        // goes with one recorded entry, whereas NotAWebLink goes with none.
        platform.urlLauncher->accept = false;
        QCOMPARE(Platform::urlLauncher().open(u"https://example.com"_s), Result::SystemRefused);
        QCOMPARE(platform.urlLauncher->opened.size(), 1);
    }

    // The file manager fallback of sharing opens folders, and nothing else that is local.
    void openFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A file that really exists, so its refusal cannot be put down to a missing path.
        const QString entry = dir.path() + u"/evil.desktop"_s;
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        FakePlatform platform;

        QVERIFY(!Platform::urlLauncher().openFolder(entry));
        QVERIFY(!Platform::urlLauncher().openFolder(dir.path() + u"/missing"_s));
        // The current directory exists, yet it is refused in this relative form; the folder
        // accepted below is given by its absolute path.
        QVERIFY(!Platform::urlLauncher().openFolder(u"."_s));
        QVERIFY(!Platform::urlLauncher().openFolder(QString()));
        // One check covers the four refusals above: none of them reached the system.
        QVERIFY(platform.urlLauncher->opened.isEmpty());

        QVERIFY(Platform::urlLauncher().openFolder(dir.path()));
        QCOMPARE(platform.urlLauncher->opened, QList<QUrl> { QUrl::fromLocalFile(dir.path()) });
    }
};

QTEST_GUILESS_MAIN(TestUrlLauncher)
#include "tst_url_launcher.moc"
