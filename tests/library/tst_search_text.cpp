// The search text of a large library, searched in two halves at once: every reference is tested,
// those on either side of the split and at both ends included, and each once.
#include "library/search_text.h"

#include <QTest>
#include <set>

class TestSearchText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLargeLibraryIsSearchedWhole()
    {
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
            QCOMPARE(static_cast<qsizetype>(matched.size()), size);
            for (qsizetype position = 0; position < size; ++position)
                QCOMPARE(matched[static_cast<size_t>(position)] != 0, holding.count(position) == 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestSearchText)
#include "tst_search_text.moc"
