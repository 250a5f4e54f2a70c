#include "ui/frame_pacer.h"

#include <QQuickWindow>
#include <QScreen>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace FramePacer {

void pace(QQuickWindow *window)
{
    using Clock = std::chrono::steady_clock;
    const double hertz
        = window->screen() && window->screen()->refreshRate() >= 10 ? window->screen()->refreshRate() : 60;
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hertz));
    // Only the render thread reads and writes it, from frameSwapped.
    auto lastSwap = std::make_shared<std::optional<Clock::time_point>>();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [interval, lastSwap] {
            const Clock::time_point now = Clock::now();
            if (*lastSwap && now - **lastSwap < interval / 2) {
                std::this_thread::sleep_until(**lastSwap + interval);
                *lastSwap = Clock::now();
                return;
            }
            *lastSwap = now;
        },
        Qt::DirectConnection);
}

} // namespace FramePacer
