#pragma once
// Placement of the program's window for the graphics code: the desktop work area, and the window
// made borderless full screen or a captioned window with a given client rectangle.

#include "platform/D3D9.h"

namespace platform {

// The usable area of the primary display; false when it cannot be found.
bool getWorkArea(RECT* area);
// Full screen: the window has no frame and covers the display (desktop full screen). Windowed: a
// framed window whose client area is 'client' (screen coordinates). Either way it is shown
// normally, no longer minimised. The full-screen state is set here only (the graphics device
// leaves it alone), changed only when it differs, and asked of the window system only where a
// window manager runs: without one, the unframed window covering the display is all there is to
// full screen, and a request that no one answers would only be waited for.
void placeWindow(HWND window, bool fullScreen, const RECT& client);
// Number of changes of a window's full-screen state made so far (each one can be slow).
int fullScreenChangeCount();
// Whether a window manager runs for the window's display (one that keeps to the desktop's
// conventions on X; always true off X).
bool windowManagerRuns(HWND window);
// The window's client size now, in the units of its mouse and touch positions: a window manager
// that ignores the size the window asked for, or a forced resize, may have changed it since it
// was placed. False without a window (or with one of no size).
bool getClientSize(HWND window, int& width, int& height);

}  // namespace platform
