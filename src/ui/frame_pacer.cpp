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
    // Only the render thread reads and writes it. It waits once a frame has been synchronised, so
    // the window's thread, free by then, goes on meanwhile (waiting after the swap held it up as
    // soon as it had a frame of its own to hand over).
    auto lastFrame = std::make_shared<std::optional<Clock::time_point>>();
    QObject::connect(
        window, &QQuickWindow::beforeRendering, window,
        [interval, lastFrame] {
            const Clock::time_point now = Clock::now();
            if (*lastFrame && now - **lastFrame < interval / 2) {
                std::this_thread::sleep_until(**lastFrame + interval);
                *lastFrame = Clock::now();
                return;
            }
            *lastFrame = now;
        },
        Qt::DirectConnection);
}

} // namespace FramePacer
