// Two starts of the real program on one session bus: the second hands over and the first comes
// to the front. Without a bus each start runs on its own.
#include "models/app_identity.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Limits a single wait, not a whole test: each call of waitForLine() starts a new deadline.
constexpr int kTimeoutMs = 30000;

// A private session bus for the test's lifetime.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Descriptor 1 is the daemon's standard output, which QProcess captures, so the address
        // arrives as the first line read. With --nofork the daemon stays the direct child, and the
        // terminate() in the destructor reaches it.
        m_daemon.start(u"dbus-daemon"_s, { u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s });
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the daemon did not start or printed nothing within ten seconds, so a test has to
    // check it before it starts the program.
    [[nodiscard]] QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// The program in a library folder of its own, on the given bus, logging its start and its window.
std::unique_ptr<QProcess> startApp(const QString &directory, const QString &busAddress)
{
    auto app = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Turns on two info categories of the program and silences Qt's own, so that the output holds
    // the lines waitForLine() looks for.
    environment.insert(u"QT_LOGGING_RULES"_s, u"nookmark.startup.info=true;nookmark.ui.info=true;qt.*=false"_s);
    app->setProcessEnvironment(environment);
    app->setWorkingDirectory(directory);
    // Messages can go to either channel; once merged, readAll() returns both in the order they
    // were written.
    app->setProcessChannelMode(QProcess::MergedChannels);
    app->start(QStringLiteral(NOOKMARK_APP_PATH), {});
    return app;
}

// Reads the program's output until a line holds `text` (or the program ends, or time runs out).
bool waitForLine(QProcess &app, const QString &text, QString &seen)
{
    QDeadlineTimer deadline(kTimeoutMs);
    while (!deadline.hasExpired()) {
        // `seen` keeps growing, so a text split between two reads is still found. Output gathered
        // by an earlier call with the same string counts as well.
        seen += QString::fromUtf8(app.readAll());
        if (seen.contains(text))
            return true;
        // Tested after the text, so the last output of a program that has just ended is still
        // searched.
        if (app.state() == QProcess::NotRunning)
            return false;
        // No event loop runs here; this call is what moves the pipe and the process state forward.
        app.waitForReadyRead(100);
    }
    return false;
}

void stop(QProcess &app)
{
    app.terminate();
    if (!app.waitForFinished(10000))
        app.kill();
    app.waitForFinished(10000);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so the test without a bus does not run
        // either.
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
            QSKIP("dbus-daemon is not installed");
    }

    void secondStartRaisesTheFirst()
    {
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QTemporaryDir library;
        QVERIFY(library.isValid());

        const auto first = startApp(library.path(), bus.address());
        QString firstOutput;
        QVERIFY2(waitForLine(*first, u"first frame"_s, firstOutput), qPrintable(firstOutput));
        {
            // The inner scope drops this handle before disconnectFromBus(); a handle still alive
            // would keep the connection open.
            QDBusConnection probe = QDBusConnection::connectToBus(bus.address(), u"probe"_s);
            QVERIFY(probe.interface()->isServiceRegistered(AppIdentity::applicationId()));
        }
        QDBusConnection::disconnectFromBus(u"probe"_s);

        const auto second = startApp(library.path(), bus.address());
        // The second start has to end by itself; nothing here terminates it.
        QVERIFY(second->waitForFinished(kTimeoutMs));
        const QString secondOutput = QString::fromUtf8(second->readAll());
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // It handed over before it showed anything.
        QVERIFY2(!secondOutput.contains(u"first frame"_s), qPrintable(secondOutput));
        QVERIFY2(waitForLine(*first, u"Raised by another start"_s, firstOutput), qPrintable(firstOutput));
        QCOMPARE(first->state(), QProcess::Running);
        stop(*first);
    }

    void withoutABusEachStartRunsOnItsOwn()
    {
        QTemporaryDir library;
        QVERIFY(library.isValid());
        // A well-formed address whose socket does not exist, so connecting fails even on a machine
        // that has a session bus.
        const QString noBus = u"unix:path="_s + library.path() + u"/no-bus"_s;
        const auto first = startApp(library.path(), noBus);
        const auto second = startApp(library.path(), noBus);
        QString firstOutput;
        QString secondOutput;
        QVERIFY2(waitForLine(*first, u"first frame"_s, firstOutput), qPrintable(firstOutput));
        QVERIFY2(waitForLine(*second, u"first frame"_s, secondOutput), qPrintable(secondOutput));
        stop(*first);
        stop(*second);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
