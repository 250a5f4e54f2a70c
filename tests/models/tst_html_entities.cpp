/*
 * Checks that HTML character references in a text become the characters they stand for, in a
 * single pass, while anything unrecognised stays as typed. Each row pairs an input with its exact
 * output, and decode() compares the two.
 */
#include "models/html_entities.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestHtmlEntities : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");

        QTest::addRow("no references") << u"Plain title, 100% text"_s << u"Plain title, 100% text"_s;
        QTest::addRow("markup characters")
            << u"Tom &amp; Jerry &lt;b&gt; &quot;x&quot; &apos;y&apos;"_s << u"Tom & Jerry <b> \"x\" 'y'"_s;
        QTest::addRow("latin-1 names, case matters")
            << u"Caf&eacute; cr&egrave;me &Eacute;t&eacute; &szlig;"_s << u"Café crème Été ß"_s;
        QTest::addRow("symbols and greek")
            << u"a&nbsp;b &mdash; &hellip; &euro;&trade; &alpha;&Omega; &thetasym;"_s << u"a\u00a0b — … €™ αΩ ϑ"_s;
        QTest::addRow("decimal and hexadecimal")
            << u"&#39;&#233;&#xE9;&#XE9;&#x1F600;&#0000065;"_s << u"'ééé\U0001F600A"_s;
        // A number ends at the first character that is not a digit of its base, and that character
        // is kept. Names differ: "&amp" without its semicolon stays unchanged below.
        QTest::addRow("number without semicolon") << u"it&#39s &#x41-"_s << u"it's A-"_s;
        // The last number does not fit in 64 bits, so it must not wrap round to some valid
        // character.
        QTest::addRow("no character becomes U+FFFD") << u"&#0; &#xD800; &#xDFFF; &#x110000; &#99999999999999999999;"_s
                                                     << u"\ufffd \ufffd \ufffd \ufffd \ufffd"_s;
        // Windows-1252 assigns nothing to 129, so it stays U+0081.
        QTest::addRow("128-159 as Windows-1252") << u"&#150; &#x93;q&#148; &#128; &#129;"_s << u"– “q” € \u0081"_s;
        QTest::addRow("unknown or malformed kept") << u"&bogus; &AMP; &amp &; &#; &#x; &#xG; AT&T & &thetasymx;"_s
                                                   << u"&bogus; &AMP; &amp &; &#; &#x; &#xG; AT&T & &thetasymx;"_s;
        QTest::addRow("decoded once") << u"&amp;lt; &amp;#38;"_s << u"&lt; &#38;"_s;
        QTest::addRow("ampersand at the end") << u"x &"_s << u"x &"_s;
    }

    void decode()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(HtmlEntities::decode(text), decoded);
    }
};

QTEST_GUILESS_MAIN(TestHtmlEntities)
#include "tst_html_entities.moc"
