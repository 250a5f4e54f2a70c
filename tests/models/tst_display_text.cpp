/*
 * Checks how display text and tag lists are shortened and when a text is said to need shaping. Qt
 * Test runs a slot once for each row that its _data partner adds, and QFETCH finds columns by
 * name, so names and types must match the addColumn calls. Expected lengths are built from
 * DisplayText::limit and tagLimit, so the rows follow those constants when they change.
 */
#include "models/display_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One UTF-16 unit long, so a plain text that is cut keeps limit - 1 of its own units and still
// fits the limit.
const QString ellipsis(QChar(0x2026));

} // namespace

class TestDisplayText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const qsizetype limit = DisplayText::limit;
        const QString full = QString(u'a').repeated(limit);
        QTest::addRow("short") << u"Tom & Jerry"_s << u"Tom & Jerry"_s;
        QTest::addRow("exactly the limit") << full << full;
        QTest::addRow("one over the limit") << full + u'b' << QString(u'a').repeated(limit - 1) + ellipsis;
        // "😀" is two UTF-16 units; the cut falls between them, so the whole character goes.
        QTest::addRow("no half a character")
            << QString(u'a').repeated(limit - 2) + u"😀tail"_s << QString(u'a').repeated(limit - 2) + ellipsis;
    }
    void shown()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString result = DisplayText::shown(text);
        QCOMPARE(result, expected);
        QVERIFY(result.size() <= DisplayText::limit);
    }

    void needsShaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("needed");
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("ASCII") << u"The Quick Brown Fox, 42%"_s << false;
        QTest::addRow("Latin letters") << u"Café naïve Straße ÅRHUS Łódź"_s << false;
        // Some of these signs lie beyond Latin-1, so a bare test for units above 0xFF would fail
        // this row.
        QTest::addRow("dashes, quotes, ellipsis, currency") << u"a – b — “c” ‘d’ … • 5 € ₹"_s << false;
        QTest::addRow("a combining mark") << u"e\u0301"_s << true;
        QTest::addRow("Arabic") << u"مرحبا"_s << true;
        QTest::addRow("Devanagari") << u"नमस्ते"_s << true;
        QTest::addRow("Greek, to be safe") << u"Ελλάδα"_s << true;
        QTest::addRow("an emoji") << u"ok 👍"_s << true;
        QTest::addRow("a joiner") << u"a\u200Db"_s << true;
        QTest::addRow("a direction mark") << u"a\u200Fb"_s << true;
    }
    void needsShaping()
    {
        QFETCH(QString, text);
        QFETCH(bool, needed);
        QCOMPARE(DisplayText::needsShaping(text), needed);
    }

    void shownTags_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("cut");
        QStringList many;
        for (int i = 0; i < DisplayText::tagLimit + 5; ++i)
            many.append(u"t"_s + QString::number(i));
        // Leaves three units of room: "abcdef" shrinks to "ab" plus the ellipsis and "g" is
        // dropped. The separators do not count towards the limit.
        const QString longTag = QString(u'x').repeated(DisplayText::limit - 3);
        QTest::addRow("read as a tag list") << u" ai , ,, tools "_s << QStringList { u"ai"_s, u"tools"_s } << false;
        // The first tagLimit names must together fit DisplayText::limit, or length would cut the
        // list before the count does.
        QTest::addRow("at most so many tags") << many.join(u", "_s) << many.first(DisplayText::tagLimit) << true;
        QTest::addRow("the last one cut to the room left")
            << longTag + u", abcdef, g"_s << QStringList { longTag, u"ab"_s + ellipsis } << true;
        QTest::addRow("a huge one alone")
            << QString(u'y').repeated(5 * DisplayText::limit)
            << QStringList { QString(u'y').repeated(DisplayText::limit - 1) + ellipsis } << true;
    }
    void shownTags()
    {
        QFETCH(QString, tags);
        QFETCH(QStringList, expected);
        QFETCH(bool, cut);
        // Starts as the wrong answer, so a call that never writes the flag fails for both kinds of
        // row.
        bool wasCut = !cut;
        QCOMPARE(DisplayText::shownTags(tags, &wasCut), expected);
        QCOMPARE(wasCut, cut);
    }
};

QTEST_GUILESS_MAIN(TestDisplayText)
#include "tst_display_text.moc"
