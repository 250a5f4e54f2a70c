// The byte search that the library's search and the tag suggestions run on: every place of a
// needle in texts of every length up to several blocks, as a plain search finds it, with and
// without capitals read as small letters, in blocks of sixteen and (where the processor has them)
// of thirty-two.
#include "library/byte_search.h"

#include <QByteArray>
#include <QTest>
#include <string_view>

namespace {

QByteArray asciiLowered(QByteArray text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

qsizetype placeOf(const char *hit, const QByteArray &haystack)
{
    return hit ? hit - haystack.constData() : -1;
}

} // namespace

class TestByteSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsWhatAPlainSearchFinds_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addRow("blocks of 16") << false;
        if (ByteSearch::allowWideBlocks(true))
            QTest::addRow("blocks of 32") << true;
    }
    void findsWhatAPlainSearchFinds()
    {
        QFETCH(bool, wide);
        ByteSearch::allowWideBlocks(wide);
        // Near misses everywhere: the needle's first and last bytes without its middle, and capitals.
        const QByteArray filler = "abAxbAbaaBxab?@[";
        for (const QByteArray &needle : { QByteArray("a"), QByteArray("ab"), QByteArray("axb"), QByteArray("abaab"),
                 QByteArray("a?b@[`{z"), QByteArray("[ab@"), QByteArray("`b{"), QByteArray("abxabxabxabxabxabxa") }) {
            for (qsizetype length = 0; length <= 100; ++length) {
                for (qsizetype at = -1; at + needle.size() <= length; ++at) {
                    QByteArray haystack;
                    while (haystack.size() < length)
                        haystack.append(filler);
                    haystack.truncate(length);
                    if (at >= 0)
                        haystack.replace(at, needle.size(), at % 2 ? needle.toUpper() : needle);
                    const auto plain = static_cast<qsizetype>(std::string_view(haystack.constData(), haystack.size())
                                                                  .find(needle.constData(), 0, needle.size()));
                    const QByteArray lowered = asciiLowered(haystack);
                    const auto folded = static_cast<qsizetype>(std::string_view(lowered.constData(), lowered.size())
                                                                   .find(needle.constData(), 0, needle.size()));
                    QCOMPARE(placeOf(ByteSearch::find(haystack.constData(), length, needle.constData(), needle.size()),
                                 haystack),
                        plain == qsizetype(std::string_view::npos) ? -1 : plain);
                    QCOMPARE(
                        placeOf(ByteSearch::findFolded(haystack.constData(), length, needle.constData(), needle.size()),
                            haystack),
                        folded == qsizetype(std::string_view::npos) ? -1 : folded);
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestByteSearch)
#include "tst_byte_search.moc"
