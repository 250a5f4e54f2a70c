#pragma once

#include "cpu_clock.h"
#include "library/app_state.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <atomic>
#include <functional>

// The whole app in this process as main.cpp builds it: the one AppState on the database below
// the working directory, and Main.qml's window with every tab alive, on the bench's platform
// (offscreen unless QT_QPA_PLATFORM says otherwise). Construction returns once the window has
// drawn its first frame with cards.
class AppWindow
{
public:
    AppWindow();
    ~AppWindow();
    AppWindow(const AppWindow &) = delete;
    AppWindow &operator=(const AppWindow &) = delete;

    [[nodiscard]] AppState &state() { return m_state; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] bool isReady() const { return m_window != nullptr; }

    // What an action costs until the window shows it: from its start to the swap of the first
    // frame synchronised after it began, in wall time and in CPU time of the GUI thread (which
    // runs the action, the bindings and the scene-graph synchronisation).
    struct Cost
    {
        double wallMs = 0;
        double cpuMs = 0;
        bool framed = false; // false: no frame came within the time limit
    };
    Cost untilFrame(const std::function<void()> &action, int timeoutMs = 120'000);

private:
    void onSynchronizing();
    void onSwapped();

    AppState m_state;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
    CpuClock m_guiClock = CpuClock::ofCurrentThread();
    // Written on the render thread when the render loop has one.
    std::atomic<int> m_synchronised { 0 };
    std::atomic<int> m_waitingAfter { 0 };
    std::atomic<bool> m_captured { true };
    std::atomic<double> m_swapWallMs { 0 };
    std::atomic<double> m_swapCpuMs { 0 };
};
