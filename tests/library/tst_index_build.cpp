// The index built while the library is read, a part at a time and in the order the file keeps
// the rows, answers every question exactly as the index built from the whole library does; one
// dropped before the read is done stops without being finished; and sort orders made away from
// the index, while the rows are read or after, are the ones it makes, taken only while nothing
// changed.
#include "library/index_build.h"

#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <numeric>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Ties of every sort key, letter cases of one tag and one title, text beyond ASCII, favourites,
// and categories that only differ in case.
QList<Reference> library()
{
    const QStringList titles { u"Beta"_s, u"beta"_s, u"Alpha notes"_s, u"Alpha notes, longer"_s, u"Éclair"_s,
        u"eclair"_s, u"Zebra"_s, u"Ünter"_s, QString(), u"42 things"_s, u"Notes on one long subject, again"_s,
        u"NOTES ON ONE LONG SUBJECT"_s, u"Notes on one long subject"_s, u"notes on one long subject, before"_s,
        u"Ā and a long title after it"_s, u"ā and a long title after it, too"_s };
    const QStringList categories { u"Books"_s, u"books"_s, u"Video"_s, u"Tools"_s, u"Zoo"_s };
    const QStringList tags { u"ai, tools"_s, u"AI"_s, u"Machine Learning, ml"_s, QString(), u"Größe, ai"_s,
        u" tools ,ML,"_s };
    QList<Reference> references;
    for (int i = 0; i < 61; ++i) {
        const QString created = u"2024-01-%1T10:00:00.000"_s.arg(1 + (i * 7) % 9, 2, 10, QChar(u'0'));
        references.append(Reference(i + 1,
            i % 5 == 0 ? u"https://www.youtube.com/watch?v=%1"_s.arg(i) : u"https://example.org/%1"_s.arg(i),
            titles[i % titles.size()], i % 3 ? u"about tea and sea"_s : QString(), categories[i % categories.size()],
            tags[i % tags.size()], i % 4 == 1, std::nullopt, Timestamp::parse(created)));
    }
    return references;
}

QList<LibraryIndex::Filter> filters()
{
    QList<LibraryIndex::Filter> all;
    for (const QString &sortBy : { u"newest"_s, u"oldest"_s, u"title"_s, u"category"_s, u"favourite"_s }) {
        all.append({ u"All"_s, false, QString(), sortBy, QString() });
        all.append({ u"Books"_s, true, u"ea"_s, sortBy, QString() });
        all.append({ u"All"_s, false, u"éc"_s, sortBy, u"ai"_s });
        all.append({ u"books"_s, false, QString(), sortBy, u"ML"_s });
    }
    return all;
}

// Everything the index is asked by the app, of both.
void compare(LibraryIndex &built, LibraryIndex &whole, const QList<Reference> &references)
{
    for (const LibraryIndex::Filter &filter : filters()) {
        const QList<int> rows = built.apply(filter);
        QCOMPARE(rows, whole.apply(filter));
        QCOMPARE(built.favouritesAmong(rows), whole.favouritesAmong(rows));
    }
    QCOMPARE(built.categoryCounts(), whole.categoryCounts());
    QCOMPARE(built.statistics().favourites, whole.statistics().favourites);
    QCOMPARE(built.statistics().youTube, whole.statistics().youTube);
    QCOMPARE(built.statistics().categories, whole.statistics().categories);
    for (const QString &typed : { u"a"_s, u"m"_s, u"gr"_s, u"ools"_s })
        QCOMPARE(built.suggestTags(typed, {}, 8), whole.suggestTags(typed, {}, 8));
    for (qsizetype i = 0; i < references.size(); ++i)
        QCOMPARE(built.positionOf(references.at(i).id()), i);
}

} // namespace

class TestIndexBuild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Orders are made as the rows are read only where the pool has a third thread.
    void initTestCase() { QThreadPool::globalInstance()->setMaxThreadCount(4); }

    void partsInAnyOrderMakeTheIndexOfTheWholeLibrary_data()
    {
        QTest::addColumn<bool>("stored_in_order");
        QTest::newRow("stored in order") << true;
        QTest::newRow("stored out of order") << false;
    }

    void partsInAnyOrderMakeTheIndexOfTheWholeLibrary()
    {
        QFETCH(bool, stored_in_order);
        const QList<Reference> references = library();
        const QList<qsizetype> categoryMissing { 3, 17, 40 };
        LibraryIndex whole;
        whole.rebuild(references, categoryMissing);

        // The file's order: stored[k] is references[order[k]].
        std::vector<qsizetype> order(static_cast<size_t>(references.size()));
        std::iota(order.begin(), order.end(), 0);
        if (!stored_in_order)
            std::shuffle(order.begin(), order.end(), std::mt19937(7));
        std::vector<qsizetype> takenFrom(order.size());
        for (size_t k = 0; k < order.size(); ++k)
            takenFrom[static_cast<size_t>(order[k])] = static_cast<qsizetype>(k);

        IndexBuildAsRead asRead;
        const ReferenceRowSink sink = asRead.sink();
        constexpr qsizetype kPart = 7;
        for (qsizetype from = 0; from < references.size(); from += kPart) {
            QList<Reference> part;
            QList<qsizetype> missing;
            for (qsizetype k = from; k < std::min(from + kPart, references.size()); ++k) {
                if (categoryMissing.contains(order[static_cast<size_t>(k)]))
                    missing.append(part.size());
                part.append(references.at(order[static_cast<size_t>(k)]));
            }
            sink(part, missing);
        }
        const LibraryIndex::Filter filter { u"All"_s, false, QString(), u"title"_s, QString() };
        QFuture<std::shared_ptr<LibraryIndex>> finished
            = asRead.finish(filter, stored_in_order ? std::vector<qsizetype>() : takenFrom);
        finished.waitForFinished();
        const std::shared_ptr<LibraryIndex> built = finished.result();
        QVERIFY(built);
        // Every sort order was made as the rows were read.
        QVERIFY(!built->ordersToMake());
        compare(*built, whole, references);
    }

    // The orders made away from the index are those it would make itself, and they are taken
    // only while the library is unchanged since.
    void ordersMadeAwayAreTakenOnlyWhileTheLibraryIsUnchanged()
    {
        const QList<Reference> references = library();
        LibraryIndex index;
        index.rebuild(references);
        LibraryIndex itself = index;
        std::optional<LibraryIndex::OrdersToMake> toMake = index.ordersToMake();
        QVERIFY(toMake);
        index.takeOrders(toMake->generation, toMake->make());
        QVERIFY(!index.ordersToMake()); // every order made
        compare(index, itself, references);

        LibraryIndex changed;
        changed.rebuild(references);
        toMake = changed.ordersToMake();
        QVERIFY(toMake);
        const LibraryIndex::MadeOrders made = toMake->make();
        const Reference added(99, u"https://example.org/new"_s, u"Aardvark"_s, QString(), u"Books"_s, QString(), false);
        changed.insert(references.size(), added);
        changed.takeOrders(toMake->generation, made);
        QVERIFY(changed.ordersToMake()); // none taken
        LibraryIndex fresh;
        fresh.rebuild(references + QList<Reference> { added });
        compare(changed, fresh, references + QList<Reference> { added });
    }

    void droppedBeforeTheReadIsDoneStops()
    {
        {
            IndexBuildAsRead asRead;
            asRead.sink()(library(), {});
        }
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
    }
};

QTEST_GUILESS_MAIN(TestIndexBuild)
#include "tst_index_build.moc"
