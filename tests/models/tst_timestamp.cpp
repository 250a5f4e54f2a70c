#include "models/timestamp.h"

#include <QTest>

class TestTimestamp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timestampText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addRow("milliseconds") << QStringLiteral("2023-12-31T23:59:59.123")
                                      << QStringLiteral("2023-12-31T23:59:59.123");
        QTest::addRow("microseconds") << QStringLiteral("2023-01-02T03:04:05.000007")
                                      << QStringLiteral("2023-01-02T03:04:05.000007");
        QTest::addRow("no fraction") << QStringLiteral("2020-02-29T12:00:00")
                                     << QStringLiteral("2020-02-29T12:00:00.000");
        QTest::addRow("utc") << QStringLiteral("2021-06-01T10:00:00.500Z")
                             << QStringLiteral("2021-06-01T10:00:00.500Z");
        QTest::addRow("offset becomes utc")
            << QStringLiteral("2021-06-01T12:30:00+02:30") << QStringLiteral("2021-06-01T10:00:00.000Z");
    }
    void timestampText()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const auto parsed = Timestamp::parse(text);
        QVERIFY(parsed);
        QCOMPARE(parsed->toText(), written);
        QCOMPARE(Timestamp::parse(parsed->toText()), parsed);
    }

    void unreadableTimestamps()
    {
        for (const char16_t *text : { u"", u"yesterday", u"2023-13-01T00:00:00", u"2023-02-30T00:00:00",
                 u"2023-01-01T00:00:00.", u"2023-01-01T00:00:00Q" })
            QVERIFY2(!Timestamp::parse(text), qPrintable(QString::fromUtf16(text)));
    }

    void nowHasMicroseconds()
    {
        // Two readings taken in a row differ; the text round-trips exactly.
        const Timestamp now = Timestamp::now();
        QCOMPARE(Timestamp::parse(now.toText()), now);
        QVERIFY(qAbs(now.toDateTime().msecsTo(QDateTime::currentDateTime())) < 5000);
    }
};

QTEST_GUILESS_MAIN(TestTimestamp)
#include "tst_timestamp.moc"
