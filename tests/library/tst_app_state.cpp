/*
 * Runs the application state against a real database in a temporary directory and checks what it
 * shows after loading, filtering, sorting and writing. The main yardstick is a second state loaded
 * afresh from the same database: after a write, the state patched in memory must show exactly what
 * that full load shows. Helpers flatten the library, counts and list models to strings for this
 * comparison, and signal spies check how changes are announced. Tasks are awaited one after the
 * other, except where a test is about a write that overlaps the first load.
 */
#include "await_task.h"
#include "library/app_state.h"
#include "storage/backup_service.h"
#include "temp_working_directory.h"
#include "test_database.h"

#include <QAbstractItemModelTester>
#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Builds a reference as it is before saving: serial number 0, no id passed, no update time. Calls
// that leave out the link all share one address, so they count as duplicates of each other, and
// that address takes part in searches.
Reference makeReference(const QString &title, const QString &category, bool favourite, const QString &created,
    const QString &url = QStringLiteral("https://example.com/page"), const QString &tags = {},
    const QString &description = {})
{
    return Reference(0, url, title, description, category, tags, favourite, std::nullopt, Timestamp::parse(created));
}

// Names the first line where two lists part, for failure messages. The loop runs to the longer
// length, and value() gives an empty string past the end, so a missing line is shown as "".
QString firstDifference(const QStringList &a, const QStringList &b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1: \"%2\" against \"%3\"").arg(i).arg(a.value(i), b.value(i));
    }
    return {};
}

QStringList titles(const QList<Reference> &references)
{
    QStringList list;
    for (const Reference &reference : references)
        list.append(reference.title());
    return list;
}

// A small library with one reference per interesting trait.
QList<Reference> sampleLibrary()
{
    return {
        makeReference(QStringLiteral("alpha"), QStringLiteral("apple"), false,
            QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("https://example.com/VIDEO-notes"),
            QStringLiteral("ai, tools")),
        makeReference(QStringLiteral("Zulu"), QStringLiteral("Zoo"), true, QStringLiteral("2024-01-03T10:00:00.000"),
            QStringLiteral("https://youtu.be/xyz"), {}, QStringLiteral("has a blank")),
        makeReference(QStringLiteral("beta"), QStringLiteral("Books"), true, QStringLiteral("2024-01-02T10:00:00.000"),
            QStringLiteral("https://en.wikipedia.org/wiki/Beta")),
        makeReference(QStringLiteral("Gamma"), QStringLiteral("apple"), false,
            QStringLiteral("2024-01-04T10:00:00.000"), QStringLiteral("https://www.youtube.com/watch?v=1")),
    };
}

// The copy keeps id and serial number, so that an update written from it reaches the same row and
// leaves its place in the library.
Reference edited(const Reference &r, const QString &title, const QString &category)
{
    return Reference(
        r.sl(), r.url(), title, r.description(), category, r.tags(), r.isFavourite(), r.id(), r.createdAt());
}

// Like edited(), but also sets the creation date, which moves the reference in the date orders.
Reference changed(const Reference &r, const QString &title, const QString &category, const Timestamp &created)
{
    return Reference(r.sl(), r.url(), title, r.description(), category, r.tags(), r.isFavourite(), r.id(), created);
}

// Returns a copy of the first match in library order, which stays usable after later writes change
// the library. Titles can occur twice in these tests, so the order decides which one is meant.
Reference byTitle(const AppState &state, const QString &title)
{
    for (const Reference &reference : state.allReferences()) {
        if (reference.title() == title)
            return reference;
    }
    // qFatal() does not return, which is why no value follows it.
    qFatal("no reference titled %s", qPrintable(title));
}

// value() throws when the text is no timestamp, so a mistyped date fails the test instead of being
// passed on as empty.
Timestamp at(const QString &text)
{
    return Timestamp::parse(text).value();
}

// Every field of each reference, in order.
QStringList records(const QList<Reference> &references)
{
    QStringList lines;
    for (const Reference &reference : references) {
        QStringList fields;
        // Goes through the stored columns in the map's order, so a column later added to toMap()
        // is compared without a change here.
        for (const auto &[column, value] : reference.toMap())
            fields.append(value.toString());
        lines.append(fields.join(u'|'));
    }
    return lines;
}

// Reads through the model and not from the state's list, so a model that was told of the wrong row
// shows up.
QStringList rowsOf(const ReferenceListModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const Reference reference = model.at(row);
        rows.append(
            reference.id() + u' ' + reference.title() + u' ' + (reference.isFavourite() ? u"true"_s : u"false"_s));
    }
    return rows;
}

// All that a state shows: the library, statistics, category counts and both lists (through the
// models, as views read them).
QStringList shown(const AppState &state)
{
    // Ahead of the lists, so that firstDifference() names a wrong count before it names rows.
    QStringList lines { QStringLiteral("statistics %1 %2 %3 %4 %5")
                            .arg(state.totalCount())
                            .arg(state.favCount())
                            .arg(state.ytCount())
                            .arg(state.catCount())
                            .arg(state.unreadableCount()) };
    // Taken in the order the state gives them, so the ordering of the counts is compared as well
    // as their values.
    for (const auto &[name, count] : state.getCategoryCounts())
        lines.append(QStringLiteral("count %1 %2").arg(name).arg(count));
    lines += records(state.allReferences());
    // The headings keep the two lists apart: a row missing at the end of one cannot be made up by
    // a row at the start of the other.
    lines.append(QStringLiteral("filtered"));
    lines += rowsOf(*state.filteredModel());
    lines.append(QStringLiteral("favourites"));
    lines += rowsOf(*state.favouritesModel());
    return lines;
}

// The settings these tests vary together; the tag filter is not among them and stays as it is.
struct Settings
{
    QString category;
    bool favouritesOnly;
    QString query;
    QString sortBy;
};

// Each setter takes effect on its own, so the lists pass through intermediate results. Only the
// state after the last call is compared.
void apply(AppState &state, const Settings &settings)
{
    state.setCategory(settings.category);
    state.setFavouritesOnly(settings.favouritesOnly);
    state.setSearch(settings.query);
    state.setSortBy(settings.sortBy);
}

const QStringList kSortKeys { QStringLiteral("newest"), QStringLiteral("oldest"), QStringLiteral("title"),
    QStringLiteral("category"), QStringLiteral("favourite") };

// What state shows, then what it shows under other settings; for a fresh load of its database
// given the same settings too. The state's own settings are put back.
std::pair<QStringList, QStringList> shownBesideAFreshLoad(AppState &state)
{
    // Read before anything is changed, because the comparisons below overwrite all four settings.
    const Settings current { state.selectedCategory(), state.favouritesOnly(), state.searchQuery(), state.sortBy() };
    // Loads the database as the last write left it. What a write failed to store, or the patched
    // state failed to take over, makes the two differ.
    AppState fresh;
    awaitTask(fresh.init());
    apply(fresh, current);
    // Taken before the settings are varied, so the result begins with what the patched lists hold
    // right after the write.
    std::pair<QStringList, QStringList> result { shown(state), shown(fresh) };
    // A query that grows the current one narrows the current result.
    for (AppState *each : { &state, &fresh }) {
        // With "ea" in force this becomes "ear", which "Pear notes" and "Early draft" match and
        // "Sea shells" does not.
        each->setSearch(current.query + QStringLiteral("r"));
        (each == &state ? result.first : result.second) += rowsOf(*each->filteredModel());
    }
    for (const QString &key : kSortKeys) {
        // Four filters under each of five sort keys: 20 more lists for either state. They catch an
        // order or a filter result that the write left stale while it was not on show.
        for (const Settings &other : { Settings { QStringLiteral("All"), false, QString(), key },
                 Settings { QStringLiteral("Books"), false, QString(), key },
                 Settings { QStringLiteral("All"), false, QStringLiteral("ea"), key },
                 Settings { QStringLiteral("All"), true, QString(), key } }) {
            for (AppState *each : { &state, &fresh }) {
                apply(*each, other);
                (each == &state ? result.first : result.second) += rowsOf(*each->filteredModel());
            }
        }
    }
    // The caller goes on to its next change and relies on the same search and filters being in
    // force.
    apply(state, current);
    return result;
}

