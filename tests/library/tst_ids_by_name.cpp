// The table of ids found by names kept elsewhere: every name stored is found again, through
// collisions of its hash and the table's growth, and no other name is.
#include "library/ids_by_name.h"

#include <QByteArray>
#include <QTest>
#include <vector>

class TestIdsByName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsEachNameThroughCollisionsAndGrowth()
    {
        std::vector<QByteArray> names;
        IdsByName table;
        // A hash of few values: long runs of taken slots, and runs that wrap past the table's end.
        const auto hashOf = [](const QByteArray &name) { return static_cast<size_t>(name.size() % 7) * 0x9E3779B9u; };
        for (int id = 0; id < 1000; ++id) {
            names.push_back(QByteArray::number(id * 37));
            table.insert(hashOf(names.back()), id);
        }
        for (int id = 0; id < 1000; ++id) {
            const QByteArray &name = names[static_cast<size_t>(id)];
            QCOMPARE(table.find(hashOf(name), [&](int each) { return names[static_cast<size_t>(each)] == name; }), id);
        }
        for (const QByteArray &absent : { QByteArray("x"), QByteArray("37x"), QByteArray() }) {
            QCOMPARE(
                table.find(hashOf(absent), [&](int each) { return names[static_cast<size_t>(each)] == absent; }), -1);
        }
        QCOMPARE(IdsByName().find(0, [](int) { return true; }), -1);
    }
};

QTEST_GUILESS_MAIN(TestIdsByName)
#include "tst_ids_by_name.moc"
