// The radix sort of keys gives the order std::sort gives the pairs of key and row, for keys that
// share digits (whose passes are left out), that differ only in their top bits, that are all
// equal, and for lists on both sides of the size from which it counts digits.
#include "models/key_sort.h"

#include <QTest>
#include <algorithm>
#include <limits>
#include <random>

class TestKeySort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ordersAsSortingThePairs_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<quint64>("mask"); // the bits of the keys that may vary
        QTest::addColumn<quint64>("base");
        QTest::newRow("few, every bit") << 100 << ~quint64(0) << quint64(0);
        QTest::newRow("many, every bit") << 50'000 << ~quint64(0) << quint64(0);
        QTest::newRow("many ties") << 50'000 << quint64(0x3F) << quint64(0);
        QTest::newRow("times of years") << 50'000 << quint64(0xFFFFFFFFFFFF) << (quint64(1) << 50);
        QTest::newRow("top bits only") << 20'000 << (quint64(0x3FF) << 54) << quint64(0);
        QTest::newRow("all equal") << 10'000 << quint64(0) << quint64(42);
        QTest::newRow("just at the size") << 2048 << quint64(0xFFFF) << quint64(0);
    }

    void ordersAsSortingThePairs()
    {
        QFETCH(int, size);
        QFETCH(quint64, mask);
        QFETCH(quint64, base);
        std::mt19937_64 random(size);
        std::vector<std::pair<quint64, int>> pairs;
        for (int row = 0; row < size; ++row)
            pairs.emplace_back(base | (random() & mask), row);
        std::vector<std::pair<quint64, int>> expected = pairs;
        std::sort(expected.begin(), expected.end());
        sortByKey(pairs);
        QVERIFY(pairs == expected);
    }

    void signedNumbersKeepTheirOrder()
    {
        const std::vector<qint64> numbers { std::numeric_limits<qint64>::min(), -5, -1, 0, 1, 7,
            std::numeric_limits<qint64>::max() };
        for (size_t i = 1; i < numbers.size(); ++i)
            QVERIFY(orderedKey(numbers[i - 1]) < orderedKey(numbers[i]));
    }
};

QTEST_GUILESS_MAIN(TestKeySort)
#include "tst_key_sort.moc"