// Edits one reference's title again and again, each time longer than before.
QCoro::Task<> retitleRepeatedly(AppState &state, QString title, int times)
{
    // Looks the reference up anew in each round, as its title has just changed. The title is a
    // copy that grows by nine characters a round: "Peach" after 15 rounds is 140 characters long.
    // The state is held by reference and must outlive the task.
    for (int i = 0; i < times; ++i) {
        const Reference r = byTitle(state, title);
        title += QStringLiteral(" and more");
        // The write has to finish first, or the next lookup would not find the new title and would
        // end the run.
        co_await state.updateReference(changed(r, title, r.category(), r.createdAt()));
    }
}

// A library for following changes: titles, dates and categories that tie, a search ("ea") that few
// references match, and references that no filter below shows.
QList<Reference> changesLibrary()
{
    // "ea" occurs in "Pear notes", "Sea shells" and "Early draft"; the first and the last are in
    // "Books" and share a date, so their order depends on how ties are kept.
    QList<Reference> library {
        makeReference(QStringLiteral("Pear notes"), QStringLiteral("Books"), false,
            QStringLiteral("2024-01-05T10:00:00.000"), QStringLiteral("https://x.org/1")),
        makeReference(QStringLiteral("alpha"), QStringLiteral("apple"), true, QStringLiteral("2024-01-01T10:00:00.000"),
            QStringLiteral("https://youtu.be/2")),
        makeReference(QStringLiteral("Zulu"), QStringLiteral("Zoo"), true, QStringLiteral("2024-01-03T10:00:00.000"),
            QStringLiteral("https://x.org/3")),
        makeReference(QStringLiteral("beta"), QStringLiteral("Books"), true, QStringLiteral("2024-01-02T10:00:00.000"),
            QStringLiteral("https://x.org/4")),
        makeReference(QStringLiteral("Gamma"), QStringLiteral("apple"), false,
            QStringLiteral("2024-01-04T10:00:00.000"), QStringLiteral("https://x.org/5")),
        makeReference(QStringLiteral("Delta"), QStringLiteral("Books"), false,
            QStringLiteral("2024-01-06T10:00:00.000"), QStringLiteral("https://x.org/6")),
        makeReference(QStringLiteral("Sea shells"), QStringLiteral("Zoo"), false,
            QStringLiteral("2024-01-07T10:00:00.000"), QStringLiteral("https://x.org/7")),
        makeReference(QStringLiteral("Early draft"), QStringLiteral("Books"), true,
            QStringLiteral("2024-01-05T10:00:00.000"), QStringLiteral("https://x.org/8")),
    };
    // Categories alternate between Books and Misc, 0, 3 and 6 are favourites, and the dates repeat
    // after four, so fillers tie with each other and with references above. None of them matches
    // "ea".
    for (int i = 0; i < 8; ++i) {
        library.append(makeReference(QStringLiteral("filler %1").arg(i),
            i % 2 ? QStringLiteral("Misc") : QStringLiteral("Books"), i % 3 == 0,
            QStringLiteral("2024-01-0%1T10:00:00.000").arg(1 + i % 4), QStringLiteral("https://x.org/f%1").arg(i)));
    }
    return library;
}

} // namespace

