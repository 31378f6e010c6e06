// Where the mouse is over the program's window, asked of the X server (Xvfb, no window manager)
// without any mouse event: the answer follows the window when it is placed anew under a mouse
// that rests, and the system cursor is never moved by the question.

#include "platform/Cursor.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/WindowPlacement.h"

namespace {

void settle() {
    for (int i = 0; i < 10; ++i) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
}

struct Answer {
    bool over;
    int x, y;
};

Answer ask(SDL_Window* window) {
    Answer a{false, -1, -1};
    a.over = platform::getMouseInWindow(window, a.x, a.y);
    return a;
}

}  // namespace

TEST(MouseInWindow, TheMouseOverTheWindowIsReadWhereItRestsAndFollowsThePlacement) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    ASSERT_GE(display.w, 400);
    ASSERT_GE(display.h, 300);
    SDL_Window* window = SDL_CreateWindow("Vesk", 50, 50, 100, 100, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    SDL_WarpMouseGlobal(display.x + 100, display.y + 80);
    settle();
    EXPECT_FALSE(ask(window).over) << "a hidden window has no mouse over it";

    // A window of 320 by 200 with its client area at 40,30.
    platform::placeWindow(window, false, RECT{display.x + 40, display.y + 30, display.x + 360, display.y + 230});
    settle();
    const struct {
        int x, y;  // the mouse on the display
        bool over;
        int clientX, clientY;
    } cases[] = {
        {100, 80, true, 60, 50},   {40, 30, true, 0, 0},    {359, 229, true, 319, 199},
        {360, 100, false, 0, 0},   {39, 100, false, 0, 0},  {100, 230, false, 0, 0},
        {100, 29, false, 0, 0},    {0, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mouse at " << c.x << "," << c.y);
        SDL_WarpMouseGlobal(display.x + c.x, display.y + c.y);
        settle();
        const Answer a = ask(window);
        EXPECT_EQ(a.over, c.over);
        if (c.over && a.over) {
            EXPECT_EQ(a.x, c.clientX);
            EXPECT_EQ(a.y, c.clientY);
        }
        int globalX = 0, globalY = 0;
        SDL_GetGlobalMouseState(&globalX, &globalY);
        EXPECT_EQ(globalX, display.x + c.x) << "the question moved the cursor";
        EXPECT_EQ(globalY, display.y + c.y) << "the question moved the cursor";
    }

    // The mouse rests; the window is placed elsewhere under it (a change of display mode), with no
    // event of the mouse: the answer is where it is in the window as it now stands.
    SDL_WarpMouseGlobal(display.x + 200, display.y + 150);
    settle();
    platform::placeWindow(window, false, RECT{display.x + 100, display.y + 100, display.x + 300, display.y + 250});
    settle();
    Answer a = ask(window);
    EXPECT_TRUE(a.over);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 50);
    // And full screen, the window over the whole display.
    platform::placeWindow(window, true, RECT{display.x, display.y, display.x + display.w, display.y + display.h});
    settle();
    a = ask(window);
    EXPECT_TRUE(a.over);
    EXPECT_EQ(a.x, 200);
    EXPECT_EQ(a.y, 150);

    SDL_HideWindow(window);
    settle();
    EXPECT_FALSE(ask(window).over) << "a hidden window has no mouse over it";
    EXPECT_FALSE(ask(nullptr).over);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
