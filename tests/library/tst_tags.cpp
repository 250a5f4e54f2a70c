// The tags of the library in memory: what the tag editor is offered while typing, and the list
// narrowed to one tag; both kept current by the writes that patch the state in place.
#include "await_task.h"
#include "library/app_state.h"
#include "temp_working_directory.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// No id and serial number 0 are passed. The fixed time is later than the times library() gives, so
// a reference added to that library is its newest by creation.
Reference tagged(const QString &title, const QString &tags, const QString &category = u"General"_s,
    bool favourite = false, const QString &url = u"https://example.com/page"_s)
{
    return Reference(0, url, title, QString(), category, tags, favourite, std::nullopt,
        Timestamp::parse(u"2024-02-01T10:00:00.000"_s));
}

// The counts and orders expected below are worked out from these seven, so a change to a tag,
// category, favourite or position here changes them. "machine-learning", for example, is on one,
// two and seven.
QList<Reference> library()
{
    QList<Reference> references {
        tagged(u"one"_s, u"machine-learning, AI, tools"_s, u"Books"_s),
        tagged(u"two"_s, u"machine-learning, ai, ai"_s, u"Books"_s, true),
        tagged(
            u"three"_s, u"Machine learning, tools, python"_s, u"Video"_s, true, u"https://www.youtube.com/watch?v=1"_s),
        tagged(u"four"_s, u"learning, ml, machinelearning"_s),
        tagged(u"five"_s, u" tools ,ML,"_s),
        tagged(u"six"_s, u"Größe"_s),
        tagged(u"seven"_s, u"deep-learning, machine-learning"_s),
    };
    // Distinct times, in this order, however many libraries were made before.
    for (qsizetype i = 0; i < references.size(); ++i) {
        const Reference &r = references.at(i);
        // The index becomes the seconds, padded to two digits: "one" gets 10:00:00 and "seven"
        // 10:00:06, so newest first runs from seven back to one. The new value is complete before
        // the assignment overwrites the element that r refers to.
        references[i] = Reference(0, r.url(), r.title(), r.description(), r.category(), r.tags(), r.isFavourite(),
            std::nullopt, Timestamp::parse(u"2024-01-01T10:00:%1.000"_s.arg(i, 2, 10, QChar(u'0'))));
    }
    return references;
}

// Gives lines such as "tools 3" in the order received, so comparing two lists checks ranking and
// counts together.
QStringList shown(const QList<LibraryIndex::TagSuggestion> &suggestions)
{
    QStringList lines;
    for (const auto &[tag, count] : suggestions)
        lines.append(u"%1 %2"_s.arg(tag).arg(count));
    return lines;
}

QStringList titles(const QList<Reference> &references)
{
    QStringList list;
    for (const Reference &reference : references)
        list.append(reference.title());
    return list;
}

Reference byTitle(const AppState &state, const QString &title)
{
    for (const Reference &reference : state.allReferences()) {
        if (reference.title() == title)
            return reference;
    }
    // qFatal does not return, so a mistyped title ends the test program here and the function
    // needs no value to fall back on.
    qFatal("no reference titled %s", qPrintable(title));
}

// Keeps the id, serial number and both times, so that an update with the result is aimed at the
// same record and differs from it in the tags alone.
Reference withTags(const Reference &r, const QString &tags)
{
    return Reference(r.sl(), r.url(), r.title(), r.description(), r.category(), tags, r.isFavourite(), r.id(),
        r.createdAt(), r.updatedAt());
}

} // namespace

