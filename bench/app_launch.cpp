#include "app_launch.h"

#include "cpu_clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace {

// "VmRSS:   123456 kB" and the like, in megabytes.
double statusMegabytes(qint64 pid, const char *key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// CPU time the process's main thread (the GUI thread) has used so far, from
// /proc/<pid>/task/<pid>/stat: user and system time, in clock ticks.
double mainThreadCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces: the fields are counted after it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble(); // utime, stime
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

AppLaunch::Result AppLaunch::run(const QString &workingDirectory, bool expectCards, int timeoutMs)
{
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("nookmark.startup.info=true"));
    // "%{time boot}": seconds with milliseconds on the monotonic clock, the clock the start is read from.
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}|%{time boot}|%{message}"));
    app.setProcessEnvironment(environment);
    app.setWorkingDirectory(workingDirectory);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setReadChannel(QProcess::StandardError);

    Result result;
    const double start = CpuClock::wallMs();
    app.start(QStringLiteral(NOOKMARK_APP_PATH), {});
    QElapsedTimer waited;
    waited.start();
    QByteArray pending;
    const auto done = [&] { return result.windowMs >= 0 && (!expectCards || result.cardsMs >= 0); };
    while (!done() && waited.elapsed() < timeoutMs && app.state() != QProcess::NotRunning) {
        app.waitForReadyRead(1000);
        pending += app.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> parts = pending.left(end).split('|');
            pending.remove(0, end + 1);
            if (parts.size() != 3 || parts[0] != "nookmark.startup") {
                if (!parts.isEmpty())
                    std::fprintf(stderr, "app: %s\n", parts.join('|').constData());
                continue;
            }
            const double at = parts[1].trimmed().toDouble() * 1000.0 - start;
            if (parts[2] == "first frame" && result.windowMs < 0)
                result.windowMs = at;
            else if (parts[2] == "first frame with cards" && result.cardsMs < 0)
                result.cardsMs = at;
            if (done() && result.guiCpuMs < 0)
                result.guiCpuMs = mainThreadCpuMs(app.processId());
        }
    }
    if (done()) {
        // What the window holds once it is up, not a moment of the start: let it finish what the
        // first frames started (category counts, freeing what the load replaced).
        QThread::msleep(1000);
        result.rssMb = statusMegabytes(app.processId(), "VmRSS:");
        result.peakRssMb = statusMegabytes(app.processId(), "VmHWM:");
    } else {
        std::fprintf(
            stderr, "nookmark did not show its %s within %d s\n", expectCards ? "cards" : "window", timeoutMs / 1000);
    }
    app.terminate();
    if (!app.waitForFinished(10'000)) {
        app.kill();
        app.waitForFinished(10'000);
    }
    return result;
}
