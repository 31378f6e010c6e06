#include "platform/Window.h"

#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/GlDevice.h"
#include "platform/WindowInputEvents.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {

SDL_Window* mainWindow = nullptr;
// Set before the program starts (from a static initialiser): plain values, ready at any time.
const IconImage* programIcon = nullptr;
size_t programIconCount = 0;
int foregroundOverride = -1;
bool closePosted = false;
volatile sig_atomic_t closeSignal = 0;

void onCloseSignal(int) { closeSignal = 1; }

void appendUtf16(std::vector<WindowMessage>& out, const char* utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        uint32_t c = *p;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0) {  // a stray continuation byte
            ++p;
            continue;
        }
        c &= extra == 0 ? 0x7F : (0x3F >> extra);
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (!valid || c > 0x10FFFF) continue;
        WindowMessage m;
        m.type = WindowMessage::CHARACTER;
        if (c >= 0x10000) {
            c -= 0x10000;
            m.character = static_cast<char16_t>(0xD800 + (c >> 10));
            out.push_back(m);
            m.character = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            m.character = static_cast<char16_t>(c);
        }
        out.push_back(m);
    }
}

WindowMessage mouse(WindowMessage::Type type, int x, int y, int button = 0) {
    WindowMessage m;
    m.type = type;
    m.x = x;
    m.y = y;
    m.button = button;
    return m;
}

}  // namespace

bool createMainWindow(const char* title, const char* className, int x, int y, int width, int height) {
    setenv("SDL_VIDEO_X11_WMCLASS", className, 0);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Where no display can be opened, SDL falls back to drivers that show nothing: a window there
    // would never show nor get the focus the program waits for before it starts. They are taken
    // only when SDL_VIDEODRIVER names them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        const char* display = SDL_getenv("DISPLAY");
        const std::string reason = std::string("no display could be opened (DISPLAY ") +
                                   (display ? "is \"" + std::string(display) + "\"" : std::string("is not set")) + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("%s", reason.c_str());
        return false;
    }
    // The window's pixel format (its buffers) is chosen as it is made: the device's wishes apply.
    GlDevice::setContextAttributes();
    mainWindow = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_MINIMIZED);
    if (!mainWindow) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    applyProgramIcon(mainWindow);
    SDL_StartTextInput();
    return true;
}