// The tests that use a database declare the temporary directory before the state, so it is
// destroyed after it. A second AppState in the same test loads what the first one wrote, which
// gives a result to hold the patched state against.
class TestTags : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void suggestions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("expected");
        // Two tags tie at 1, and the space in "Machine learning" sorts before the "l" of
        // "machinelearning".
        QTest::addRow("prefix, most used first, then by name")
            << u"mach"_s << QStringList()
            << QStringList { u"machine-learning 3"_s, u"Machine learning 1"_s, u"machinelearning 1"_s };
        // "learning" leads with one use because it starts with the text, ahead of a tag with
        // three. "deep-learning" before "Machine learning" shows that names are ordered without
        // regard to case.
        QTest::addRow("prefix matches before contained ones")
            << u"learn"_s << QStringList()
            << QStringList { u"learning 1"_s, u"machine-learning 3"_s, u"deep-learning 1"_s, u"Machine learning 1"_s,
                   u"machinelearning 1"_s };
        QTest::addRow("any case, typed text trimmed")
            << u"  AI "_s << QStringList() << QStringList { u"AI 1"_s, u"ai 1"_s };
        // Reference two lists "ai" twice and still adds 1. "AI" and "ai" remain separate
        // suggestions, though either is found by the same typed text.
        QTest::addRow("a tag counts once per reference")
            << u"a"_s << QStringList { u"machine-learning"_s, u"learning"_s, u"Machine learning"_s }
            << QStringList { u"AI 1"_s, u"ai 1"_s, u"deep-learning 1"_s, u"machinelearning 1"_s };
        // The chip "ML" removes both "ml" of four and "ML" of five.
        QTest::addRow("chips present are left out, in any case")
            << u"m"_s << QStringList { u"ML"_s, u"MACHINE-LEARNING"_s }
            << QStringList { u"Machine learning 1"_s, u"machinelearning 1"_s };
        QTest::addRow("beyond ASCII, inside a name") << u"RÖ"_s << QStringList() << QStringList { u"Größe 1"_s };
        // Blank text gives no suggestions at all, although an empty string is contained in any
        // tag.
        QTest::addRow("nothing typed") << u"  "_s << QStringList() << QStringList();
        QTest::addRow("no match") << u"zzz"_s << QStringList() << QStringList();
        QTest::addRow("tags are whole, not their pieces") << u"learning,"_s << QStringList() << QStringList();
        // "tools" and "ai" are next to each other in the order tags were first met.
        QTest::addRow("not across two tags") << u"sai"_s << QStringList() << QStringList();
        // The break is inside the text, so trimming the ends leaves it there, and no tag holds
        // one.
        QTest::addRow("a line break typed") << u"tools\nai"_s << QStringList() << QStringList();
    }
    void suggestions()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, present);
        QFETCH(QStringList, expected);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(library()));
        QCOMPARE(shown(state.suggestTags(typed, present)), expected);
    }

    void atMostEightOfTheMostUsed()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        // Tag "t{n}" on n references, for n from 1 to 12.
        QList<Reference> references;
        for (int i = 0; i < 12; ++i) {
            QStringList tags;
            // Reference i carries the tags from i + 1 to 12: r0 has all twelve and r11 has t12
            // alone. Tag n is thus on references 0 to n - 1, which makes n of them.
            for (int n = i + 1; n <= 12; ++n)
                tags.append(u"t%1"_s.arg(n, 2, 10, QChar(u'0')));
            references.append(tagged(u"r%1"_s.arg(i), tags.join(u", "_s)));
        }
        awaitTask(state.bulkImport(references));
        // Twelve tags match and eight are returned, so t04, with 4 uses, is the first one left
        // out.
        QCOMPARE(shown(state.suggestTags(u"t"_s, {})),
            (QStringList {
                u"t12 12"_s, u"t11 11"_s, u"t10 10"_s, u"t09 9"_s, u"t08 8"_s, u"t07 7"_s, u"t06 6"_s, u"t05 5"_s }));
    }

    // With eight or more names that start with the text, only those are looked at: a tag that a
    // write brings in must be among them at once.
    void aNewTagIsOfferedAmongManyThatStartAlike()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        QList<Reference> references;
        // Nine tags used once each, one more than are offered, so the list is full before the new
        // tag arrives.
        for (const QString &tag : { u"tb"_s, u"tc"_s, u"td"_s, u"te"_s, u"tf"_s, u"tg"_s, u"th"_s, u"ti"_s, u"tj"_s })
            references.append(tagged(u"with "_s + tag, tag));
        awaitTask(state.bulkImport(references));
        awaitTask(state.addReference(tagged(u"new"_s, u"Ta"_s)));
        // At equal counts "Ta" sorts before "tb" whatever its case, and it pushes "ti" out of the
        // eight.
        const QStringList expected { u"Ta 1"_s, u"tb 1"_s, u"tc 1"_s, u"td 1"_s, u"te 1"_s, u"tf 1"_s, u"tg 1"_s,
            u"th 1"_s };
        QCOMPARE(shown(state.suggestTags(u"t"_s, {})), expected);
        // Loaded from the database instead of patched by the write; both ways must give the same
        // list.
        AppState fresh;
        awaitTask(fresh.init());
        QCOMPARE(shown(fresh.suggestTags(u"t"_s, {})), expected);
    }

    // The index reads each record's tags from its stored bytes; it must find the tags the record's
    // own tag list gives, blanks of any kind around them.
    void theIndexFindsTheTagListsTags_data()
    {
        QTest::addColumn<QString>("tags");
        // U+00A0 and U+3000 are spaces to QChar but take two and three bytes in UTF-8, so trimming
        // single ASCII bytes would leave them on the tags.
        QTest::addRow("blanks of every kind around") << u" \ttools\u00a0,\u3000ml ,\u00a0\u00a0,x\n"_s;
        QTest::addRow("beyond ASCII at the ends") << u"\u00e9t\u00e9,Gr\u00f6\u00dfe , \u00f1"_s;
        QTest::addRow("repeated, empty and in two cases") << u"a,,a, ,A,"_s;
    }
    void theIndexFindsTheTagListsTags()
    {
        QFETCH(QString, tags);
        const Reference reference = tagged(u"r"_s, tags);
        LibraryIndex index;
        index.rebuild({ reference });
        const QStringList expected = reference.tagList();
        // With an empty list the loop below would check nothing and the test would still pass.
        QVERIFY(!expected.isEmpty());
        for (const QString &tag : expected) {
            // The index holds a single reference, so the count is 1 even for a tag written twice
            // in it.
            const LibraryIndex::TagSuggestion suggestion { tag, 1 };
            QVERIFY2(index.suggestTags(tag, {}, 8).contains(suggestion), qPrintable(tag));
            QCOMPARE(index.apply({ u"All"_s, false, {}, u"newest"_s, tag }).size(), 1);
        }
        // Nothing else is a tag of it: neither a piece with its blanks nor the whole text.
        QVERIFY(index.apply({ u"All"_s, false, {}, u"newest"_s, tags }).isEmpty());
    }

    void tagFilter_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("favouritesOnly");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        const QString all = u"All"_s;
        QTest::addRow("none") << QString() << all << false << QString()
                              << QStringList { u"seven"_s, u"six"_s, u"five"_s, u"four"_s, u"three"_s, u"two"_s,
                                     u"one"_s };
        QTest::addRow("whole tag") << u"machine-learning"_s << all << false << QString()
                                   << QStringList { u"seven"_s, u"two"_s, u"one"_s };
        // Finds "AI" on one and "ai" on two: the filter ignores case, while the suggestions list
        // the two spellings apart.
        QTest::addRow("any case") << u"Ai"_s << all << false << QString() << QStringList { u"two"_s, u"one"_s };
        // Typing "learn" brings suggestions, but the filter compares whole tags, so here it finds
        // nothing.
        QTest::addRow("not part of a tag") << u"learn"_s << all << false << QString() << QStringList();
        QTest::addRow("not a word of a tag") << u"machine"_s << all << false << QString() << QStringList();
        QTest::addRow("tag written with blanks around it")
            << u"tools"_s << all << false << QString() << QStringList { u"five"_s, u"three"_s, u"one"_s };
        QTest::addRow("unknown tag") << u"nowhere"_s << all << false << QString() << QStringList();
        QTest::addRow("with a category") << u"tools"_s << u"Books"_s << false << QString() << QStringList { u"one"_s };
        // Of the references tagged "tools" (one, three and five), three is the favourite. Two is a
        // favourite as well, but lacks the tag.
        QTest::addRow("with favourites only") << u"tools"_s << all << true << QString() << QStringList { u"three"_s };
        QTest::addRow("with the search") << u"tools"_s << all << false << u"youtube"_s << QStringList { u"three"_s };
    }
    void tagFilter()
    {
        QFETCH(QString, tag);
        QFETCH(QString, category);
        QFETCH(bool, favouritesOnly);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(library()));
        state.setCategory(category);
        state.setFavouritesOnly(favouritesOnly);
        state.setSearch(query);
        // Attached after the other filters are set, so their signals are not counted. The row with
        // the empty tag expects one signal too.
        QSignalSpy changed(&state, &AppState::changed);
        state.setTagFilter(tag);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.tagFilter(), tag);
        QCOMPARE(titles(state.filtered()), expected);
        QCOMPARE(state.totalCount(), 7); // the statistics never follow a filter

        // Taking it off gives back what the other filters alone show.
        AppState fresh;
        // This state never has a tag filter, so it shows what the remaining three settings give by
        // themselves.
        awaitTask(fresh.init());
        fresh.setCategory(category);
        fresh.setFavouritesOnly(favouritesOnly);
        fresh.setSearch(query);
        state.setTagFilter(QString());
        QCOMPARE(titles(state.filtered()), titles(fresh.filtered()));
    }

    // Each write patches the state in place; the suggestions and the tag filter then agree with a
    // fresh load of the database.
    void writesKeepTagsCurrent()
    {
        TempWorkingDirectory dir;
        AppState state;
        awaitTask(state.init());
        awaitTask(state.bulkImport(library()));
        // Stays set through all the steps, so every write has to update the filtered list as well
        // as the suggestions.
        state.setTagFilter(u"tools"_s);
        state.setSortBy(u"title"_s);
        // The steps build on one another and run in this order: "eight" must be added before it
        // can be deleted. Each lambda looks its reference up when it is called, so it starts from
        // the record as the earlier steps left it. The list outlives the loop, which keeps the
        // coroutine lambdas and their captures alive while they are awaited.
        const QList<std::pair<QString, std::function<QCoro::Task<>()>>> changes {
            { u"add with a new tag"_s, [&] { return state.addReference(tagged(u"eight"_s, u"TOOLS, rust"_s)); } },
            { u"tag edited away"_s,
                [&] { return state.updateReference(withTags(byTitle(state, u"one"_s), u"machine-learning"_s)); } },
            { u"tag edited in"_s,
                [&] { return state.updateReference(withTags(byTitle(state, u"six"_s), u"Tools, rustacean"_s)); } },
            { u"favourite toggled"_s, [&] { return state.toggleFavourite(byTitle(state, u"five"_s)); } },
            { u"deleted"_s,
                [&]() -> QCoro::Task<> { co_await state.deleteReference(byTitle(state, u"eight"_s).id()); } },
            { u"last of a tag deleted"_s,
                [&]() -> QCoro::Task<> { co_await state.deleteReference(byTitle(state, u"three"_s).id()); } },
            // Each edit gives up the reference's list of tags, until the lists are rewritten.
            { u"retagged again and again"_s,
                [&]() -> QCoro::Task<> {
                    // Even rounds take "tools" off and odd rounds put it back. The last round is i
                    // = 5, so "seven" ends up with the tag.
                    for (int i = 0; i < 6; ++i) {
                        co_await state.updateReference(withTags(byTitle(state, u"seven"_s),
                            i % 2 ? u"deep-learning, machine-learning, tools"_s : u"deep-learning"_s));
                    }
                } },
        };
        for (const auto &[step, change] : changes) {
            awaitTask(change());
            // Loaded anew after each step, so a difference is reported with the name of the write
            // that caused it.
            AppState fresh;
            awaitTask(fresh.init());
            fresh.setTagFilter(u"tools"_s);
            fresh.setSortBy(u"title"_s);
            QVERIFY2(titles(state.filtered()) == titles(fresh.filtered()), qPrintable(step));
            for (const QString &typed : { u"r"_s, u"t"_s, u"p"_s, u"learning"_s }) {
                QVERIFY2(shown(state.suggestTags(typed, {})) == shown(fresh.suggestTags(typed, {})),
                    qPrintable(
                        step + u", typed "_s + typed + u": "_s + shown(state.suggestTags(typed, {})).join(u"; "_s)));
            }
        }
        // One was edited away from the tag, and three and eight were deleted. Five had it from the
        // start, six gained it as "Tools", and seven got it back in its last round.
        QCOMPARE(titles(state.filtered()), (QStringList { u"five"_s, u"seven"_s, u"six"_s }));
        // "rust" went with eight, its one holder, and must not linger with a count of 0;
        // "rustacean" is still on six.
        QCOMPARE(shown(state.suggestTags(u"rust"_s, {})), QStringList { u"rustacean 1"_s });
        // Three was the one reference tagged "python".
        QCOMPARE(shown(state.suggestTags(u"py"_s, {})), QStringList());

        awaitTask(state.resetToDefaults());
        QCOMPARE(shown(state.suggestTags(u"t"_s, {})), QStringList());
        QCOMPARE(state.tagFilter(), u"tools"_s); // a setting, as the others are
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTags)
#include "tst_tags.moc"