// In each test the temporary directory is declared before the state, so it is destroyed after it
// and the database's place outlasts the state that uses it.
class TestAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshStart()
    {
        TempWorkingDirectory dir;
        AppState state;
        QSignalSpy changed(&state, &AppState::changed);
        awaitTask(state.init());
        QCOMPARE(changed.count(), 2); // loading on, loading off
        QVERIFY(!state.isLoading());
        QVERIFY(state.isDarkMode());
        QCOMPARE(state.sortBy(), QStringLiteral("newest"));
        QCOMPARE(state.selectedCategory(), QStringLiteral("All"));
        // The counts cannot be negative, so a sum of 0 means that all four are 0.
        QCOMPARE(state.totalCount() + state.favCount() + state.ytCount() + state.catCount(), 0);
        QVERIFY(state.filtered().isEmpty());
        // Colours are there with an empty library: they do not depend on a reference using the
        // category.
        QCOMPARE(state.colorForCategory(QStringLiteral("AI")), QColor(0xFF6C63FF));
    }

    void statisticsAndDefaultOrder()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        QCOMPARE(state.totalCount(), 4);
        QCOMPARE(state.favCount(), 2);
        QCOMPARE(state.ytCount(), 2);
        QCOMPARE(state.catCount(), 3);
        // Newest first, from 4 January down to 1 January.
        QCOMPARE(titles(state.filtered()),
            (QStringList {
                QStringLiteral("Gamma"), QStringLiteral("Zulu"), QStringLiteral("beta"), QStringLiteral("alpha") }));
        QCOMPARE(state.filteredModel()->rowCount(), 4);
    }

    void sorting_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("newest") << QStringLiteral("newest")
                                << QStringList { QStringLiteral("Gamma"), QStringLiteral("Zulu"),
                                       QStringLiteral("beta"), QStringLiteral("alpha") };
        QTest::addRow("oldest") << QStringLiteral("oldest")
                                << QStringList { QStringLiteral("alpha"), QStringLiteral("beta"),
                                       QStringLiteral("Zulu"), QStringLiteral("Gamma") };
        // Compared by code unit without lowering, "Gamma" and "Zulu" would come before "alpha", as
        // capitals have the smaller codes.
        QTest::addRow("title lower-cased") << QStringLiteral("title")
                                           << QStringList { QStringLiteral("alpha"), QStringLiteral("beta"),
                                                  QStringLiteral("Gamma"), QStringLiteral("Zulu") };
        // A key that is not known gives the order of "newest".
        QTest::addRow("unknown key") << QStringLiteral("whatever")
                                     << QStringList { QStringLiteral("Gamma"), QStringLiteral("Zulu"),
                                            QStringLiteral("beta"), QStringLiteral("alpha") };
    }
    void sorting()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        // Created after the import, so that it counts the sort change alone.
        QSignalSpy changed(&state, &AppState::changed);
        state.setSortBy(key);
        // Also one for the row "newest", which is already in force: setting the same key still
        // notifies.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(titles(state.filtered()), expected);
    }

    void categoryAndFavouriteSorts()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        state.setSortBy(QStringLiteral("category"));
        QStringList categories;
        for (const Reference &reference : state.filtered())
            categories.append(reference.category());
        // Categories are compared as written, so the capitals of "Books" and "Zoo" come before
        // "apple". Titles, in contrast, are lowered first.
        QCOMPARE(categories,
            (QStringList {
                QStringLiteral("Books"), QStringLiteral("Zoo"), QStringLiteral("apple"), QStringLiteral("apple") }));
        state.setSortBy(QStringLiteral("favourite"));
        // Only the grouping is checked here: both favourites come before both others.
        QVERIFY(state.filtered()[0].isFavourite() && state.filtered()[1].isFavourite());
        QVERIFY(!state.filtered()[2].isFavourite() && !state.filtered()[3].isFavourite());
    }

    // Titles that only differ late, by case, outside ASCII, in length, or are empty (a link imported
    // without a title, here twice), against the plain rule:
    // lower-cased titles compared by UTF-16 code unit; equal ones keep the load order.
    void titleAndCategoryOrdersMatchThePlainRule()
    {
        // Some of the pairs that are easy to get wrong: the Kelvin sign lowers to a plain "k" and
        // so competes with "kettle", the rocket is two surrogates and sorts before U+FFFD though
        // its code point is higher, and "same" and "Same" tie and must keep their load order.
        const QStringList titleTexts {
            QStringLiteral("Learning to learn, part 2"),
            QStringLiteral("learning to learn, part 1"),
            QStringLiteral("LEARNING TO LEARN"),
            QStringLiteral("Learning"),
            QString(),
            QStringLiteral("learning to"),
            QStringLiteral("Étude"),
            QStringLiteral("étude b"),
            QStringLiteral("zebra"),
            QStringLiteral("\u212Aelvin"),
            QStringLiteral("kettle"),
            QStringLiteral("\u0130stanbul"),
            QStringLiteral("istanbul"),
            QStringLiteral("ÿes"),
            QStringLiteral("\u0178es"),
            QStringLiteral("日本"),
            QStringLiteral("🚀 launch"),
            QStringLiteral("\uFFFDend"),
            QStringLiteral("same"),
            QStringLiteral("Same"),
            QStringLiteral("a\u0000b"),
            QStringLiteral("a"),
            QStringLiteral(""),
            // Alike far past the first eight characters, in ASCII and beyond, and a unit of 0xFFFF.
            QStringLiteral("Learning to learn, part é"),
            QStringLiteral("learning to learn, part É2"),
            QStringLiteral("Learning to learn, partly"),
            QStringLiteral("learning to learn, part \uFFFF"),
            QStringLiteral("learning to learn, part \uFFFE"),
            QStringLiteral("the same long prefix here A"),
            QStringLiteral("THE SAME LONG PREFIX HERE"),
            QStringLiteral("the same long prefix here b"),
            QStringLiteral("the same long prefix here a"),
            QStringLiteral("the same long prefix here"),
            // A unit from 0xFE up within the first eight (þ), lowered from a capital too (Þ).
            QStringLiteral("ab\u00FEcd"),
            QStringLiteral("AB\u00DEca"),
            QStringLiteral("ab\u00FEce"),
            QStringLiteral("ab\u00FE"),
        };
        // "b" stands in twice, at 0 and 4, which makes it the largest group, and "B" differs from
        // it in case alone.
        const QStringList categoryTexts { QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"),
            QStringLiteral("Zoo"), QStringLiteral("b"), QStringLiteral("Äpfel") };
        QList<Reference> library;
        for (int i = 0; i < titleTexts.size(); ++i) {
            // The seconds are padded to two digits and run from 00 to 36, so no two references
            // share a date.
            library.append(makeReference(titleTexts[i], categoryTexts[i % categoryTexts.size()], false,
                QStringLiteral("2024-01-01T10:00:%1.000").arg(i, 2, 10, QLatin1Char('0'))));
        }
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(library));
        // The orders the pool makes after the load are those taken below.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
        // Delivers what the pool's tasks have posted to this thread; waiting for the pool alone
        // would leave it in the queue.
        QCoreApplication::processEvents();
        const QList<Reference> loaded = state.allReferences(); // load order

        // A stable sort of the load order is the rule in its plainest form: where two titles are
        // equal once lowered, the one loaded first stays first.
        QList<Reference> expected = loaded;
        std::stable_sort(expected.begin(), expected.end(),
            [](const Reference &a, const Reference &b) { return a.title().toLower() < b.title().toLower(); });
        state.setSortBy(QStringLiteral("title"));
        QCOMPARE(state.filtered(), expected);

        expected = loaded;
        std::stable_sort(expected.begin(), expected.end(),
            [](const Reference &a, const Reference &b) { return a.category() < b.category(); });
        // Category names are compared without lowering, hence the different comparison above.
        state.setSortBy(QStringLiteral("category"));
        QCOMPARE(state.filtered(), expected);
        state.setCategory(QStringLiteral("b"));
        // The 37 titles take the six categories in turn. "b" falls to places 0, 6 up to 36 and 4,
        // 10 up to 34, which is 7 + 6 = 13; "B" is not counted in.
        QCOMPARE(state.filtered().size(), 13);
        state.setCategory(QStringLiteral("nobody's"));
        QVERIFY(state.filtered().isEmpty());
    }

    // Matches at every position of fields long and short, against the plain rule (some field,
    // lower-cased, contains the lower-cased query).
    void searchFindsMatchesAtEveryPosition()
    {
        QList<Reference> library;
        // Puts the match at steps of five in runs of 0 to 47 letters. A run of 8 gets it at 0 and
        // at 5, where it ends exactly with the text, so the start, the inside and the end of a
        // field are all covered.
        for (int length = 0; length < 48; ++length) {
            for (int at = 0; at + 3 <= length; at += 5) {
                QString description(length, u'a');
                // Mixed case in the stored text, so finding it with "qz" depends on the text being
                // lowered.
                description.replace(at, 3, QStringLiteral("QzX"));
                library.append(makeReference(QStringLiteral("r%1-%2").arg(length).arg(at), QStringLiteral("c"), false,
                    QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("u"), {}, description));
            }
            // The last character is the only "q" in this description, so "q" matches here and "qz"
            // must not.
            library.append(makeReference(QStringLiteral("plain%1").arg(length), QStringLiteral("c"), false,
                QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("u"), {},
                QString(length, u'a') + QStringLiteral("q")));
        }
        // Fields that meet: a match must lie within one of them, though the next may hold one.
        library.append(
            makeReference(QStringLiteral("Rs"), QStringLiteral("Vw"), false, QStringLiteral("2024-01-01T10:00:00.000"),
                QStringLiteral("https://x.org/pq"), QStringLiteral("xy"), QStringLiteral("Tu")));
        // Should the two texts lie side by side when lowered, as "xab" and "aba", the first "aba"
        // found would run across the border. The search has to pass over that one and still find
        // the description.
        library.append(makeReference(QStringLiteral("Xab"), QStringLiteral("c"), false,
            QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("u"), {}, QStringLiteral("ABA")));
        // Text beyond ASCII: capitals of other scripts, and characters without case beside ASCII ones.
        for (const QString &title : { QStringLiteral("ÉCOLE normale"), QStringLiteral("Straße – Über"),
                 QStringLiteral("Zürich’s NOTES"), QStringLiteral("ΣΟΦΙΑ"), QStringLiteral("Ǆ digraph") }) {
            // The lowered forms are needed for "École", "ÜBER" and "σοφ" to match; "Straße" keeps
            // its "ß" when lowered, so "sse" must not find it.
            library.append(makeReference(title, QStringLiteral("c"), false, QStringLiteral("2024-01-01T10:00:00.000"),
                QStringLiteral("u"), {}, QStringLiteral("aaa")));
        }
        // Enough references without a "q" that its matches are few, so typing on narrows them.
        for (int i = 0; i < 1000; ++i) {
            library.append(makeReference(QStringLiteral("filler"), QStringLiteral("c"), false,
                QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("u"), {}, QStringLiteral("aaa")));
        }
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(library));
        // "pqr", "rst" and "tuv" can only be put together from the end of one field and the start
        // of another, such as a link ending in "pq" and the title "Rs". No reference may be found
        // for them.
        for (const QString &query :
            { QStringLiteral("q"), QStringLiteral("qz"), QStringLiteral("QZX"), QStringLiteral("zxa"),
                QStringLiteral("aaaq"), QStringLiteral("xq"), QStringLiteral("aaaaaaaaaaaaaaaaaaaaq"),
                QStringLiteral("pqr"), QStringLiteral("rst"), QStringLiteral("tuv"), QStringLiteral("aba"),
                QStringLiteral("École"), QStringLiteral("ÜBER"), QStringLiteral("– ü"), QStringLiteral("zürich’s n"),
                QStringLiteral("σοφ"), QStringLiteral("ǆ"), QStringLiteral("sse"), QStringLiteral("EaA") }) {
            // The plain rule, written out for this library. Link and category are compared as
            // stored, and tags are left out; the only tags here, "xy", contain none of the
            // queries.
            QStringList expected;
            for (const Reference &reference : state.allReferences()) {
                const QString lowered = query.toLower();
                if (reference.title().toLower().contains(lowered) || reference.description().toLower().contains(lowered)
                    || reference.url().contains(lowered) || reference.category().contains(lowered))
                    expected.append(reference.title());
            }
            // Only which references are found matters here. They all have the same date, so their
            // order is not what is being tested.
            expected.sort();
            // From a query it does not extend (one scan of all text), and typed letter by letter
            // (the first letter scans, later ones test the previous matches again once few).
            state.setSearch(QStringLiteral("#"));
            state.setSearch(query);
            QStringList found = titles(state.filtered());
            found.sort();
            QCOMPARE(found, expected);
            // An empty query shows everything again, so the typing starts from the full library
            // and not from the previous result.
            state.setSearch(QString());
            // "qzx" is set as "q", "qz", "qzx". Twenty times "a" and a "q" goes through many wide
            // results before the last letter cuts them down.
            for (qsizetype length = 1; length <= query.size(); ++length)
                state.setSearch(query.left(length));
            found = titles(state.filtered());
            found.sort();
            QCOMPARE(found, expected);
        }
    }

    void filters_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("favouritesOnly");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The newest comes first here too: Gamma is from 4 January, alpha from 1 January.
        QTest::addRow("category exact") << QStringLiteral("apple") << false << QString()
                                        << QStringList { QStringLiteral("Gamma"), QStringLiteral("alpha") };
        // A category filter is compared exactly, unlike a search, so "Apple" does not show the
        // references in "apple".
        QTest::addRow("category case-sensitive") << QStringLiteral("Apple") << false << QString() << QStringList();
        QTest::addRow("favourites") << QStringLiteral("All") << true << QString()
                                    << QStringList { QStringLiteral("Zulu"), QStringLiteral("beta") };
        QTest::addRow("capitals match lower-case url")
            << QStringLiteral("All") << false << QStringLiteral("WIKIPEDIA") << QStringList { QStringLiteral("beta") };
        // The link holds "VIDEO", so the link has to be lowered for the search as well as the
        // query.
        QTest::addRow("lower-case matches capitals in url")
            << QStringLiteral("All") << false << QStringLiteral("video") << QStringList { QStringLiteral("alpha") };
        QTest::addRow("tags") << QStringLiteral("All") << false << QStringLiteral("tools")
                              << QStringList { QStringLiteral("alpha") };
        // A blank is a query like any other: it matches the description "has a blank" and the tags
        // "ai, tools".
        QTest::addRow("one blank") << QStringLiteral("All") << false << QStringLiteral(" ")
                                   << QStringList { QStringLiteral("Zulu"), QStringLiteral("alpha") };
        // The leading blank is part of the query. Trimmed, it would find "beta".
        QTest::addRow("no trimming") << QStringLiteral("All") << false << QStringLiteral(" beta") << QStringList();
        // "alpha" is the title and "ai" the first tag of the same reference; the text exists only
        // if the two are joined.
        QTest::addRow("not across fields")
            << QStringLiteral("All") << false << QStringLiteral("alphaai") << QStringList();
        // Zulu's link is youtu.be, which does not contain "youtube", and Gamma is the one
        // reference in "apple" that does.
        QTest::addRow("everything combined")
            << QStringLiteral("apple") << false << QStringLiteral("youtube") << QStringList { QStringLiteral("Gamma") };
    }
    void filters()
    {
        QFETCH(QString, category);
        QFETCH(bool, favouritesOnly);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        state.setCategory(category);
        state.setFavouritesOnly(favouritesOnly);
        state.setSearch(query);
        QCOMPARE(titles(state.filtered()), expected);
        QCOMPARE(state.totalCount(), 4); // statistics never follow the filters
    }

    void typingNarrowsAndWidensAgain()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        // Narrows from "b" to "bet", widens to "be", jumps to the unrelated "a", narrows again and
        // ends empty. A result that was wrongly narrowed from the previous one would lack
        // references after the widening steps.
        const QStringList steps { QStringLiteral("b"), QStringLiteral("be"), QStringLiteral("bet"),
            QStringLiteral("be"), QStringLiteral("a"), QStringLiteral("al"), QString() };
        // Compare every step with a fresh state that is given the final query at once.
        for (const QString &query : steps) {
            state.setSearch(query);
            AppState fresh;
            awaitTask(fresh.init());
            fresh.setSearch(query);
            QCOMPARE(titles(state.filtered()), titles(fresh.filtered()));
        }
        // A fixed expectation beside the comparisons: two states that are wrong in the same way
        // would agree with each other.
        state.setSearch(QStringLiteral("bet"));
        QCOMPARE(titles(state.filtered()), QStringList { QStringLiteral("beta") });
    }

    void ordersFollowChangesAfterReload_data()
    {
        QTest::addColumn<QString>("change");
        // The name goes through "%s" because addRow() takes a format string.
        for (const char *change : { "toggle favourite", "rename", "move category", "delete", "add" })
            QTest::addRow("%s", change) << QString::fromLatin1(change);
    }

    // Orders are kept across a reload when the change cannot move them: every sort key, after
    // each kind of change, must give what a freshly loaded state gives.
    void ordersFollowChangesAfterReload()
    {
        QFETCH(QString, change);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        const QStringList keys { QStringLiteral("newest"), QStringLiteral("oldest"), QStringLiteral("title"),
            QStringLiteral("category"), QStringLiteral("favourite") };
        // Setting a key makes its order. Without this the orders would be made after the change
        // and could not be stale.
        for (const QString &key : keys) // every order built before the change
            state.setSortBy(key);

        const Reference target = state.allReferences().at(2); // "beta", a favourite in "Books"
        if (change == QLatin1String("toggle favourite")) {
            awaitTask(state.toggleFavourite(target));
        } else if (change == QLatin1String("rename")) {
            // Moves the reference from the middle of the title order to its end and leaves dates
            // and category order alone.
            awaitTask(state.updateReference(edited(target, QStringLiteral("zeta"), target.category())));
        } else if (change == QLatin1String("move category")) {
            // Leaves "Books" empty and creates a category, so the number of categories stays at
            // three while the set behind it changes.
            awaitTask(state.updateReference(edited(target, target.title(), QStringLiteral("zoology"))));
        } else if (change == QLatin1String("delete")) {
            awaitTask(state.deleteReference(target.id()));
        } else {
            // The date lies between beta and Zulu and the category between "Books" and "Zoo", so
            // the new reference has to be placed inside those orders and not at an end.
            awaitTask(state.addReference(makeReference(
                QStringLiteral("Mid"), QStringLiteral("Cats"), true, QStringLiteral("2024-01-02T12:00:00.000"))));
        }

        // Loaded after the change, so its orders owe nothing to the ones kept in the first state.
        AppState fresh;
        awaitTask(fresh.init());
        for (const QString &key : keys) {
            state.setSortBy(key);
            fresh.setSortBy(key);
            QCOMPARE(titles(state.filtered()), titles(fresh.filtered()));
            // The favourites are checked under each key as well, as they are a list of their own.
            QCOMPARE(titles(state.getFavourites()), titles(fresh.getFavourites()));
        }
        QCOMPARE(state.favCount(), fresh.favCount());
        QCOMPARE(state.catCount(), fresh.catCount());
    }

    void writesPatchTheStateAsAFullLoadWould_data()
    {
        QTest::addColumn<QString>("sortBy");
        QTest::addColumn<bool>("favouritesOnly");
        // Five keys, with and without the favourites filter: ten runs of the whole series of
        // changes.
        for (const QString &key : kSortKeys) {
            QTest::addRow("%s", qPrintable(key)) << key << false;
            QTest::addRow("%s, favourites only", qPrintable(key)) << key << true;
        }
    }

    // After every kind of change, made with a search and a category filter in force: the library,
    // statistics, counts and lists, and every other sort order and filter, are those of a full
    // load of the database; the lists tell their views of the one row only.
    void writesPatchTheStateAsAFullLoadWould()
    {
        QFETCH(QString, sortBy);
        QFETCH(bool, favouritesOnly);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(changesLibrary()));
        for (const QString &key : kSortKeys) // every order built before the changes
            state.setSortBy(key);
        // Starts with "Pear notes" and "Early draft" on show, or "Early draft" alone with
        // favourites only. The changes below move references into and out of this view.
        apply(state, { u"Books"_s, favouritesOnly, u"ea"_s, sortBy });
        // The testers watch the models' signals from here on and fail the test when a row signal
        // does not agree with the rows a model then has.
        QAbstractItemModelTester filteredTester(state.filteredModel());
        QAbstractItemModelTester favouritesTester(state.favouritesModel());

        // An empty date keeps the reference's own. The lookup happens when the lambda is called,
        // so it sees the result of the steps before.
        const auto update
            = [&](const QString &title, const QString &newTitle, const QString &category, const QString &created = {}) {
                  const Reference r = byTitle(state, title);
                  return state.updateReference(
                      changed(r, newTitle, category, created.isEmpty() ? r.createdAt() : at(created)));
              };
        // Added references are favourites, so they belong in the favourites list too if the
        // filters show them.
        const auto add = [&](const QString &title, const QString &category, const QString &created) {
            return state.addReference(makeReference(title, category, true, created, u"https://x.org/new"_s));
        };
        // The steps build on each other and must stay in this order: "Pear notes" is starred and
        // later renamed, "beta" is renamed before another "beta" is added, and "Peach" is added
        // before it is retitled. The functions are stored and not run here, because their lookups
        // need the titles as they are at that step. Deletions return a value, which
        // ignoringResult() drops so that they fit the list's type.
        const QList<std::pair<QString, std::function<QCoro::Task<>()>>> changes {
            { u"star"_s, [&] { return state.toggleFavourite(byTitle(state, u"Pear notes"_s)); } },
            { u"unstar"_s, [&] { return state.toggleFavourite(byTitle(state, u"Early draft"_s)); } },
            { u"star one not shown"_s, [&] { return state.toggleFavourite(byTitle(state, u"Gamma"_s)); } },
            { u"retitle to a tie"_s, [&] { return update(u"Delta"_s, u"BETA"_s, u"Books"_s); } },
            { u"retitle longer, into the search"_s,
                [&] { return update(u"beta"_s, u"Tea, and a title much longer than it was"_s, u"Books"_s); } },
            { u"retitle out of the search"_s, [&] { return update(u"Pear notes"_s, u"Plum notes"_s, u"Books"_s); } },
            { u"redate to a tie"_s,
                [&] { return update(u"Early draft"_s, u"Early draft"_s, u"Books"_s, u"2024-01-02T10:00:00.000"_s); } },
            { u"recategorise into the filter"_s, [&] { return update(u"Sea shells"_s, u"Sea shells"_s, u"Books"_s); } },
            { u"recategorise out of it"_s, [&] { return update(u"Early draft"_s, u"Early draft"_s, u"Zoo"_s); } },
            { u"add a title and date tie"_s, [&] { return add(u"beta"_s, u"Books"_s, u"2024-01-05T10:00:00.000"_s); } },
            { u"add into the search"_s, [&] { return add(u"Peach"_s, u"Books"_s, u"2024-01-09T10:00:00.000"_s); } },
            { u"retitle longer and longer"_s, [&] { return retitleRepeatedly(state, u"Peach"_s, 15); } },
            { u"add outside the filter"_s, [&] { return add(u"Zulu"_s, u"apple"_s, u"2024-01-03T10:00:00.000"_s); } },
            { u"delete one shown"_s,
                [&] { return ignoringResult(state.deleteReference(byTitle(state, u"Sea shells"_s).id())); } },
            { u"delete one not shown"_s,
                [&] { return ignoringResult(state.deleteReference(byTitle(state, u"Zulu"_s).id())); } },
            { u"delete the last"_s,
                [&] { return ignoringResult(state.deleteReference(state.allReferences().constLast().id())); } },
        };
        for (const auto &[step, change] : changes) {
            // New spies for each step, so resets caused by the comparison of the previous step are
            // not counted.
            QSignalSpy resets(state.filteredModel(), &QAbstractItemModel::modelReset);
            QSignalSpy favouriteResets(state.favouritesModel(), &QAbstractItemModel::modelReset);
            awaitTask(change());
            // Checked before the comparison below, which changes filters. A reset would make a
            // view build all its rows again for a change to one reference.
            QVERIFY2(resets.isEmpty() && favouriteResets.isEmpty(), qPrintable(step));
            const auto [patched, loaded] = shownBesideAFreshLoad(state);
            // The step's name is in the message because all steps share one test row.
            QVERIFY2(patched == loaded, qPrintable(step + u": "_s + firstDifference(patched, loaded)));
        }
    }

    // The window is up while the first load runs, so a reference can be added before the index
    // built away from the window is handed over: it is there once both are done.
    void writeDuringTheFirstLoadIsKept()
    {
        TempWorkingDirectory dir;
        {
            // This state is gone at the end of the block, so the one under test starts with
            // nothing but the filled database.
            QList<Reference> many;
            for (int i = 0; i < 5000; ++i)
                many.append(
                    makeReference(u"reference %1"_s.arg(i), u"Books"_s, i % 7 == 0, u"2024-01-01T10:00:00.000"_s));
            AppState filler;
            awaitTask(filler.init());
            awaitTask(filler.bulkImport(many));
        }
        AppState state;
        // A QCoro task starts running when it is called and not when it is awaited. The load is
        // therefore under way when the next line begins the write.
        QCoro::Task<> loading = state.init();
        QCoro::Task<> adding
            = state.addReference(makeReference(u"added while loading"_s, u"Zoo"_s, true, u"2024-02-01T10:00:00.000"_s));
        // Both are awaited only now. Tasks can be moved but not copied, hence std::move.
        awaitTask(std::move(loading));
        awaitTask(std::move(adding));
        // The 5000 stored plus the one added. 5000 would mean that the load replaced the state
        // without the write.
        QCOMPARE(state.totalCount(), 5001);
        const auto [shownNow, loaded] = shownBesideAFreshLoad(state);
        QVERIFY2(shownNow == loaded, qPrintable(firstDifference(shownNow, loaded)));
    }

    // The table of links is made on the first lookup; after that every write patches it.
    void duplicateLookupFollowsWrites()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        // Gives "-" where nothing is found. A reference with the id exceptId is passed over, as
        // when the reference being edited should not count as its own duplicate.
        const auto titleWithUrl = [&](const QString &url, const QString &exceptId = {}) {
            const std::optional<Reference> found = state.referenceWithUrl(url, exceptId);
            return found ? found->title() : u"-"_s;
        };
        // The case of the scheme and the tracking parameter utm_source do not make another link.
        // This first call also makes the table.
        QCOMPARE(titleWithUrl(u"HTTPS://en.wikipedia.org/wiki/Beta?utm_source=x"_s), u"beta"_s);
        // The path keeps its case: "beta" and "Beta" are different pages.
        QCOMPARE(titleWithUrl(u"https://en.wikipedia.org/wiki/beta"_s), u"-"_s);
        QCOMPARE(titleWithUrl(u"https://en.wikipedia.org/wiki/Beta"_s, byTitle(state, u"beta"_s).id()), u"-"_s);

        // The host is in capitals here, so both references end up under the same link in the
        // table.
        awaitTask(state.addReference(makeReference(u"Second beta"_s, u"Books"_s, false, u"2024-02-01T10:00:00.000"_s,
            u"https://EN.wikipedia.org/wiki/Beta?utm_source=x"_s)));
        awaitTask(state.addReference(makeReference(
            u"Delta"_s, u"Books"_s, false, u"2024-02-02T10:00:00.000"_s, u"https://example.org/delta"_s)));
        // 443 is the usual port for https, so naming it does not make another link. The hit also
        // shows that the added reference reached the table.
        QCOMPARE(titleWithUrl(u"https://example.org:443/delta"_s), u"Delta"_s);
        // The earliest saved of two, and the other one when editing the earliest.
        const Reference beta = byTitle(state, u"beta"_s);
        QCOMPARE(titleWithUrl(u"https://en.wikipedia.org/wiki/Beta"_s), u"beta"_s);
        // With the first one passed over, the second must still be known under the link: the table
        // cannot keep just one reference per link.
        QCOMPARE(titleWithUrl(u"https://en.wikipedia.org/wiki/Beta"_s, beta.id()), u"Second beta"_s);

        const Reference delta = byTitle(state, u"Delta"_s);
        // Keeps id, serial number and date and changes the link alone. The entry under the old
        // link has to go and one under the new link has to appear.
        awaitTask(state.updateReference(Reference(delta.sl(), u"https://example.org/gamma"_s, delta.title(),
            delta.description(), delta.category(), delta.tags(), false, delta.id(), delta.createdAt())));
        QCOMPARE(titleWithUrl(u"https://example.org/delta"_s), u"-"_s);
        QCOMPARE(titleWithUrl(u"https://example.org/gamma"_s), u"Delta"_s);
        awaitTask(state.deleteReference(beta.id()));
        // The remaining reference takes the place of the deleted one.
        QCOMPARE(titleWithUrl(u"https://en.wikipedia.org/wiki/Beta"_s), u"Second beta"_s);
        awaitTask(state.resetToDefaults());
        // This link was found a moment ago, so a table that outlived the reset would still return
        // "Delta".
        QCOMPARE(titleWithUrl(u"https://example.org/gamma"_s), u"-"_s);
    }

    void duplicatesAmongAnImport()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        const QList<Reference> incoming {
            makeReference(u"new"_s, u"General"_s, false, u"2024-03-01T10:00:00.000"_s, u"https://new.example/a"_s),
            makeReference(u"in the library"_s, u"General"_s, false, u"2024-03-01T10:00:00.000"_s,
                u"https://YOUTU.BE/xyz?fbclid=1"_s),
            makeReference(u"again in the file"_s, u"General"_s, false, u"2024-03-01T10:00:00.000"_s,
                u"HTTPS://new.example/a?utm_medium=x"_s),
            makeReference(u"no link"_s, u"General"_s, false, u"2024-03-01T10:00:00.000"_s, QString()),
            makeReference(u"no link either"_s, u"General"_s, false, u"2024-03-01T10:00:00.000"_s, QString()),
            makeReference(u"case of the path differs"_s, u"General"_s, false, u"2024-03-01T10:00:00.000"_s,
                u"https://new.example/A"_s),
        };
        // The result holds places in the incoming list. 1 is Zulu's link once the host is lowered
        // and fbclid is dropped, and 2 repeats the link at 0. The first occurrence at 0 is not a
        // duplicate, references without a link never match each other, and "/A" differs from "/a"
        // by case.
        QCOMPARE(state.duplicatesAmong(incoming), (QList<qsizetype> { 1, 2 }));
    }

    void changesOneRowCannotPlaceReadEverything_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addRow("serial number edited") << u"edit sl"_s;
        QTest::addRow("row made unreadable meanwhile") << u"toggle"_s;
    }
    // Where the row written cannot tell where the reference now belongs in the library (in serial
    // number order), or cannot be read, the library is read in full.
    void changesOneRowCannotPlaceReadEverything()
    {
        QFETCH(QString, change);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        QList<Reference> library = changesLibrary();
        // Gives the references the numbers 1 to 16, so that the place of an edited number in the
        // library is known.
        for (int i = 0; i < library.size(); ++i) {
            const Reference &r = library.at(i);
            library[i] = Reference(i + 1, r.url(), r.title(), r.description(), r.category(), r.tags(), r.isFavourite(),
                r.id(), r.createdAt());
        }
        awaitTask(state.bulkImport(library));
        apply(state, { u"All"_s, false, QString(), u"oldest"_s });
        const Reference target = byTitle(state, u"Gamma"_s);
        if (change == u"edit sl") {
            // 100 is above all the other numbers, so the reference moves from the fifth place to
            // the last.
            awaitTask(state.updateReference(Reference(100, target.url(), target.title(), target.description(),
                target.category(), target.tags(), target.isFavourite(), target.id(), target.createdAt())));
            QCOMPARE(state.allReferences().constLast().title(), u"Gamma"_s);
        } else {
            // Writes past the state, straight into the database: the state still holds the
            // readable row when it toggles the favourite.
            executeSql(u"UPDATE refs SET sl = 'abc' WHERE title = 'Gamma'"_s);
            awaitTask(state.toggleFavourite(target));
            // The write itself goes through. Reading the row afterwards shows that its number is
            // no number, and the reference leaves the library and is counted here.
            QCOMPARE(state.unreadableCount(), 1);
        }
        const auto [patched, loaded] = shownBesideAFreshLoad(state);
        QCOMPARE(patched, loaded);
    }

    // A write whose row could not be read back is not in the state: the next change reads all.
    void failedReadBackIsMadeUpAtTheNextChange()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        refuseReadingTitles(true);
        // The exception comes from reading the row back; the star itself is stored by then, as the
        // end of this test shows. The lookup by title works meanwhile because it uses the state's
        // memory.
        QVERIFY_THROWS_EXCEPTION(SqliteError, awaitTask(state.toggleFavourite(byTitle(state, u"alpha"_s))));
        refuseReadingTitles(false);
        QVERIFY(!byTitle(state, u"alpha"_s).isFavourite()); // as it was
        const Reference beta = byTitle(state, u"beta"_s);
        // Changes another reference on purpose. Were only its row read, alpha would still lack its
        // star afterwards.
        awaitTask(state.updateReference(changed(beta, u"beta 2"_s, beta.category(), beta.createdAt())));
        QVERIFY(byTitle(state, u"alpha"_s).isFavourite());
        const auto [patched, loaded] = shownBesideAFreshLoad(state);
        QCOMPARE(patched, loaded);
    }

    // The view is told of exactly the row that changed: in place, moved, removed or inserted.
    void listModelsAnnounceTheOneRow()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        state.setSortBy(u"favourite"_s);
        // Favourites first, and within both groups the library order: alpha before Gamma, although
        // Gamma is newer.
        QCOMPARE(titles(state.filtered()), (QStringList { u"Zulu"_s, u"beta"_s, u"alpha"_s, u"Gamma"_s }));
        ReferenceListModel *model = state.filteredModel();
        QAbstractItemModelTester tester(model);
        QSignalSpy updated(model, &QAbstractItemModel::dataChanged);
        QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        // Returns the numbers of changed, moved, inserted and removed signals since the last call
        // and clears the spies, so each expectation covers one step.
        const auto signalled = [&] {
            const QList<int> counts { int(updated.count()), int(moved.count()), int(inserted.count()),
                int(removed.count()) };
            for (QSignalSpy *spy : { &updated, &moved, &inserted, &removed })
                spy->clear();
            return counts;
        };

        const Reference gamma = byTitle(state, u"Gamma"_s);
        awaitTask(state.updateReference(changed(gamma, u"Gamma ray"_s, gamma.category(), gamma.createdAt())));
        // The title plays no part in the favourites order, so the row stays where it is and is
        // only announced as changed.
        QCOMPARE(signalled(), (QList<int> { 1, 0, 0, 0 }));
        QCOMPARE(model->at(3).title(), u"Gamma ray"_s);

        awaitTask(state.toggleFavourite(byTitle(state, u"Zulu"_s))); // from first to among the others
        // One move and one change. Zulu leaves the favourites and takes its library place among
        // the others, after alpha and before Gamma.
        QCOMPARE(signalled(), (QList<int> { 1, 1, 0, 0 }));
        QCOMPARE(titles(state.filtered()), (QStringList { u"beta"_s, u"alpha"_s, u"Zulu"_s, u"Gamma ray"_s }));
        QVERIFY(!model->at(2).isFavourite());

        // All four still match: Zulu through its description, the others through their titles.
        state.setSearch(u"a"_s);
        // Drops whatever the search itself signalled.
        signalled();
        awaitTask(state.deleteReference(byTitle(state, u"beta"_s).id()));
        QCOMPARE(signalled(), (QList<int> { 0, 0, 0, 1 }));
        awaitTask(state.addReference(makeReference(u"Beta again"_s, u"Books"_s, false, u"2024-01-05T10:00:00.000"_s)));
        // The new reference is last in the library and no favourite, so it is inserted at the end.
        QCOMPARE(signalled(), (QList<int> { 0, 0, 1, 0 }));
        QCOMPARE(titles(state.filtered()), (QStringList { u"alpha"_s, u"Zulu"_s, u"Gamma ray"_s, u"Beta again"_s }));
        // A reference the search does not show: nothing to tell.
        awaitTask(state.addReference(
            makeReference(u"zzz"_s, u"Books"_s, false, u"2024-01-05T10:00:00.000"_s, u"https://x.org/"_s)));
        // The link was given explicitly because the default one contains an "a" and would match
        // the search.
        QCOMPARE(signalled(), (QList<int> { 0, 0, 0, 0 }));
    }

    // The counts kept in memory are those of the grouped query over the stored column, for an
    // empty category, a missing one (read as "General", counted under no name) and a name stored
    // as a blob too, and stay so through changes.
    void categoryCountsMatchTheGroupedQuery()
    {
        TempWorkingDirectory dir;
        // Stored through the service before a state exists, so the state meets these rows at its
        // first load.
        awaitTask(DatabaseService::instance().bulkInsert({
            makeReference(u"a"_s, u"Books"_s, false, u"2024-01-01T10:00:00.000"_s),
            makeReference(u"b"_s, u"Books"_s, false, u"2024-01-01T10:00:00.000"_s),
            makeReference(u"c"_s, u"books"_s, false, u"2024-01-01T10:00:00.000"_s),
            makeReference(u"d"_s, QString(), false, u"2024-01-01T10:00:00.000"_s),
            makeReference(u"e"_s, u"General"_s, false, u"2024-01-01T10:00:00.000"_s),
        }));
        // Raw SQL, because a missing category and one stored as a blob cannot be made through a
        // reference.
        executeSql(u"INSERT INTO refs (id, sl, url, title, category, created_at) VALUES "
                   "('none', 50, 'https://x.org', 'none', NULL, '2024-01-01T10:00:00.000'), "
                   "('blob', 51, 'https://x.org', 'blob', X'426f6f6b73', '2024-01-01T10:00:00.000')"_s);
        AppState state;
        awaitTask(state.init());
        // The query gives a name once per kind it is stored in: what it counts is their sum.
        const auto queried = [] {
            QMap<QString, int> counts;
            for (const auto &[name, count] : awaitTask(DatabaseService::instance().getCategoryCounts()))
                counts[name] += count;
            return counts;
        };
        // The state is expected to give a name once, so insert() is enough. A name given twice
        // would lose a count here and differ from the query.
        const auto kept = [&] {
            QMap<QString, int> counts;
            for (const auto &[name, count] : state.getCategoryCounts())
                counts.insert(name, count);
            return counts;
        };
        QCOMPARE(kept(), queried());
        // Two "Books" stored as text and one as a blob make 3. "books" is a category of its own,
        // and "General" is 1 although two references show it, as the missing category is not
        // counted.
        QCOMPARE(kept(),
            (QMap<QString, int> { { u"Books"_s, 3 }, { u"books"_s, 1 }, { QString(), 1 }, { u"General"_s, 1 } }));
        QCOMPARE(byTitle(state, u"none"_s).category(), u"General"_s);

        // The flag is the only thing written, so the missing category stays missing and "General"
        // is still 1.
        awaitTask(state.toggleFavourite(byTitle(state, u"none"_s))); // leaves the column as it is
        QCOMPARE(kept(), queried());
        const Reference none = byTitle(state, u"none"_s);
        awaitTask(state.updateReference(changed(none, u"named"_s, none.category(), none.createdAt())));
        QCOMPARE(kept(), queried());
        // An edit writes all fields. The category read as "General" is now stored under that name
        // and joins the count.
        QCOMPARE(kept().value(u"General"_s), 2);
        awaitTask(state.deleteReference(byTitle(state, u"blob"_s).id()));
        QCOMPARE(kept(), queried());
        awaitTask(state.addReference(makeReference(u"f"_s, QString(), false, u"2024-01-01T10:00:00.000"_s)));
        QCOMPARE(kept(), queried());
        // The empty name is a category like the others and counts both references that have it.
        QCOMPARE(kept().value(QString()), 2);
    }

    void listModelUpdatesInPlaceOnlyForTheSameRows()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        ReferenceListModel *model = state.filteredModel();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy updates(model, &QAbstractItemModel::dataChanged);

        // The same rows after a reload: updated in place, and the new values show.
        awaitTask(state.toggleFavourite(state.allReferences().at(0)));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(updates.count(), 1);
        // Searched by title, as the view is sorted by date: alpha is the oldest and stands in the
        // last row.
        const int row = static_cast<int>(titles(state.filtered()).indexOf(QStringLiteral("alpha")));
        // Asks through the role, the way a view does, and so checks that the model hands out the
        // new value.
        QVERIFY(model->data(model->index(row), ReferenceListModel::ReferenceRole).value<Reference>().isFavourite());

        // Nothing to show differently: no signal at all.
        state.setSortBy(state.sortBy());
        // Still 1, from the toggle above.
        QCOMPARE(resets.count() + updates.count(), 1);

        // Other rows of the same library: no reset; the rows past the new end go, the rows before
        // it are announced as changed where they show another reference, and the rows are the new ones.
        QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
        const int before = model->rowCount();
        const QStringList every = titles(model->references());
        // Leaves beta alone. It was in row 2 and is now in row 0, so that row shows another
        // reference than before.
        state.setSearch(QStringLiteral("wiki"));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removals.count(), 1);
        // The signal's arguments are parent, first and last row: of four rows, 1 to 3 are removed.
        QCOMPARE(removals.first().at(1).toInt(), 1);
        QCOMPARE(removals.first().at(2).toInt(), before - 1);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->data(model->index(0), ReferenceListModel::ReferenceRole).value<Reference>().title(),
            QStringLiteral("beta"));
        QCOMPARE(model->at(0).title(), QStringLiteral("beta"));
        // A row past the end gives an empty reference, so a caller can test the id instead of
        // checking the range.
        QVERIFY(model->at(1).id().isEmpty());

        // Back to every row: the new ones are added after the one shown, which is announced only
        // where it now shows another reference.
        updates.clear();
        state.setSearch(QString());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserts.count(), 1);
        // Rows 1 to 3 are put in after the one kept, the mirror image of the removal.
        QCOMPARE(inserts.first().at(1).toInt(), 1);
        QCOMPARE(inserts.first().at(2).toInt(), before - 1);
        QCOMPARE(titles(model->references()), every);
        // Sorted by date, Gamma returns to row 0 in place of beta, so one change is expected.
        // Under an order that begins with beta there would be none.
        const bool firstMoved = model->at(0).title() != u"beta";
        QCOMPARE(updates.count(), firstMoved ? 1 : 0);
    }

    void getFavouritesFollowsFilteredList()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        QCOMPARE(titles(state.getFavourites()), (QStringList { QStringLiteral("Zulu"), QStringLiteral("beta") }));
        state.setSearch(QStringLiteral("wiki"));
        // The favourites are drawn from the filtered list: Zulu is still a favourite, but the
        // search hides it.
        QCOMPARE(titles(state.getFavourites()), QStringList { QStringLiteral("beta") });
        QCOMPARE(state.favouritesModel()->rowCount(), 1);
        state.setSearch(QString());
        state.setCategory(QStringLiteral("apple"));
        // Both references in "apple" are no favourites.
        QVERIFY(state.getFavourites().isEmpty());
    }

    void changesReloadAndNotifyOnce()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        QSignalSpy changed(&state, &AppState::changed);
        awaitTask(state.addReference(
            makeReference(QStringLiteral("one"), QStringLiteral("AI"), false, QStringLiteral("2024-01-01T00:00:00"))));
        QCOMPARE(changed.count(), 1);
        const Reference added = state.allReferences().value(0);
        // The reference was passed with serial number 0; the number 1 is given when it is saved.
        QCOMPARE(added.sl(), 1);

        // The flag written is the opposite of the object's, even when the object is out of date.
        awaitTask(state.toggleFavourite(added));
        QVERIFY(state.allReferences().value(0).isFavourite());
        // Passes the same object again, whose flag is still false. True is written a second time,
        // so the star stays.
        awaitTask(state.toggleFavourite(added));
        QVERIFY(state.allReferences().value(0).isFavourite());
        QCOMPARE(state.favCount(), 1);

        // Built from the old object with the flag false, so this update also takes the star away.
        const Reference edited(added.sl(), added.url(), QStringLiteral("renamed"), {}, QStringLiteral("AI"), {}, false,
            added.id(), added.createdAt());
        awaitTask(state.updateReference(edited));
        QCOMPARE(state.allReferences().value(0).title(), QStringLiteral("renamed"));
        awaitTask(state.deleteReference(added.id()));
        QCOMPARE(state.totalCount(), 0);
        // Add, two toggles, edit and delete: one notification each, also for the second toggle,
        // which leaves the flag as it was.
        QCOMPARE(changed.count(), 5);
    }

    void libraryChangedOnlyForWhatItHolds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("libraryChanged");
        // These change what is shown and not what is stored in the library, so only changed() may
        // come.
        for (const char *change :
            { "search", "category", "sort", "favourites only", "tag filter", "dark mode", "category colours" })
            QTest::addRow("%s", change) << QString::fromLatin1(change) << false;
        // These write or read the library. A reload counts even though the content is the same.
        for (const char *change : { "add", "edit", "delete", "toggle favourite", "import", "import with categories",
                 "reset", "undo", "reload", "restore backup" })
            QTest::addRow("%s", change) << QString::fromLatin1(change) << true;
    }

    // Settings and views notify as before; what the library holds is told apart, once per change.
    void libraryChangedOnlyForWhatItHolds()
    {
        QFETCH(QString, change);
        QFETCH(bool, libraryChanged);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        // Taken before the deletion below, which removes another reference, so the target still
        // exists when it is edited or deleted.
        const Reference target = state.allReferences().at(2);
        // Gives the undo row something to undo. Deletion and backup run for every row and before
        // the spies exist, so they are not counted.
        const UndoToken token = awaitTask(state.deleteReference(state.allReferences().at(0).id()));
        const QString backup = awaitTask(BackupService::instance().backUp()).path;

        QSignalSpy changedSpy(&state, &AppState::changed);
        QSignalSpy librarySpy(&state, &AppState::libraryChanged);
        // A failed QCOMPARE only leaves the lambda, but the failure is recorded and the test
        // counts as failed.
        QObject::connect(&state, &AppState::libraryChanged, &state,
            [&] { QCOMPARE(changedSpy.count(), 1); }); // after the notification, which the views have read
        // The last branch has no test of its own and restores the backup, so a new row needs a
        // branch before it or it would run the restore.
        if (change == u"search")
            state.setSearch(u"a"_s);
        else if (change == u"category")
            state.setCategory(u"Books"_s);
        else if (change == u"sort")
            state.setSortBy(u"title"_s);
        else if (change == u"favourites only")
            state.setFavouritesOnly(true);
        else if (change == u"tag filter")
            state.setTagFilter(u"tools"_s);
        else if (change == u"dark mode")
            state.toggleDarkMode();
        else if (change == u"category colours")
            awaitTask(state.refreshCategoryColors());
        else if (change == u"add")
            awaitTask(state.addReference(makeReference(u"new"_s, u"Zoo"_s, false, u"2024-02-01T10:00:00.000"_s)));
        else if (change == u"edit")
            awaitTask(state.updateReference(edited(target, u"renamed"_s, target.category())));
        else if (change == u"delete")
            (void)awaitTask(state.deleteReference(target.id()));
        else if (change == u"toggle favourite")
            awaitTask(state.toggleFavourite(target));
        else if (change == u"import")
            (void)awaitTask(state.bulkImport(sampleLibrary()));
        else if (change == u"import with categories")
            (void)awaitTask(state.bulkImportWithCategories(sampleLibrary(), { u"Zoo"_s }));
        else if (change == u"reset")
            (void)awaitTask(state.resetToDefaults());
        else if (change == u"undo")
            awaitTask(state.undo(token));
        else if (change == u"reload")
            awaitTask(state.reloadLibrary());
        else
            awaitTask(state.restoreBackup(backup));
        QCOMPARE(changedSpy.count(), 1);
        QCOMPARE(librarySpy.count(), libraryChanged ? 1 : 0);
    }

    void resetKeepsSettingsAndColours()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        state.setSearch(QStringLiteral("a"));
        state.setSortBy(QStringLiteral("title"));
        // Written past the state, which takes it over with the refresh on the next line.
        awaitTask(DatabaseService::instance().updateCategoryColor(QStringLiteral("Books"), QStringLiteral("#000000")));
        awaitTask(state.refreshCategoryColors());
        awaitTask(state.resetToDefaults());
        QCOMPARE(state.catCount(), 0);
        QCOMPARE(state.searchQuery(), QStringLiteral("a"));
        QCOMPARE(state.sortBy(), QStringLiteral("title"));
        // The reset removes references only: the stored colour, the search and the sort order
        // remain.
        QCOMPARE(state.colorForCategory(QStringLiteral("Books")), QColor(0xFF000000));
    }

    void failedChangeLeavesStateAsItWas()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        QSignalSpy changed(&state, &AppState::changed);
        // A NOT NULL violation on the title makes the insert fail.
        const Reference broken = Reference::fromMap({ { QStringLiteral("id"), QStringLiteral("x") } });
        auto database = awaitTask(DatabaseService::instance().database());
        // The trigger refuses the insert with a known text, which is looked for in the exception.
        // Waiting matters: the trigger must exist before the reference is added.
        database
            ->execute(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON refs BEGIN SELECT RAISE(ABORT, 'disk is full'); END"))
            .waitForFinished();
        bool failed = false;
        try {
            awaitTask(state.addReference(broken));
        } catch (const SqliteError &error) {
            failed = true;
            QVERIFY(error.message().contains(QStringLiteral("disk is full")));
        }
        // Without this the test would pass if nothing was thrown.
        QVERIFY(failed);
        // Views are not told of a change that did not happen, and the library still has its four
        // references.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(state.totalCount(), 4);
    }

    // Rows another program wrote with values that cannot be read: the rest of the library loads,
    // the statistics and counts are those of what was read, and the user is told how many are missing.
    void unreadableRowsAreLeftOutAndReported()
    {
        TempWorkingDirectory dir;
        awaitTask(DatabaseService::instance().bulkInsert(sampleLibrary()));
        // Both rows are favourites with YouTube links in a category of their own. If they were
        // counted, favourites and YouTube links would be 4 instead of 2 and categories 4 instead
        // of 3.
        executeSql(QStringLiteral("INSERT INTO refs (id, sl, url, title, category, is_favourite) "
                                  "VALUES ('bad-1', 'abc', 'https://youtu.be/a', 't', 'Hidden', 1), "
                                  "(NULL, 9, 'https://youtu.be/b', 't', 'Hidden', 1)"));
        AppState state;
        awaitTask(state.init());
        QCOMPARE(state.unreadableCount(), 2);
        QCOMPARE(state.loadWarning(), QStringLiteral("2 references could not be read"));
        QCOMPARE(state.totalCount(), 4);
        QCOMPARE(state.favCount(), 2);
        QCOMPARE(state.ytCount(), 2);
        QCOMPARE(state.catCount(), 3);
        QCOMPARE(state.filtered().size(), 4);
        state.setCategory(QStringLiteral("Hidden"));
        QVERIFY(state.filtered().isEmpty());
        // The category list must not offer a name that leads to an empty view.
        QVERIFY(!awaitTask(state.getCategories()).contains(QStringLiteral("Hidden")));
        for (const auto &[name, count] : state.getCategoryCounts())
            QVERIFY2(name != QStringLiteral("Hidden"), qPrintable(name));

        awaitTask(state.resetToDefaults());
        // The unreadable rows are gone from the database too, or they would be reported again.
        QCOMPARE(state.unreadableCount(), 0);
        QVERIFY(state.loadWarning().isEmpty());
    }

    void colorForCategoryLookupOrder()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        // A name found nowhere gets the same grey as "General".
        QCOMPARE(state.colorForCategory(QStringLiteral("Nowhere")), QColor(0xFF9CA3AF));
        QCOMPARE(state.colorForCategory(QStringLiteral("General")), QColor(0xFF9CA3AF));
        auto database = awaitTask(DatabaseService::instance().database());
        // Takes the name out of the table, so that the last check can only be answered by the
        // built-in colours.
        database->execute(QStringLiteral("DELETE FROM categories WHERE name = 'Music'")).waitForFinished();
        awaitTask(DatabaseService::instance().updateCategoryColor(QStringLiteral("Books"), QStringLiteral("#000000")));
        // The state answers from the colours it read earlier. A colour written to the database
        // shows after a refresh and not before.
        QCOMPARE(state.colorForCategory(QStringLiteral("Books")), QColor(0xFF86EFAC)); // not refreshed yet
        QSignalSpy changed(&state, &AppState::changed);
        awaitTask(state.refreshCategoryColors());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.colorForCategory(QStringLiteral("Books")), QColor(0xFF000000));
        QCOMPARE(state.colorForCategory(QStringLiteral("Music")), QColor(0xFFF9A8D4)); // built-in table
    }

    void getCategoriesJoinsTableAndReferences()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(sampleLibrary()));
        const QStringList names = awaitTask(state.getCategories());
        // 14 names come from the table. "Books" is in both sources and is listed once, so just two
        // are added.
        QCOMPARE(names.size(), 14 + 2); // "apple" and "Zoo" are not in the table; "Books" is
        QVERIFY(std::is_sorted(names.cbegin(), names.cend()));
        // Sorted by code unit, the one name in small letters comes after all the capitals, also
        // after "Zoo".
        QCOMPARE(names.last(), QStringLiteral("apple"));
        const CategoryCounts counts = state.getCategoryCounts();
        // The counts are not in name order, which would begin with "Books": the category with two
        // references comes before those with one.
        QCOMPARE(counts.first(), (std::pair<QString, int>(QStringLiteral("apple"), 2)));
    }
};

// Creates a core application without a GUI. The tests need its event loop for awaited tasks and
// for what the thread pool posts back.
QTEST_GUILESS_MAIN(TestAppState)
#include "tst_app_state.moc"