// Under X11 every size goes into _NET_WM_ICON (width, height and the pixels of each, one 32-bit
// value in each long, as Xlib passes such properties).
void applyProgramIcon(SDL_Window* window) {
    if (!programIcon || programIconCount == 0) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        std::vector<unsigned long> data;
        for (size_t i = 0; i < programIconCount; ++i) {
            const IconImage& image = programIcon[i];
            if (image.width <= 0 || image.height <= 0 || !image.argb) continue;
            data.push_back(static_cast<unsigned long>(image.width));
            data.push_back(static_cast<unsigned long>(image.height));
            const size_t count = size_t(image.width) * size_t(image.height);
            for (size_t k = 0; k < count; ++k) data.push_back(image.argb[k]);
        }
        Display* display = info.info.x11.display;
        const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
        XChangeProperty(display, info.info.x11.window, icon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        XFlush(display);
        return;
    }
    const IconImage* largest = nullptr;
    for (size_t i = 0; i < programIconCount; ++i)
        if (programIcon[i].argb && programIcon[i].width > 0 && programIcon[i].height > 0 &&
            (!largest || programIcon[i].width > largest->width))
            largest = &programIcon[i];
    if (!largest) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(largest->argb), largest->width, largest->height, 32,
                                                              largest->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void setProgramIcon(const IconImage* images, size_t count) {
    programIcon = images;
    programIconCount = images ? count : 0;
}

const char* mainWindowError() { return SDL_GetError(); }

void destroyMainWindow() {
    if (!mainWindow) return;
    SDL_DestroyWindow(mainWindow);
    mainWindow = nullptr;
    SDL_Quit();
}

SDL_Window* getMainWindow() { return mainWindow; }

bool isMainWindowForeground() {
    if (foregroundOverride >= 0) return foregroundOverride != 0;
    return mainWindow && (SDL_GetWindowFlags(mainWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void setForegroundOverride(int state) { foregroundOverride = state; }

bool isTouchAvailable() { return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumTouchDevices() > 0; }

void postCloseMessage() { closePosted = true; }

bool pollMessages(std::vector<WindowMessage>& out) {
    if (closeSignal || closePosted) {
        closeSignal = 0;
        closePosted = false;
        out.push_back(WindowMessage{});  // CLOSE
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return false;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SHOWN && mainWindow &&
        !(SDL_GetWindowFlags(mainWindow) & SDL_WINDOW_INPUT_FOCUS)) {
        // No window manager may be there to give the window focus: ask for it.
        SDL_SetWindowInputFocus(mainWindow);
    }
    int w = 1, h = 1;
    if (mainWindow) SDL_GetWindowSize(mainWindow, &w, &h);
    for (const WindowMessage& m : translateEvent(event, w, h)) out.push_back(m);
    return true;
}

bool waitForMessage(uint32_t timeoutMs) {
    if (closeSignal || closePosted) return true;
    // Without the window (or a window system) no event is on its way: only a signal, or what is
    // already queued, ends the wait.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || (!mainWindow && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))) {
        Clock::current().sleep(timeoutMs);
        return closeSignal || closePosted;
    }
    return SDL_WaitEventTimeout(nullptr, int(timeoutMs)) == 1 || closeSignal || closePosted;
}

std::vector<WindowMessage> translateEvent(const SDL_Event& event, int clientWidth, int clientHeight) {
    std::vector<WindowMessage> out;
    auto buttonIndex = [](uint8_t sdlButton) {
        return sdlButton == SDL_BUTTON_LEFT ? 0 : sdlButton == SDL_BUTTON_RIGHT ? 1 : sdlButton == SDL_BUTTON_MIDDLE ? 2 : -1;
    };
    switch (event.type) {
        case SDL_QUIT:
            out.push_back(WindowMessage{});
            break;
        case SDL_WINDOWEVENT: {
            WindowMessage m;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) m.type = WindowMessage::FOCUS_GAINED;
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.type = WindowMessage::FOCUS_LOST;
            else if (event.window.event == SDL_WINDOWEVENT_CLOSE) m.type = WindowMessage::CLOSE;
            else break;
            out.push_back(m);
            break;
        }
        case SDL_TEXTINPUT:
            appendUtf16(out, event.text.text);
            break;
        case SDL_KEYDOWN: {
            // Text input leaves out the control characters that the game reads as typed keys.
            if (const char16_t c = controlCharForKey(event)) {
                WindowMessage m;
                m.type = WindowMessage::CHARACTER;
                m.character = c;
                out.push_back(m);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (isTouchMadeMouseEvent(event)) break;  // made from touch: the touch events carry it
            const int b = buttonIndex(event.button.button);
            if (b < 0) break;
            // SDL's place is that of the mouse's last motion, wrong after the window was placed
            // anew under a resting mouse: the window system's word stands for it.
            int x = event.button.x, y = event.button.y;
            correctMouseEventPlace(false, x, y);
            out.push_back(mouse(event.type == SDL_MOUSEBUTTONDOWN ? WindowMessage::MOUSE_DOWN : WindowMessage::MOUSE_UP, x, y, b));
            break;
        }
        case SDL_MOUSEMOTION: {
            // SDL makes up a motion at its kept place when a press brings the mouse back into the
            // window; a motion elsewhere is the mouse's own (also one made from touch).
            int x = event.motion.x, y = event.motion.y;
            correctMouseEventPlace(true, x, y);
            if (isTouchMadeMouseEvent(event)) break;
            out.push_back(mouse(WindowMessage::MOUSE_MOVE, x, y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (isTouchMadeMouseEvent(event) || event.wheel.y == 0) break;
            WindowMessage m;
            m.type = WindowMessage::MOUSE_WHEEL;
            m.wheelDelta = wheelDelta(event.wheel);
            out.push_back(m);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int x = 0, y = 0;
            fingerToClient(event.tfinger, clientWidth, clientHeight, x, y);
            WindowMessage m = mouse(event.type == SDL_FINGERDOWN   ? WindowMessage::TOUCH_DOWN
                                    : event.type == SDL_FINGERUP ? WindowMessage::TOUCH_UP
                                                                 : WindowMessage::TOUCH_MOVE,
                                    x, y);
            m.touchId = static_cast<uint32_t>(fingerTag(event.tfinger.fingerId));
            out.push_back(m);
            break;
        }
        default:
            break;
    }
    return out;
}

void installCloseSignals() {
    struct sigaction action {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    // A closed terminal or a logout (SIGHUP) ends the game like a close, with its exit save.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

}  // namespace platform
