// The search text: what it finds is what a lower-cased search of each field finds, whichever way
// it is asked (one pass, among given positions, one reference), for needles of every length taken
// from the texts themselves; and a large library, searched in two halves at once, is tested
// whole, those on either side of the split and at both ends included, and each once.
#include "library/search_text.h"

#include <QTest>
#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

class TestSearchText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsWhatALowerCasedSearchOfEachFieldFinds()
    {
        const QList<QStringList> fields = {
            { u"https://Example.com/Path?Q=1"_s, u"The Quick Brown Fox"_s, u"jumps over"_s, u"General"_s,
                u"animals, fast"_s },
            { u"http://x.org"_s, u"ÉCOLE normale supérieure"_s, u"Straße – Über alles"_s, u"Zürich"_s,
                u"σοφια, ΣΟΦΙΑ"_s },
            { u"https://a.b/c"_s, u"naïve café"_s, QString(), u"Reading"_s, u"x"_s },
            { u"https://end.example/"_s, u"ab"_s, u"cd"_s, u"ef"_s,
                u"gh"_s }, // "bd", "fg": across the fields' ends only
            { u"u"_s, u"MiXeD CaSe 42"_s, u"“quoted” text…"_s, u"Tools"_s, u"c++, qt6"_s },
            // Capitals that lower into more bytes (İ), title-case letters, capitals beyond the
            // first plane, and small letters and emoji that need no lowering.
            // One record each, so that each kind alone must be found.
            { u"https://d.example"_s, u"İstanbul"_s, u"x"_s, u"y"_s, u"z"_s },
            { u"https://e.example"_s, u"a"_s, u"ǅemal"_s, u"y"_s, u"z"_s },
            { u"https://f.example"_s, u"a"_s, u"b"_s, u"y"_s, u"𐐀𐐁 deseret 😀"_s },
            { u"https://g.example"_s, u"😀 ß ﬁ 𐐨"_s, u"œuvre"_s, u"ǆ"_s, u"ẞ"_s },
        };
        SearchText text;
        text.clear(fields.size());
        QList<int> everyPosition;
        for (const QStringList &f : fields) {
            everyPosition.append(int(everyPosition.size()));
            text.append(Reference(everyPosition.size(), f[0], f[1], f[2], f[3], f[4], false));
        }
        std::set<QString> needles { u"bd"_s, u"fg"_s, u"xyz"_s, u"qq"_s, u"é"_s, u"ß"_s, u"über a"_s };
        for (const QStringList &f : fields) {
            for (const QString &field : f) {
                const QString lowered = field.toLower();
                for (qsizetype from = 0; from < lowered.size(); ++from) {
                    for (qsizetype length = 1; length <= 6 && from + length <= lowered.size(); ++length) {
                        // Whole characters only: half of a pair of surrogates is no text to look for.
                        const QString needle = lowered.mid(from, length);
                        if (!needle.front().isLowSurrogate() && !needle.back().isHighSurrogate())
                            needles.insert(needle);
                    }
                }
            }
        }
        for (const QString &needle : needles) {
            QList<int> expected;
            for (qsizetype position = 0; position < fields.size(); ++position) {
                const QStringList &f = fields[position];
                if (std::any_of(
                        f.begin(), f.end(), [&](const QString &field) { return field.toLower().contains(needle); }))
                    expected.append(int(position));
            }
            const QByteArray utf8 = needle.toUtf8();
            const std::vector<char> matched = text.matches(utf8);
            QList<int> found;
            for (qsizetype position = 0; position < fields.size(); ++position) {
                if (matched[static_cast<size_t>(position)])
                    found.append(int(position));
                QCOMPARE(text.contains(position, utf8), expected.contains(int(position)));
            }
            QVERIFY2(found == expected, qPrintable(needle));
            QVERIFY2(text.matchesAmong(everyPosition, utf8) == expected, qPrintable(needle));
        }
    }

    void aLargeLibraryIsSearchedWhole()
    {
        // An even and an odd size: 40,001 halves to 20,000, which leaves 20,001 for the other
        // part. The needles then sit at 0, 1, 19,999, 20,000, 20,001, 39,999 and 40,000.
        for (const qsizetype size : { qsizetype(40'000), qsizetype(40'001) }) {
            const qsizetype half = size / 2;
            const std::set<qsizetype> holding { 0, 1, half - 1, half, half + 1, size - 2, size - 1 };
            SearchText text;
            text.clear(size);
            for (qsizetype position = 0; position < size; ++position) {
                const QString title = holding.count(position) ? QStringLiteral("Some NEEDLE here")
                                                              : QStringLiteral("Nothing of note %1").arg(position);
                text.append(Reference(position + 1, QStringLiteral("https://example.com/%1").arg(position), title,
                    QString(), QStringLiteral("General"), QString(), false));
            }
            const std::vector<char> matched = text.matches("needle");
            // Checked before the loop, since QCOMPARE leaves the test on failure and the loop
            // would otherwise index past the end of a short result.
            QCOMPARE(static_cast<qsizetype>(matched.size()), size);
            for (qsizetype position = 0; position < size; ++position)
                QCOMPARE(matched[static_cast<size_t>(position)] != 0, holding.count(position) == 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestSearchText)
#include "tst_search_text.moc"
