#include "platform/Cursor.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

namespace {
bool cursorVisible = true;
int mouseOverride = -1;
int mouseOverrideX = 0, mouseOverrideY = 0;
// The last place getMouseInWindow found the mouse at, and SDL's place for it then, while no
// motion has been seen since.
bool placeStands = false;
int placeX = 0, placeY = 0;
int sdlPlaceX = 0, sdlPlaceY = 0;

bool remember(bool over, int x, int y) {
    placeStands = over;
    placeX = x;
    placeY = y;
    SDL_GetMouseState(&sdlPlaceX, &sdlPlaceY);
    return over;
}

// The mouse relative to the window's client origin, as the window system has it now.
bool queryMouse(SDL_Window* window, int& x, int& y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        // The server's own answer, relative to the window wherever it stands: SDL's idea of the
        // window's place waits for the window manager's word after a move.
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX, &windowY,
                           &buttons))
            return false;  // on another screen
        x = windowX;
        y = windowY;
        return true;
    }
    int globalX = 0, globalY = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(window, &left, &top);
    x = globalX - left;
    y = globalY - top;
    return true;
}
}  // namespace

void setCursorVisible(bool visible) {
    cursorVisible = visible;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool isCursorVisible() { return cursorVisible; }

void warpCursor(int x, int y) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Window* window = SDL_GetMouseFocus();
    if (!window) window = SDL_GetKeyboardFocus();
    if (window) SDL_WarpMouseInWindow(window, x, y);
}

bool getMouseInWindow(SDL_Window* window, int& x, int& y) {
    if (mouseOverride >= 0) {
        if (mouseOverride == 0) return remember(false, 0, 0);
        x = mouseOverrideX;
        y = mouseOverrideY;
        return remember(true, x, y);
    }
    if (!window || !SDL_WasInit(SDL_INIT_VIDEO)) return remember(false, 0, 0);
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (!(flags & SDL_WINDOW_SHOWN) || (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return remember(false, 0, 0);
    int width = 0, height = 0, mouseX = 0, mouseY = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (!queryMouse(window, mouseX, mouseY) || mouseX < 0 || mouseY < 0 || mouseX >= width || mouseY >= height)
        return remember(false, 0, 0);
    x = mouseX;
    y = mouseY;
    return remember(true, x, y);
}

bool correctMouseEventPlace(bool bMotion, int& x, int& y) {
    if (placeStands && x == sdlPlaceX && y == sdlPlaceY) {
        x = placeX;
        y = placeY;
        return true;
    }
    if (bMotion) placeStands = false;
    return false;
}

void setMouseInWindowOverride(int state, int x, int y) {
    placeStands = false;
    mouseOverride = state;
    mouseOverrideX = x;
    mouseOverrideY = y;
}

}  // namespace platform
