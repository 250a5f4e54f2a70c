/*
 * Tests two helpers for coroutines that a view starts without waiting for their end. startFlow has
 * to turn an exception that escapes such a flow into one warning in a named log category, and
 * FlowGuard tells a resumed flow whether the objects it watches still exist. The log tests put a
 * message handler of their own in place and compare what it stored; the guard test deletes an
 * object while a flow is suspended and looks whether the flow went on.
 */
#include "models/log.h"
#include "ui/flow_guard.h"
#include "ui/start_flow.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct LoggedMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

// A Qt message handler is a plain function pointer without state, so it finds its list through
// this global. One LogCapture may live at a time: its destructor sets this to null whatever it
// held before.
QList<LoggedMessage> *capturedMessages = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    capturedMessages->append({ type, QString::fromUtf8(context.category), text });
}

// Collects what is logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        // Set before the handler goes in, and cleared after it is taken out, so that
        // captureMessage never meets a null list.
        capturedMessages = &m_messages;
        m_previous = qInstallMessageHandler(captureMessage);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        capturedMessages = nullptr;
    }
    const QList<LoggedMessage> &messages() const { return m_messages; }

private:
    QList<LoggedMessage> m_messages;
    QtMessageHandler m_previous;
};

// Suspends before it throws, so the error comes when startFlow has long returned to its caller.
QCoro::Task<> failAfterAWait(bool &resumed)
{
    QTimer timer;
    timer.start(1ms);
    co_await timer;
    resumed = true;
    throw std::runtime_error("the database went away");
}

QCoro::Task<bool> failAtOnce()
{
    throw std::runtime_error("refused at once");
    // Never reached, but the keyword makes this function a coroutine: the exception is kept in the
    // task instead of being thrown at the caller.
    co_return true;
}

QCoro::Task<> guardedFlow(QObject *owner, QObject *other, bool &wentOn)
{
    const FlowGuard guard { owner, other };
    // A wait on the timer itself: awaiting its timeout as a signal binds a reference to the null
    // private-signal argument inside the coroutine library.
    co_await QCoro::sleepFor(1ms);
    if (!guard.alive())
        co_return;
    wentOn = true;
}

} // namespace

class TestStartFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The view drops what it started; an error that escapes the flow later still reaches the log,
    // in the category the starter names.
    void escapedErrorIsLogged()
    {
        LogCapture log;
        bool resumed = false;
        startFlow(lcCsv(), "CSV export", failAfterAWait(resumed));
        // The flow still waits for its timer, which cannot fire before the event loop runs.
        QVERIFY(log.messages().isEmpty());
        QTRY_VERIFY(resumed);
        QTRY_COMPARE(log.messages().size(), 1);
        const LoggedMessage &message = log.messages().first();
        QCOMPARE(message.type, QtWarningMsg);
        QCOMPARE(message.category, u"nookmark.csv"_s);
        QCOMPARE(message.text, u"CSV export ended with an unhandled error: the database went away"_s);
    }

    void errorBeforeTheFirstWaitIsLogged()
    {
        LogCapture log;
        startFlow(lcUi(), "Save", failAtOnce());
        // Checked without a wait, as the warning must be there when startFlow returns.
        QCOMPARE(log.messages().size(), 1);
        QCOMPARE(log.messages().first().category, u"nookmark.ui"_s);
        QCOMPARE(log.messages().first().text, u"Save ended with an unhandled error: refused at once"_s);
    }

    void quietByDefault()
    {
        for (const QLoggingCategory *category : { &lcDb(), &lcCsv(), &lcNet(), &lcUi() }) {
            QVERIFY2(!category->isDebugEnabled() && !category->isInfoEnabled(), category->categoryName());
            QVERIFY2(category->isWarningEnabled(), category->categoryName());
        }
    }

    void guardStopsAFlowWhoseOwnerWentAway_data()
    {
        QTest::addColumn<int>("deleted"); // 0: none, 1: the owner, 2: the other watched object
        QTest::addColumn<bool>("wentOn");
        QTest::addRow("both kept") << 0 << true;
        QTest::addRow("owner deleted during the wait") << 1 << false;
        QTest::addRow("watched state deleted during the wait") << 2 << false;
    }

    void guardStopsAFlowWhoseOwnerWentAway()
    {
        QFETCH(int, deleted);
        QFETCH(bool, wentOn);
        auto owner = std::make_unique<QObject>();
        auto other = std::make_unique<QObject>();
        bool flowWentOn = false;
        // Runs up to its sleep at once, so the guard is set while both objects live and the
        // deletion below falls within the wait.
        QCoro::Task<> flow = guardedFlow(owner.get(), other.get(), flowWentOn);
        if (deleted == 1)
            owner.reset();
        else if (deleted == 2)
            other.reset();
        QTRY_VERIFY(flow.isReady());
        QCOMPARE(flowWentOn, wentOn);
    }
};

QTEST_GUILESS_MAIN(TestStartFlow)
#include "tst_start_flow.moc"
