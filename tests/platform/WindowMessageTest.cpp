/*
 * Checks how SDL events become WindowMessage lists for an 800 x 480 client, and the message wait,
 * poll and close calls. Small builders make zeroed events and expected messages holding only the
 * fields a case needs. translateEvent can give no message, one, or several for one event, and it
 * keeps state between calls: once the mouse-in-window override gives the mouse's place, presses
 * and SDL-made motion at SDL's stale place take that place until a real motion arrives. The
 * override is shared across the process and is reset to -1 at the end.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/Cursor.h"
#include "platform/Window.h"

namespace {

using platform::WindowMessage;

// Zero-initialising the event leaves every unset field 0. For example, "which" stays 0, meaning
// the real mouse rather than SDL_TOUCH_MOUSEID.
SDL_Event windowEvent(uint8_t which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

SDL_Event keyDown(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event button(uint32_t type, uint8_t b, int x, int y, uint32_t which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event motion(int x, int y, uint32_t which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event wheel(int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL, uint32_t which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = direction;
    e.wheel.which = which;
    return e;
}

SDL_Event finger(uint32_t type, float x, float y, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    return e;
}

SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // snprintf truncates to the size of SDL's text buffer and always terminates it.
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", utf8);
    return e;
}

// The button index follows the rows below: 0 is left, 1 is right, and 2 is middle.
WindowMessage msg(WindowMessage::Type type, int x = 0, int y = 0, int b = 0) {
    WindowMessage m;
    m.type = type;
    m.x = x;
    m.y = y;
    m.button = b;
    return m;
}

WindowMessage chr(char16_t c) {
    WindowMessage m;
    m.type = WindowMessage::CHARACTER;
    m.character = c;
    return m;
}

WindowMessage wheelMsg(int delta) {
    WindowMessage m;
    m.type = WindowMessage::MOUSE_WHEEL;
    m.wheelDelta = delta;
    return m;
}

WindowMessage touch(WindowMessage::Type type, int x, int y, uint32_t id) {
    WindowMessage m = msg(type, x, y);
    m.touchId = id;
    return m;
}

TEST(WindowMessageTest, SdlEventsBecomeTheHandlersMessages) {
    struct Row {
        const char* name;
        SDL_Event event;
        std::vector<WindowMessage> expected;
    };
    // Text arrives as UTF-8 and leaves as one message per UTF-16 unit, so a four-byte sequence
    // becomes a surrogate pair. Fingers scale by the client size and are truncated: 0.25 × 480 =
    // 120, 1.0 × 480 = 480 with no clamping, and 0.999 × 800 = 799.2, which becomes 799. Extra
    // buttons, sideways wheels and touch-made mouse events give no message.
    const Row rows[] = {
        {"focus gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {msg(WindowMessage::FOCUS_GAINED)}},
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {msg(WindowMessage::FOCUS_LOST)}},
        // Minimising is not an activation change of its own: only focus events are.
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), {}},
        {"restored", windowEvent(SDL_WINDOWEVENT_RESTORED), {}},
        {"close button", windowEvent(SDL_WINDOWEVENT_CLOSE), {msg(WindowMessage::CLOSE)}},
        {"quit", [] { SDL_Event e{}; e.type = SDL_QUIT; return e; }(), {msg(WindowMessage::CLOSE)}},
        {"text", text("a\xC3\xA9"), {chr(u'a'), chr(u'\u00e9')}},
        {"text beyond 16 bits", text("\xF0\x9F\x98\x80"), {chr(0xD83D), chr(0xDE00)}},
        {"backspace", keyDown(SDLK_BACKSPACE), {chr(8)}},
        {"tab", keyDown(SDLK_TAB), {chr(9)}},
        {"return", keyDown(SDLK_RETURN), {chr(13)}},
        {"keypad enter", keyDown(SDLK_KP_ENTER), {chr(13)}},
        {"escape", keyDown(SDLK_ESCAPE), {chr(27)}},
        {"plain key", keyDown(SDLK_a), {}},
        {"left down", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), {msg(WindowMessage::MOUSE_DOWN, 10, 20, 0)}},
        {"right down", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2), {msg(WindowMessage::MOUSE_DOWN, 1, 2, 1)}},
        {"middle up", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 3, 4), {msg(WindowMessage::MOUSE_UP, 3, 4, 2)}},
        {"extra button", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 3, 4), {}},
        {"negative position", motion(-5, -7), {msg(WindowMessage::MOUSE_MOVE, -5, -7)}},
        {"touch-made press", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, SDL_TOUCH_MOUSEID), {}},
        {"touch-made move", motion(1, 1, SDL_TOUCH_MOUSEID), {}},
        {"wheel up", wheel(1), {wheelMsg(120)}},
        {"wheel down two", wheel(-2), {wheelMsg(-240)}},
        {"wheel flipped", wheel(1, SDL_MOUSEWHEEL_FLIPPED), {wheelMsg(-120)}},
        {"sideways wheel", wheel(0), {}},
        {"finger down", finger(SDL_FINGERDOWN, 0.5f, 0.25f, 7), {touch(WindowMessage::TOUCH_DOWN, 400, 120, 7)}},
        {"finger move", finger(SDL_FINGERMOTION, 0.0f, 1.0f, 7), {touch(WindowMessage::TOUCH_MOVE, 0, 480, 7)}},
        {"finger up", finger(SDL_FINGERUP, 0.999f, 0.5f, 8), {touch(WindowMessage::TOUCH_UP, 799, 240, 8)}},
    };
    // The 800 x 480 passed here is the client size used to scale finger positions.
    for (const Row& row : rows) EXPECT_EQ(platform::translateEvent(row.event, 800, 480), row.expected) << row.name;
}

}  // namespace

namespace {

TEST(WindowMessageTest, WaitingForAMessageEndsAsSoonAsOneIsPending) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_PumpEvents();
    // The queue is flushed so events left over from earlier tests cannot end the waits early. With
    // nothing pending, a zero timeout returns false.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_FALSE(platform::waitForMessage(0));
    // Far longer than the test may take: only the pending event can end the wait in time.
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    const Uint64 start = SDL_GetTicks64();
    EXPECT_TRUE(platform::waitForMessage(60000));
    // The bound is half the 60-second timeout, so passing shows the pending event ended the wait,
    // not the timeout.
    EXPECT_LT(SDL_GetTicks64() - start, 30000u);
    // The user event is flushed first, so the second wait can be ended only by what
    // postCloseMessage queues.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    platform::postCloseMessage();
    EXPECT_TRUE(platform::waitForMessage(60000));
    std::vector<platform::WindowMessage> messages;
    EXPECT_TRUE(platform::pollMessages(messages));
    // Shutting video down here undoes the init at the start of the test.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The window is placed anew (a change of display mode) under a mouse that rests: SDL keeps the place
// of the mouse's last motion, now wrong, and gives it to the next press (and to the motion it makes
// up when the press brings the mouse back into the window). Once the window system has said where
// the mouse is, those get that place, until the mouse moves.
TEST(WindowMessageTest, APlaceSdlKeptFromBeforeTheWindowWasPlacedAnewIsTheMousesPlace) {
    // This is SDL's remembered mouse place. The test pretends the true place is 30 and 40 pixels
    // away, as after the window was placed anew.
    int sdlX = 0, sdlY = 0;
    SDL_GetMouseState(&sdlX, &sdlY);  // the place SDL gives its mouse events
    const int x = sdlX + 30, y = sdlY + 40;  // where the mouse is in the window as it now stands
    int answerX = 0, answerY = 0;
    // Setting the override to 1 makes the window system report the mouse inside at x and y. The
    // assertion confirms the query answers before translation relies on it.
    platform::setMouseInWindowOverride(1, x, y);
    ASSERT_TRUE(platform::getMouseInWindow(nullptr, answerX, answerY));
    const struct {
        const char* name;
        SDL_Event event;
        WindowMessage expected;
    } rows[] = {
        {"press at SDL's place", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, sdlX, sdlY), msg(WindowMessage::MOUSE_DOWN, x, y, 0)},
        {"motion SDL makes up", motion(sdlX, sdlY), msg(WindowMessage::MOUSE_MOVE, x, y)},
        {"release", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, sdlX, sdlY), msg(WindowMessage::MOUSE_UP, x, y, 0)},
        {"right press", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, sdlX, sdlY), msg(WindowMessage::MOUSE_DOWN, x, y, 1)},
        {"the mouse moves", motion(x + 5, y + 6), msg(WindowMessage::MOUSE_MOVE, x + 5, y + 6)},
        {"press after the move", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x + 5, y + 6), msg(WindowMessage::MOUSE_DOWN, x + 5, y + 6, 0)},
        {"SDL's old place is no longer taken", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, sdlX, sdlY), msg(WindowMessage::MOUSE_DOWN, sdlX, sdlY, 0)},
    };
    // The rows depend on their order. The made-up motion at SDL's place keeps the substitution, so
    // the following release still gets x and y. The real motion to x + 5 ends it, which is why the
    // last press at sdlX and sdlY passes through unchanged.
    for (const auto& row : rows)
        EXPECT_EQ(platform::translateEvent(row.event, 800, 480), std::vector<WindowMessage>{row.expected}) << row.name;

    // With the mouse outside the window SDL's place stands.
    platform::setMouseInWindowOverride(0);
    EXPECT_FALSE(platform::getMouseInWindow(nullptr, answerX, answerY));
    EXPECT_EQ(platform::translateEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, sdlX, sdlY), 800, 480),
              std::vector<WindowMessage>{msg(WindowMessage::MOUSE_DOWN, sdlX, sdlY, 0)});
    // Setting -1 drops the override so the process-wide state does not leak into other tests.
    platform::setMouseInWindowOverride(-1);
}

}  // namespace
