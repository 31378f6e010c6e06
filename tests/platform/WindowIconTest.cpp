// The program's icon on its window, read back from the X server as a desktop reads it.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/Window.h"

namespace {

// The window's _NET_WM_ICON as 32-bit values; empty when it has none.
std::vector<uint32_t> iconProperty(SDL_Window* window) {
    // SDL_VERSION must fill info.version before SDL_GetWindowWMInfo will answer.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // An empty result also covers a window that is not on X11, so a caller cannot tell "no icon"
    // from "not X11". The test asserts the subsystem separately for that reason.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<uint32_t> values;
    // A length of LONG_MAX / 4, counted in 32-bit units, asks for the whole property. Passing
    // False leaves the property on the window.
    if (XGetWindowProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False), 0, LONG_MAX / 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // For format 32, Xlib hands back each item as an unsigned long, which can be wider than 32
        // bits, so each item is narrowed one by one.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) values.push_back(static_cast<uint32_t>(longs[i]));
    }
    // The data is freed whenever Xlib returned any, including when the format did not match.
    if (data) XFree(data);
    return values;
}

class WindowIconTest : public testing::Test {
protected:
    void SetUp() override {
        // SDL's video stays up for the rest of the process, as for the other window tests.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // A hidden 64 x 64 window is enough to carry the icon property without showing anything.
        window = SDL_CreateWindow("icon", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (window) SDL_DestroyWindow(window);
        // The program icon is reset to no images, so later tests do not start with this test's
        // icon.
        platform::setProgramIcon(nullptr, 0);
    }
    SDL_Window* window = nullptr;
};

TEST_F(WindowIconTest, TheWindowCarriesEverySizeOfTheProgramsIcon) {
    const uint32_t small[] = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFD62839, 0xFF1E7B4A, 0xFFF5C542};  // 3 x 2
    const uint32_t large[16] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008,
                                0xFF000009, 0xFF00000A, 0xFF00000B, 0xFF00000C, 0xFF00000D, 0xFF00000E, 0xFF00000F, 0xFF000010};
    const platform::IconImage images[] = {{3, 2, small}, {4, 4, large}};
    // The icon is set for the program first and only then applied to the window; the property is
    // read afterwards.
    platform::setProgramIcon(images, 2);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11) << "the tests run on an X server";
    platform::applyProgramIcon(window);

    // The _NET_WM_ICON layout is width, height, then width × height pixels, for each image in
    // turn. Here that is 2 + 6 values for the 3 x 2 image, then 2 + 16 for the 4 x 4 one.
    std::vector<uint32_t> expected = {3, 2};
    expected.insert(expected.end(), std::begin(small), std::end(small));
    expected.push_back(4);
    expected.push_back(4);
    expected.insert(expected.end(), std::begin(large), std::end(large));
    EXPECT_EQ(iconProperty(window), expected);
}

}  // namespace
