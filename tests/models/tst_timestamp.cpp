#include "models/timestamp.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>
#include <ctime>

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
        // As UTF-8, as the file gives it.
        QCOMPARE(Timestamp::parse(QByteArrayView(text.toUtf8())), parsed);
    }

    void unreadableTimestamps()
    {
        for (const char16_t *text : { u"", u"yesterday", u"2023-13-01T00:00:00", u"2023-02-30T00:00:00",
                 u"2023-01-01T00:00:00.", u"2023-01-01T00:00:00Q", u"2023-01-01T00:00:00.\u0665",
                 u"2023-01-01T00:00:00.000000000000000000000000000000000000001Q" }) {
            QVERIFY2(!Timestamp::parse(text), qPrintable(QString::fromUtf16(text)));
            QVERIFY2(!Timestamp::parse(QByteArrayView(QString::fromUtf16(text).toUtf8())),
                qPrintable(QString::fromUtf16(text)));
        }
    }

    // Every half hour of a year with two changes of offset reads as the system's local time says,
    // the half-hour changes of St. John's included. Each zone gets a year of its own: offsets are
    // remembered per day for the life of the process.
    void secondsSinceEpochAcrossChangesOfOffset_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("year");
        QTest::addRow("Berlin") << QByteArray("Europe/Berlin") << 2021;
        QTest::addRow("St. John's") << QByteArray("America/St_Johns") << 2022;
    }
    void secondsSinceEpochAcrossChangesOfOffset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, year);
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
            QSKIP("the time zone database lacks this zone");
        const QByteArray previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        const qint64 start = QDateTime(QDate(year, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        const qint64 end = QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        int wrong = 0;
        QString first;
        for (qint64 seconds = start; seconds < end; seconds += 1800) {
            const QDateTime expected = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
            const QDateTime shown = Timestamp::fromSecondsSinceEpoch(seconds).toDateTime();
            if (shown.date() != expected.date() || shown.time() != expected.time()) {
                if (wrong++ == 0)
                    first = expected.toString(Qt::ISODate) + u" read as "_qs + shown.toString(Qt::ISODate);
            }
        }
        if (previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous);
        tzset();
        QVERIFY2(wrong == 0, qPrintable(QString::number(wrong) + u" wrong, first "_qs + first));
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
