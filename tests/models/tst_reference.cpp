/*
 * Checks the Reference record: the id it gives itself, how it splits tags and classifies its URL,
 * and how it turns into a column map and back. The conversion tests cover both directions
 * separately, then join them in a round trip. Reading a row is lenient about missing or null
 * optional columns but throws InvalidRowError when a value has the wrong type.
 */
#include "models/reference.h"
#include "models/seed_data.h"

#include <QRegularExpression>
#include <QTest>
#include <thread>

class TestReference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newReferenceGetsVersion4Uuid()
    {
        // The fixed 4 marks the UUID version, and [89ab] holds the variant bits; random bytes
        // alone would seldom satisfy both.
        const QRegularExpression uuid(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        // Enough ids to use up several blocks of random bytes, on this thread and on another one.
        constexpr int kEach = 1000;
        QStringList ids;
        // The list has no lock. This is sound only because join() comes before the main thread's
        // first append; running both loops at once would be a data race.
        std::thread other([&ids] {
            for (int i = 0; i < kEach; ++i)
                ids.append(newUuidV4());
        });
        other.join();
        // A Reference built without an id makes its own, so this loop tests the constructor while
        // the thread calls newUuidV4() directly.
        for (int i = 0; i < kEach; ++i)
            ids.append(Reference(0, {}, {}, {}, {}, {}, false).id());
        for (const QString &id : std::as_const(ids))
            QVERIFY2(uuid.match(id).hasMatch(), qPrintable(id));
        // A set drops duplicates, so 2000 entries show that no id was repeated within a thread or
        // between the two.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 2 * kEach);
    }

    void tagList_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("empty") << QString() << QStringList();
        // Pieces are trimmed first and dropped if nothing is left, so blanks between commas never
        // become tags.
        QTest::addRow("padded pieces and empty ones")
            << QStringLiteral("  ai , ,, tools ,  ") << QStringList { QStringLiteral("ai"), QStringLiteral("tools") };
        QTest::addRow("duplicates kept") << QStringLiteral("a, a")
                                         << QStringList { QStringLiteral("a"), QStringLiteral("a") };
        QTest::addRow("only commas and blanks") << QStringLiteral(" , ,") << QStringList();
        QTest::addRow("case kept") << QStringLiteral("AI,ai")
                                   << QStringList { QStringLiteral("AI"), QStringLiteral("ai") };
    }
    void tagList()
    {
        QFETCH(QString, tags);
        QFETCH(QStringList, expected);
        QCOMPARE(Reference(0, {}, {}, {}, {}, tags, false).tagList(), expected);
    }

    void sourceType_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("youTube");
        QTest::addRow("empty") << QString() << QStringLiteral("web") << false;
        QTest::addRow("youtube short") << QStringLiteral("https://youtu.be/abc") << QStringLiteral("youtube") << true;
        QTest::addRow("youtube watch") << QStringLiteral("https://www.youtube.com/watch?v=x")
                                       << QStringLiteral("youtube") << true;
        // "youtubers" begins with the site's name but goes on with other letters, so finding
        // "youtube" alone is not enough.
        QTest::addRow("a name that only starts alike")
            << QStringLiteral("https://youtubers.example/a") << QStringLiteral("web") << false;
        // The first near match must not end the search, since a real one follows it. The match
        // also counts in the query part, not just in the host.
        QTest::addRow("the name after one that starts alike")
            << QStringLiteral("https://youtuber.example/?via=youtu.be/x") << QStringLiteral("youtube") << true;
        // Matching is case-sensitive: the same address in small letters would be "youtube".
        QTest::addRow("capitals") << QStringLiteral("HTTPS://WWW.YOUTUBE.COM/WATCH") << QStringLiteral("web") << false;
        // This address also contains "goo.gl", which alone gives "image" further down, so the maps
        // rule has to win over the short-link rule.
        QTest::addRow("maps short link") << QStringLiteral("https://maps.app.goo.gl/xyz") << QStringLiteral("maps")
                                         << false;
        // Likewise, maps wins over the general "google" type that the docs address gets.
        QTest::addRow("maps path") << QStringLiteral("https://www.google.com/maps/place/x") << QStringLiteral("maps")
                                   << false;
        QTest::addRow("wikipedia") << QStringLiteral("https://en.wikipedia.org/wiki/X") << QStringLiteral("wikipedia")
                                   << false;
        QTest::addRow("news") << QStringLiteral("https://www.bbc.co.uk/news/1") << QStringLiteral("news") << false;
        QTest::addRow("news by name") << QStringLiteral("https://ndtv.com/a") << QStringLiteral("news") << false;
        QTest::addRow("google docs") << QStringLiteral("https://docs.google.com/document/d/1")
                                     << QStringLiteral("google") << false;
        QTest::addRow("other short link") << QStringLiteral("https://goo.gl/abc") << QStringLiteral("image") << false;
        QTest::addRow("photos") << QStringLiteral("https://photos.app.goo.gl/abc") << QStringLiteral("image") << false;
        QTest::addRow("plain page") << QStringLiteral("https://example.com/a") << QStringLiteral("web") << false;
    }
    void sourceType()
    {
        QFETCH(QString, url);
        QFETCH(QString, type);
        QFETCH(bool, youTube);
        const Reference reference(0, url, {}, {}, {}, {}, false);
        QCOMPARE(reference.sourceType(), type);
        QCOMPARE(reference.isYouTube(), youTube);
        // Ties the two answers together: isGoogleMaps() must be true for exactly those rows whose
        // type is "maps".
        QCOMPARE(reference.isGoogleMaps(), type == QLatin1String("maps"));
    }

    void toMapHasColumnsInOrder()
    {
        // The two times differ only in their digits, milliseconds against microseconds, to show
        // that each is written back with the precision it was read with.
        const Reference reference(7, QStringLiteral("u"), QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("c"),
            QStringLiteral("a, b"), true, QStringLiteral("id-1"), Timestamp::parse(u"2024-03-05T07:08:09.010"),
            Timestamp::parse(u"2024-03-05T07:08:09.010020"));
        const OrderedRow row = reference.toMap();
        QStringList keys;
        for (const auto &[key, value] : row)
            keys.append(key);
        // This also guards the indexes below: QCOMPARE leaves the test on a mismatch, so rows 7 to
        // 9 are read only when all ten columns are in place.
        QCOMPARE(keys,
            (QStringList { QStringLiteral("id"), QStringLiteral("sl"), QStringLiteral("url"), QStringLiteral("title"),
                QStringLiteral("description"), QStringLiteral("category"), QStringLiteral("tags"),
                QStringLiteral("is_favourite"), QStringLiteral("created_at"), QStringLiteral("updated_at") }));
        // The flag leaves as the integer 1, not as a bool.
        QCOMPARE(row[7].second.typeId(), QMetaType::Int);
        QCOMPARE(row[7].second.toInt(), 1);
        QCOMPARE(row[8].second.toString(), QStringLiteral("2024-03-05T07:08:09.010"));
        QCOMPARE(row[9].second.toString(), QStringLiteral("2024-03-05T07:08:09.010020"));
    }

    void fromMapFallbacks()
    {
        // The second of slack lets the later checks pass even if the fallback time loses its
        // fraction of a second.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // Mixes three cases that all end in defaults: null values, columns left out (title, tags,
        // updated_at) and a date that cannot be parsed.
        const Reference reference = Reference::fromMap({ { QStringLiteral("id"), QStringLiteral("x") },
            { QStringLiteral("sl"), QVariant() }, { QStringLiteral("category"), QVariant() },
            { QStringLiteral("url"), QVariant() }, { QStringLiteral("is_favourite"), QVariant() },
            { QStringLiteral("created_at"), QStringLiteral("not a date") } });
        QCOMPARE(reference.id(), QStringLiteral("x"));
        QCOMPARE(reference.sl(), 0);
        QCOMPARE(reference.category(), QStringLiteral("General"));
        QCOMPARE(reference.url(), QString());
        QCOMPARE(reference.title(), QString());
        QCOMPARE(reference.tags(), QString());
        QVERIFY(!reference.isFavourite());
        QVERIFY(reference.createdAt().toDateTime() >= before);
        QVERIFY(reference.updatedAt().toDateTime() >= before);
    }

    void fromMapFavourite_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("favourite");
        QTest::addRow("1") << QVariant(qint64(1)) << true;
        QTest::addRow("0") << QVariant(qint64(0)) << false;
        // Only 1 means favourite; testing for non-zero would wrongly accept this row.
        QTest::addRow("2") << QVariant(qint64(2)) << false;
        QTest::addRow("null") << QVariant() << false;
    }
    void fromMapFavourite()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, favourite);
        const Reference reference = Reference::fromMap(
            { { QStringLiteral("id"), QStringLiteral("x") }, { QStringLiteral("is_favourite"), value } });
        QCOMPARE(reference.isFavourite(), favourite);
    }

    void fromMapRejectsWrongTypes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addRow("id number") << QStringLiteral("id") << QVariant(qint64(5));
        // Unlike the other columns, the id has no fallback, so null is an error here.
        QTest::addRow("id null") << QStringLiteral("id") << QVariant();
        QTest::addRow("sl text") << QStringLiteral("sl") << QVariant(QStringLiteral("3"));
        QTest::addRow("sl real") << QStringLiteral("sl") << QVariant(3.5);
        QTest::addRow("favourite text") << QStringLiteral("is_favourite") << QVariant(QStringLiteral("1"));
    }
    void fromMapRejectsWrongTypes()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QVariantMap row { { QStringLiteral("id"), QStringLiteral("x") } };
        // For the "id" rows this replaces the valid id set above; the other rows keep it, so the
        // column under test is the only bad one.
        row.insert(column, value);
        try {
            (void)Reference::fromMap(row);
            // Reached only if fromMap() did not throw, so silently converting the value counts as
            // a failure.
            QFAIL("accepted a wrong type");
        } catch (const InvalidRowError &error) {
            QCOMPARE(error.column(), column);
            QVERIFY(QString::fromUtf8(error.what()).contains(column));
        }
    }

    void mapRoundTrip()
    {
        // Quotes, semicolons, SQL-like text and an emoji must all come through as plain data.
        const Reference original(3, QStringLiteral("https://x.example/?a=1;b='2'"), QStringLiteral("Café \"quoted\" 🚀"),
            QStringLiteral("DROP TABLE refs; --"), QStringLiteral("AI"), QStringLiteral("x, y"), true);
        QVariantMap row;
        // toMap() gives int values, while the rows in the other tests hold integers as qint64, so
        // they are widened before reading.
        for (const auto &[key, value] : original.toMap())
            row.insert(key, value.typeId() == QMetaType::Int ? QVariant(value.toLongLong()) : value);
        QCOMPARE(Reference::fromMap(row), original);
    }

    void csvHeadersAndSeed()
    {
        // The CSV columns leave out the id and both times that toMap() includes.
        QCOMPARE(Reference::csvHeaders(),
            (QStringList { QStringLiteral("Sl"), QStringLiteral("URL"), QStringLiteral("Title"),
                QStringLiteral("Description"), QStringLiteral("Category"), QStringLiteral("Tags"),
                QStringLiteral("Favourite") }));
        QVERIFY(getSeedData().isEmpty());
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include must stay because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestReference)
#include "tst_reference.moc"
