#pragma once
// The system mouse cursor over the game window: shown or hidden (a plain switch, not a counter)
// and placed in window client pixels; and where the window system says the mouse is.

struct SDL_Window;

namespace platform {

void setCursorVisible(bool visible);
bool isCursorVisible();
// Moves the cursor to a client point of the window that has mouse or keyboard focus; nothing
// when there is no such window.
void warpCursor(int x, int y);

// Where the mouse is now, asked of the window system (no event needed, and the cursor is not
// moved), in client pixels of the window: true when it is over the window's client area while the
// window is shown; false when it is elsewhere, the window is hidden or minimised, or there is no
// window.
bool getMouseInWindow(SDL_Window* window, int& x, int& y);
// Tests: -1 asks the window system; 0 answers "not over the window"; 1 answers "over the window,
// at x, y" for every window. Either way no earlier answer stands for the mouse's place.
void setMouseInWindowOverride(int state, int x = 0, int y = 0);

// SDL gives a mouse event the place of the mouse's last motion in the window: a window placed anew
// under a resting mouse makes that place wrong, and no motion comes to tell SDL. While the last
// answer of getMouseInWindow found the mouse over the window and no motion of the mouse has come
// since, a place equal to SDL's place at the time of that answer is the answer's place: x and y are
// changed and true is returned. Otherwise false; a motion elsewhere ends it.
bool correctMouseEventPlace(bool bMotion, int& x, int& y);

}  // namespace platform
