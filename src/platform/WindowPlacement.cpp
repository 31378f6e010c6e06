#include "platform/WindowPlacement.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

bool getWorkArea(RECT* area) {
    if (!area || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return false;
    *area = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    return true;
}

namespace {
int fullScreenChanges = 0;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The window that the root window's _NET_SUPPORTING_WM_CHECK names, or None; errors (a window
// gone since) read as None.
Window supportingWindow(Display* display, Window of, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return named;
}

void setFullScreen(SDL_Window* window, bool on) {
    const bool isOn = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (isOn == on) return;
    // Each change makes SDL wait for a window manager's answer, a long wait where there is none.
    ++fullScreenChanges;
    SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}
}  // namespace

int fullScreenChangeCount() { return fullScreenChanges; }

bool windowManagerRuns(HWND window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Off X (Wayland, say) a compositor always places windows.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;  // no window manager has run on this display
    // A running manager names its own window on the root window, and that window names itself (a
    // name left by a manager that has ended names a window that is gone).
    XSync(display, False);
    auto* previous = XSetErrorHandler(ignoreXError);
    const Window named = supportingWindow(display, DefaultRootWindow(display), check);
    const bool runs = named != None && supportingWindow(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}

bool getClientSize(HWND window, int& width, int& height) {
    if (!window) return false;
    SDL_GetWindowSize(window, &width, &height);
    return width > 0 && height > 0;
}

void placeWindow(HWND window, bool fullScreen, const RECT& client) {
    if (!window) return;
    const int width = client.right - client.left, height = client.bottom - client.top;
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool isFullScreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    const bool inPlace = x == client.left && y == client.top && w == width && h == height;
    // The size and place are set in both modes, on the plain window: without a window manager (as
    // under Xvfb) the desktop full-screen request alone leaves the window as it was, and SDL keeps
    // size and border changes of a full-screen window for later. A full-screen window already in
    // its place stays as it is: the full-screen state changes at most once per placement. The
    // window is moved while it is still minimised and unframed: moving a shown window makes SDL
    // wait for a window manager to confirm the move, up to a second at every start where there is
    // none.
    if (!(fullScreen && isFullScreen && inPlace)) {
        setFullScreen(window, false);
        SDL_SetWindowPosition(window, client.left, client.top);
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowBordered(window, fullScreen ? SDL_FALSE : SDL_TRUE);
    }
    // Shown normally in both modes: a window still minimised from start-up comes up.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
    // Where no window manager runs, the unframed window over the display is full screen already,
    // and no one would answer the request: SDL would wait a tenth of a second for nothing.
    setFullScreen(window, fullScreen && windowManagerRuns(window));
    SDL_ShowWindow(window);
}

}  // namespace platform
