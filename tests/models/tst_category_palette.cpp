#include "models/category_palette.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCategoryPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The one reading of colour text. Before it there were three: the library's colour table
    // prefixed "FF" and kept the low 32 bits of whatever number came out, the category manager
    // wanted exactly six digits (or eight, alpha dropped), and the colour picker exactly six.
    // The rows mark where they differed and what the text reads as now.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isColour");
        QTest::addColumn<quint32>("argb");
        QTest::addRow("six digits") << u"#34D399"_s << true << 0xFF34D399u;
        QTest::addRow("small letters, no #") << u"6c63ff"_s << true << 0xFF6C63FFu;
        QTest::addRow("several #") << u"##12#3456"_s << true << 0xFF123456u;
        // The picker refused eight digits and the manager dropped their alpha; files may hold
        // them, so the text keeps its alpha and views that show only opaque colours drop it.
        QTest::addRow("eight digits keep alpha") << u"#8034D399"_s << true << 0x8034D399u;
        // The picker trimmed white space; a hand-edited file is read the same way.
        QTest::addRow("white space around") << u" #34D399\n"_s << true << 0xFF34D399u;
        // The library read these as numbers (empty as fully transparent blue, "#FFF" as a
        // transparent 0x000FFFFF, ten digits as their low eight): none was written as a colour.
        QTest::addRow("empty") << u""_s << false << 0u;
        QTest::addRow("null") << QString() << false << 0u;
        QTest::addRow("three digits") << u"#FFF"_s << false << 0u;
        QTest::addRow("seven digits") << u"#1234567"_s << false << 0u;
        QTest::addRow("ten digits") << u"#1122334455"_s << false << 0u;
        QTest::addRow("sign") << u"+6C63F"_s << false << 0u;
        QTest::addRow("0x prefix") << u"0x34D399"_s << false << 0u;
        QTest::addRow("not hexadecimal") << u"#GGHHII"_s << false << 0u;
        QTest::addRow("space inside") << u"#34 D399"_s << false << 0u;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, isColour);
        QFETCH(quint32, argb);
        const std::optional<QRgb> parsed = CategoryPalette::parse(text);
        QCOMPARE(parsed.has_value(), isColour);
        if (isColour)
            QCOMPARE(*parsed, argb);
        QCOMPARE(CategoryPalette::colorOf(text).rgba(), isColour ? argb : CategoryPalette::defaultRgb);
    }

    void textIsSixUpperCaseDigits()
    {
        QCOMPARE(CategoryPalette::defaultColorText(), u"#9CA3AF"_s);
        QCOMPARE(CategoryPalette::toText(CategoryPalette::colorOf(u"#806c63ff"_s)), u"#6C63FF"_s);
    }

    void seedsAndBuiltInColours()
    {
        const auto seeds = CategoryPalette::seeds();
        QCOMPARE(seeds.size(), 14u);
        QCOMPARE(QStringView(seeds.back().name), u"General");
        QCOMPARE(seeds.back().color, CategoryPalette::defaultRgb);
        QCOMPARE(CategoryPalette::builtInColor(u"Books")->rgba(), 0xFF86EFACu);
        QVERIFY(!CategoryPalette::builtInColor(u"books"));
    }
};

QTEST_GUILESS_MAIN(TestCategoryPalette)
#include "tst_category_palette.moc"
