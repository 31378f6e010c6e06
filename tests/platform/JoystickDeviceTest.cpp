/*
 * Exercises the joystick layer against SDL virtual joysticks. The fixture builds a DirectInput and
 * forces the input focus on. Each test attaches virtual pads with chosen numbers of axes, buttons
 * and hats, creates a device from the index SDL returns, and then runs createJoystick,
 * setAxisRange, acquire, poll and getDeviceState in that order. The focus override is process-wide
 * state: SetUp sets it to 1, one test switches it to 0 and back, and TearDown clears it with -1.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/DirectInput.h"
#include "platform/InputFocus.h"
#include "platform/JoystickDevice.h"

using namespace platform;

namespace {

// Returns SDL's device index for the new virtual joystick, or a negative value on failure, which
// is why callers assert the result is at least 0 and print SDL_GetError.
int attachVirtual(const char* name, int axes, int buttons, int hats) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

struct JoystickDeviceTest : testing::Test {
    void SetUp() override {
        // The focus is the test's to set: SDL's own rule, which drops joystick input while a window
        // of the process (one left by an earlier test) lacks the focus, stays out of it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // ASSERT_TRUE on the unique_ptr fails the test if create returned null, before any test
        // body uses input.
        input.reset(DirectInput::create());
        ASSERT_TRUE(input);
        // Forces the focus to be present so acquire and getDeviceState can succeed. The value 0
        // forces it absent and -1 drops the override, as TearDown does.
        setInputFocusOverride(1);
    }
    void TearDown() override {
        // The override is cleared before input is destroyed, so no later test inherits a forced
        // focus.
        setInputFocusOverride(-1);
        input.reset();
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    }
    std::unique_ptr<DirectInput> input;
};

// Callback for enumGameControllers that appends each instance to the vector passed as context. It
// returns true every time, and the test expects both pads, so enumeration continues past the
// first.
bool collect(const JoystickInstance& instance, void* context) {
    static_cast<std::vector<JoystickInstance>*>(context)->push_back(instance);
    return true;
}

}  // namespace

TEST_F(JoystickDeviceTest, EnumeratesAttachedJoysticksInOrder) {
    ASSERT_GE(attachVirtual("Pad One", 2, 4, 1), 0) << SDL_GetError();
    ASSERT_GE(attachVirtual("Pad Two", 2, 4, 1), 0) << SDL_GetError();
    std::vector<JoystickInstance> found;
    ASSERT_TRUE(input->enumGameControllers(collect, &found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].productName, "Pad One");
    EXPECT_EQ(found[1].productName, "Pad Two");
    // Indices follow attach order, so the second pad has device index 1.
    EXPECT_EQ(found[1].deviceIndex, 1);
}

TEST_F(JoystickDeviceTest, ScalesAxesIntoTheRangeAndReadsHatsAndButtons) {
    const int index = attachVirtual("Pad", 3, 33, 2);
    ASSERT_GE(index, 0) << SDL_GetError();
    std::unique_ptr<JoystickDevice> device(input->createJoystick({index, "Pad", "Pad"}));
    ASSERT_TRUE(device);
    // Only X and Y get the -1000..1000 range. Z keeps its default 0..65535, which the lZ check
    // relies on.
    ASSERT_TRUE(device->setAxisRange(JOYAXIS_X, -1000, 1000));
    ASSERT_TRUE(device->setAxisRange(JOYAXIS_Y, -1000, 1000));
    // A second handle is opened only to feed values into the virtual joystick; it is closed at the
    // end. The values are set before acquire so that the first poll already sees them.
    SDL_Joystick* handle = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualAxis(handle, 0, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(handle, 1, SDL_JOYSTICK_AXIS_MAX);
    SDL_JoystickSetVirtualAxis(handle, 2, 0);
    SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualButton(handle, 3, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(handle, 32, SDL_PRESSED);  // a 33rd button has no place

    ASSERT_TRUE(device->acquire());
    device->poll();
    DIJOYSTATE state{};
    ASSERT_TRUE(device->getDeviceState(state));
    // The axis minimum of -32768 maps to the low end of the set range, and the maximum of 32767
    // maps to the high end.
    EXPECT_EQ(state.lX, -1000);
    EXPECT_EQ(state.lY, 1000);
    EXPECT_EQ(state.lZ, 32768);  // an axis left at its default range 0..65535
    // A hat reads in hundredths of a degree, so right-up is 45 degrees, or 4500.
    EXPECT_EQ(state.rgdwPOV[0], 4500u);
    EXPECT_EQ(state.rgdwPOV[1], POV_CENTERED);
    EXPECT_EQ(state.rgdwPOV[2], POV_CENTERED);  // no such hat
    EXPECT_EQ(state.rgbButtons[3], 0x80);
    EXPECT_EQ(state.rgbButtons[0], 0);

    // Moving the axis to its centre, 0, scales to 0 in -1000..1000 once the device is polled
    // again.
    SDL_JoystickSetVirtualAxis(handle, 0, 0);
    device->poll();
    ASSERT_TRUE(device->getDeviceState(state));
    EXPECT_EQ(state.lX, 0);
    SDL_JoystickClose(handle);
}

// The wheel has a single axis, so X accepts a range and Y, which does not exist, refuses it.
TEST_F(JoystickDeviceTest, MissingAxisRefusesItsRange) {
    const int index = attachVirtual("Wheel", 1, 2, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    std::unique_ptr<JoystickDevice> device(input->createJoystick({index, "Wheel", "Wheel"}));
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->setAxisRange(JOYAXIS_X, -1000, 1000));
    EXPECT_FALSE(device->setAxisRange(JOYAXIS_Y, -1000, 1000));
}

TEST_F(JoystickDeviceTest, ReadsFailWithoutFocusOrAfterDetach) {
    const int index = attachVirtual("Pad", 2, 2, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    std::unique_ptr<JoystickDevice> device(input->createJoystick({index, "Pad", "Pad"}));
    ASSERT_TRUE(device);
    DIJOYSTATE state{};
    EXPECT_FALSE(device->getDeviceState(state));  // not acquired yet
    ASSERT_TRUE(device->acquire());
    EXPECT_TRUE(device->getDeviceState(state));
    // With the focus gone, reads and acquire both fail. Restoring the focus lets acquire succeed
    // again.
    setInputFocusOverride(0);
    EXPECT_FALSE(device->getDeviceState(state));
    EXPECT_FALSE(device->acquire());
    setInputFocusOverride(1);
    EXPECT_TRUE(device->acquire());
    // After the virtual pad is detached, a poll leaves the device unreadable and unacquirable,
    // even though the focus is present.
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    device->poll();
    EXPECT_FALSE(device->getDeviceState(state));
    EXPECT_FALSE(device->acquire());
}

// hatToPov is static, so it needs no fixture. It gives POV_CENTERED for the centre, and for each
// direction the clockwise angle from up in hundredths of a degree, in 45-degree steps.
TEST(JoystickDevice, HatsInHundredthsOfADegree) {
    const struct {
        uint8_t hat;
        uint32_t pov;
    } cases[] = {{SDL_HAT_CENTERED, POV_CENTERED}, {SDL_HAT_UP, 0},        {SDL_HAT_RIGHTUP, 4500},
                 {SDL_HAT_RIGHT, 9000},            {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
                 {SDL_HAT_LEFTDOWN, 22500},        {SDL_HAT_LEFT, 27000},  {SDL_HAT_LEFTUP, 31500}};
    for (const auto& c : cases) EXPECT_EQ(JoystickDevice::hatToPov(c.hat), c.pov) << int(c.hat);
}
