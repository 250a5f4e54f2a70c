#include "app_window.h"

#include "await_task.h"
#include "ui/frame_pacer.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <cstdio>

AppWindow::AppWindow()
{
    awaitTask(m_state.init());
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine.setInitialProperties({ { QStringLiteral("appState"), QVariant::fromValue(&m_state) } });
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Nookmark/Main.qml")));
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
    if (!m_window) {
        std::fprintf(stderr, "Main.qml did not load\n");
        return;
    }
    // Keys go to the active window; on a display without a window manager nothing activates it.
    m_window->requestActivate();
    if (!QTest::qWaitForWindowActive(m_window, 10'000))
        std::fprintf(stderr, "the window did not become active\n");
    QObject::connect(
        m_window, &QQuickWindow::beforeSynchronizing, m_window, [this] { onSynchronizing(); }, Qt::DirectConnection);
    QObject::connect(
        m_window, &QQuickWindow::frameSwapped, m_window, [this] { onSwapped(); }, Qt::DirectConnection);
    // As the app paces its window.
    FramePacer::pace(m_window);
    // The first frame with cards; the library is loaded already, so any frame from now on has them.
    if (!untilFrame([] {}).framed)
        std::fprintf(stderr, "the window drew no frame\n");
}

AppWindow::~AppWindow() = default;

void AppWindow::onSynchronizing()
{
    m_synchronised.fetch_add(1);
}

void AppWindow::onSwapped()
{
    if (m_captured.load(std::memory_order_acquire) || m_synchronised.load() <= m_waitingAfter.load())
        return;
    m_swapWallMs = CpuClock::wallMs();
    m_swapCpuMs = m_guiClock.ms();
    m_captured.store(true, std::memory_order_release);
}

AppWindow::Cost AppWindow::untilFrame(const std::function<void()> &action, int timeoutMs)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto swapped = QObject::connect(
        m_window, &QQuickWindow::frameSwapped, &loop,
        [this, &loop] {
            if (m_captured.load(std::memory_order_acquire))
                loop.quit();
        },
        Qt::QueuedConnection);

    m_waitingAfter = m_synchronised.load();
    m_captured.store(false, std::memory_order_release);
    const double wallStart = CpuClock::wallMs();
    const double cpuStart = m_guiClock.ms();
    action();
    m_window->update(); // a frame even when the action changed nothing on screen
    if (!m_captured.load(std::memory_order_acquire)) {
        limit.start(timeoutMs);
        loop.exec();
    }
    QObject::disconnect(swapped);
    Cost cost;
    cost.framed = m_captured.load(std::memory_order_acquire);
    m_captured.store(true, std::memory_order_release);
    if (cost.framed) {
        cost.wallMs = m_swapWallMs - wallStart;
        cost.cpuMs = m_swapCpuMs - cpuStart;
    }
    return cost;
}
