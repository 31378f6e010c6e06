#pragma once
// The program's one window on SDL2 and its message queue. The window is created minimised; when
// it is shown it asks for input focus itself (under Xvfb there is no window manager to give it).
// SIGINT, SIGTERM and SIGHUP close it like its close button.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WindowMessage.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

// One picture of the program's icon: straight (not premultiplied) ARGB words, top row first.
struct IconImage {
    int width;
    int height;
    const uint32_t* argb;
};
// The program's icon in every size it comes in, for the window made next: the desktop's task bar
// and switcher pick the size they show. The pictures must outlive the window. (Under X11 all sizes
// go into the window's _NET_WM_ICON property; elsewhere SDL is given the largest.)
void setProgramIcon(const IconImage* images, size_t count);
// Gives a window the program's icon (the main window gets it as it is made); nothing without one.
void applyProgramIcon(SDL_Window* window);

// Creates the window (OpenGL, minimised) with its title and class name, and the program's icon
// when one is set; false on failure, SDL's error then says why (also when no display could be
// opened).
bool createMainWindow(const char* title, const char* className, int x, int y, int width, int height);
// Why the window could not be created.
const char* mainWindowError();
void destroyMainWindow();
SDL_Window* getMainWindow();
// True when the window has input focus (or as forced by setForegroundOverride).
bool isMainWindowForeground();
// Tests: -1 follows the window, 0 or 1 forces the answer of isMainWindowForeground.
void setForegroundOverride(int state);
// True when the system offers touch input.
bool isTouchAvailable();

// Takes the next pending event and appends its messages; false when the queue is empty. A
// pending SIGINT, SIGTERM or SIGHUP comes out as one CLOSE message.
bool pollMessages(std::vector<WindowMessage>& out);
// Waits until a message is pending or timeoutMs have passed; true when one is pending. Without a
// window system, or without the window and any queued event, it sleeps on the current clock for
// the whole time.
bool waitForMessage(uint32_t timeoutMs);
// The messages of one SDL event; clientWidth and clientHeight scale touch positions. Mouse places
// that SDL keeps from before the window was placed anew under a resting mouse are mended
// (correctMouseEventPlace, Cursor.h).
std::vector<WindowMessage> translateEvent(const SDL_Event& event, int clientWidth, int clientHeight);
// Asks the message queue for a close, as the close button does.
void postCloseMessage();

// SIGINT, SIGTERM and SIGHUP become a close message.
void installCloseSignals();

}  // namespace platform
