#pragma once

class QQuickWindow;

// Holds a window's frames to its screen's refresh rate where presenting a frame does not wait for
// the display (no vertical sync: a virtual display, some remote desktops and virtual machines).
// There the render thread drew as fast as it could, and the window's thread kept up with it: a
// spinner took 300 frames a second, and four cores, while the library was being read. A frame that
// follows the one before by less than half the refresh interval makes the render thread wait out
// the rest of it before drawing. Where the display paces the frames, nothing changes.
namespace FramePacer {

void pace(QQuickWindow *window);

} // namespace FramePacer
