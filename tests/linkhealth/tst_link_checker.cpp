#include "linkhealth/link_checker.h"
#include "stub_http_server.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QtTest>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

StubResponse answer(int status, int headStatus = 0)
{
    StubResponse response;
    response.status = status;
    response.headStatus = headStatus;
    response.body = "body";
    return response;
}

StubResponse redirectTo(const QByteArray &location)
{
    StubResponse response;
    response.status = 301;
    response.headers = { { "Location", location } };
    return response;
}

StubResponse silent()
{
    StubResponse response;
    response.silent = true;
    return response;
}

// Runs one check to its end: the results in the order they came.
QList<LinkCheckResult> checkAll(LinkChecker &checker, const QList<LinkChecker::Link> &links)
{
    QList<LinkCheckResult> results;
    QObject::connect(&checker, &LinkChecker::checked, &checker,
        [&results](const LinkCheckResult &result) { results.append(result); });
    QSignalSpy finished(&checker, &LinkChecker::finished);
    if (!checker.start(links))
        qFatal("a run was already going on");
    if (!finished.wait(20000))
        qFatal("the check did not finish");
    QObject::disconnect(&checker, &LinkChecker::checked, &checker, nullptr);
    if (finished.first().first().toBool())
        qFatal("the check ended cancelled");
    return results;
}

// "status reason" of a result, as the broken-links list would tell it ("200 " for a live link).
QString described(const LinkCheckResult &result)
{
    return QString::number(result.status) + u' ' + result.reason();
}

// The requests the server received, in order. A request sent again at once is counted once: the
// network layer repeats one by itself when the server has closed a connection it meant to reuse.
QStringList methodsAndTargets(const StubHttpServer &server)
{
    QStringList requests;
    for (const StubHttpServer::Request &request : server.requests()) {
        const QString line = QString::fromLatin1(request.method + ' ' + request.target);
        if (requests.isEmpty() || requests.last() != line)
            requests.append(line);
    }
    return requests;
}

} // namespace

class TestLinkChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("requests");
        QTest::addRow("live") << u"/ok"_s << u"200 "_s << QStringList { u"HEAD /ok"_s };
        QTest::addRow("not found") << u"/gone"_s << u"404 Not found (404)"_s << QStringList { u"HEAD /gone"_s };
        QTest::addRow("server error") << u"/busy"_s << u"503 Server error (503)"_s << QStringList { u"HEAD /busy"_s };
        QTest::addRow("other refusal") << u"/private"_s << u"403 Refused (403)"_s << QStringList { u"HEAD /private"_s };
        QTest::addRow("HEAD not allowed: GET")
            << u"/get-only"_s << u"200 "_s << QStringList { u"HEAD /get-only"_s, u"GET /get-only"_s };
        QTest::addRow("HEAD not implemented: GET finds it gone")
            << u"/old-server"_s << u"404 Not found (404)"_s
            << QStringList { u"HEAD /old-server"_s, u"GET /old-server"_s };
        QTest::addRow("five redirects followed")
            << u"/r5"_s << u"200 "_s
            << QStringList { u"HEAD /r5"_s, u"HEAD /r4"_s, u"HEAD /r3"_s, u"HEAD /r2"_s, u"HEAD /r1"_s, u"HEAD /ok"_s };
        QTest::addRow("a sixth is not") << u"/r6"_s << u"0 Too many redirects"_s
                                        << QStringList { u"HEAD /r6"_s, u"HEAD /r5"_s, u"HEAD /r4"_s, u"HEAD /r3"_s,
                                               u"HEAD /r2"_s, u"HEAD /r1"_s };
        QTest::addRow("redirect to a dead page")
            << u"/moved"_s << u"404 Not found (404)"_s << QStringList { u"HEAD /moved"_s, u"HEAD /gone"_s };
        QTest::addRow("no answer in time") << u"/silent"_s << u"0 No answer"_s << QStringList { u"HEAD /silent"_s };
    }
    void outcomes()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(QStringList, requests);
        StubHttpServer server;
        server.route(u"/ok"_s, answer(200));
        server.route(u"/busy"_s, answer(503));
        server.route(u"/private"_s, answer(403));
        server.route(u"/get-only"_s, answer(200, 405));
        server.route(u"/old-server"_s, answer(404, 501));
        server.route(u"/r1"_s, redirectTo("/ok"));
        for (int i = 2; i <= 6; ++i)
            server.route(u"/r%1"_s.arg(i), redirectTo("/r" + QByteArray::number(i - 1)));
        server.route(u"/moved"_s, redirectTo(server.url(u"/gone"_s).toEncoded()));
        server.route(u"/silent"_s, silent());

        LinkChecker checker;
        checker.setLimits({ 8, 2, 500ms, 5 });
        const QList<LinkCheckResult> results = checkAll(checker, { { u"ref"_s, server.url(path).toString() } });
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().referenceId, u"ref"_s);
        QCOMPARE(described(results.first()), expected);
        QCOMPARE(results.first().broken(), !expected.endsWith(u' '));
        QVERIFY(results.first().checkedAt.localMicroseconds() > 0);
        QCOMPARE(methodsAndTargets(server).join(u", "_s), requests.join(u", "_s));
        for (const StubHttpServer::Request &request : server.requests())
            QCOMPARE(request.headers.value("user-agent"), QByteArray("Mozilla/5.0 Nookmark/1.0"));
        QCOMPARE(checker.done(), 1);
        QVERIFY(!checker.isRunning());
    }

    // Links that send nothing to a server, and a server that is not there.
    void linksWithoutAServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::addRow("ftp") << u"ftp://example.com/file"_s << u"0 not a web link"_s;
        QTest::addRow("mail") << u"mailto:someone@example.com"_s << u"0 not a web link"_s;
        QTest::addRow("no scheme") << u"example.com/page"_s << u"0 not a web link"_s;
        QTest::addRow("no host") << u"https://"_s << u"0 not a web link"_s;
        QTest::addRow("empty") << QString() << u"0 not a web link"_s;
        QTest::addRow("name not found") << u"http://nothing-here.invalid/page"_s << u"0 Name not found"_s;
        QTest::addRow("nobody listening") << u"http://127.0.0.1:1/"_s << u"0 No answer"_s;
    }
    void linksWithoutAServer()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        LinkChecker checker;
        const QList<LinkCheckResult> results = checkAll(checker, { { u"ref"_s, url } });
        QCOMPARE(results.size(), 1);
        QCOMPARE(described(results.first()), expected);
        QVERIFY(results.first().broken());
    }

    void certificateProblem()
    {
        QFile certificateFile(QStringLiteral(NOOKMARK_TEST_DATA "/tls/self-signed.crt"));
        QFile keyFile(QStringLiteral(NOOKMARK_TEST_DATA "/tls/self-signed.key"));
        QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(&certificateFile));
        configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
        QSslServer server;
        server.setSslConfiguration(configuration);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));

        LinkChecker checker;
        const QList<LinkCheckResult> results
            = checkAll(checker, { { u"ref"_s, u"https://127.0.0.1:%1/"_s.arg(server.serverPort()) } });
        QCOMPARE(described(results.first()), u"0 Certificate problem"_s);
    }

    // Never more than 8 requests at once, nor more than 2 to one host (name and port); all links
    // are checked in the end.
    void concurrencyLimits()
    {
        std::vector<std::unique_ptr<StubHttpServer>> servers;
        QList<LinkChecker::Link> links;
        for (int s = 0; s < 6; ++s) {
            servers.push_back(std::make_unique<StubHttpServer>());
            servers.back()->route(u"/wait"_s, silent());
            for (int i = 0; i < 3; ++i)
                links.append({ u"ref%1-%2"_s.arg(s).arg(i), servers.back()->url(u"/wait?%1"_s.arg(i)).toString() });
        }
        const auto requestsSeen = [&] {
            qsizetype total = 0;
            for (const auto &server : servers) {
                total += server->requests().size();
                if (server->requests().size() > 2)
                    qFatal("more than two requests to one host at once");
            }
            return total;
        };

        LinkChecker checker;
        checker.setLimits({ 8, 2, 1500ms, 5 });
        QSignalSpy finished(&checker, &LinkChecker::finished);
        QSignalSpy checked(&checker, &LinkChecker::checked);
        QVERIFY(checker.start(links));
        QVERIFY(!checker.start(links)); // one run at a time
        QTRY_COMPARE(requestsSeen(), 8);
        QTest::qWait(300);
        QCOMPARE(requestsSeen(), 8); // none answered: no ninth
        QCOMPARE(checked.count(), 0);

        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(checked.count(), 18);
        QCOMPARE(checker.done(), 18);
        QCOMPARE(checker.total(), 18);
        qsizetype total = 0;
        for (const auto &server : servers)
            total += server->requests().size();
        QCOMPARE(total, 18);
        for (const QList<QVariant> &arguments : std::as_const(checked))
            QCOMPARE(arguments.first().value<LinkCheckResult>().reason(), u"No answer"_s);
    }

    // Cancel stops at once: nothing more is asked for or reported, and a new run can start.
    void cancel()
    {
        StubHttpServer server;
        server.route(u"/wait"_s, silent());
        server.route(u"/ok"_s, answer(200));
        LinkChecker checker;
        QSignalSpy finished(&checker, &LinkChecker::finished);
        QSignalSpy checked(&checker, &LinkChecker::checked);
        QList<LinkChecker::Link> links;
        for (int i = 0; i < 5; ++i)
            links.append({ u"ref%1"_s.arg(i), server.url(u"/wait"_s).toString() });
        links.append({ u"mail"_s, u"mailto:x@example.com"_s });
        QVERIFY(checker.start(links));
        QTRY_COMPARE(server.requests().size(), 2);
        QCOMPARE(checked.count(), 1); // the mail link needed no request
        checker.cancel();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!checker.isRunning());
        QTest::qWait(300);
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(checked.count(), 1);
        QCOMPARE(finished.count(), 1);

        finished.clear();
        checked.clear();
        const QList<LinkCheckResult> results = checkAll(checker, { { u"again"_s, server.url(u"/ok"_s).toString() } });
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().status, 200);
    }

    // Closing the program while a check runs: the checker goes away without a word.
    void destroyedWhileRunning()
    {
        StubHttpServer server;
        server.route(u"/wait"_s, silent());
        auto checker = std::make_unique<LinkChecker>();
        QSignalSpy finished(checker.get(), &LinkChecker::finished);
        QVERIFY(checker->start({ { u"a"_s, server.url(u"/wait"_s).toString() } }));
        QTRY_COMPARE(server.requests().size(), 1);
        checker.reset();
        QTest::qWait(100);
        QCOMPARE(finished.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLinkChecker)
#include "tst_link_checker.moc"
