/*
 * Checks that a message with an action ends in exactly one of two callbacks, taken or lapsed. Each
 * row ends the message in another way on the shared Toast, then a later message is shown and
 * hidden before both counters are compared.
 */
#include "ui/toast.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestToast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A message's action is either taken or lapses, once, however the message goes.
    void anActionIsTakenOrLapsesOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("its time runs out") << u"time"_s;
        QTest::addRow("another message replaces it") << u"replaced"_s;
        QTest::addRow("it is hidden") << u"hidden"_s;
        QTest::addRow("the action is taken") << u"taken"_s;
    }
    void anActionIsTakenOrLapsesOnce()
    {
        QFETCH(QString, how);
        Toast *toast = Toast::instance();
        int taken = 0;
        int lapsed = 0;
        // The 50 ms are for the row that waits for the time to run out; 60000 keeps the timeout
        // from ending the message in the others.
        toast->showWithAction(
            u"Deleted"_s, u"Undo"_s, [&taken] { ++taken; }, how == u"time" ? 50 : 60000, Toast::ActionKind::Undo,
            [&lapsed] { ++lapsed; });
        QCOMPARE(lapsed, 0);
        if (how == u"time")
            QTRY_VERIFY(!toast->shown());
        else if (how == u"replaced")
            toast->show(u"Copied"_s);
        else if (how == u"hidden")
            toast->hide();
        else
            toast->triggerAction();
        // Later messages, and hiding them, run nothing of the earlier one.
        toast->show(u"Later"_s);
        toast->hide();
        // In the "replaced" row the first show has already made the action lapse, so the second
        // show and the hide must leave that counter at 1.
        QCOMPARE(taken, how == u"taken" ? 1 : 0);
        QCOMPARE(lapsed, how == u"taken" ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestToast)
#include "tst_toast.moc"
