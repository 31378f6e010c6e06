#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/MemoryIniFile.h"
#include "engine/QelBase.h"
#include "media/EngineInputEnvironment.h"
#include "media/QelInput.h"
#include "media/TouchPoint.h"
#include "platform/Cursor.h"
#include "platform/KeyCodeTable.h"
#include "InputTestFixture.h"
#include "support/ChildChecks.h"
#include "support/TestFolder.h"

using QelInputTest = InputTestFixture;

TEST_F(QelInputTest, SettingsAreWrittenWithDefaultsThenRead) {
    TestFolder folder("input");
    MemoryIniFile config(folder.wfile("game.cfg"));
    config.setDouble(0.5, u"QelInput", u"repeatRate");
    env.pConfig = &config;
    makeInput();
    EXPECT_DOUBLE_EQ(input->repeatRate, 0.5);
    EXPECT_DOUBLE_EQ(input->repeatDelay, 0.25);
    EXPECT_DOUBLE_EQ(input->joystickDeadZone, 0.2);
    EXPECT_TRUE(input->bTrackKeyboard);
    EXPECT_TRUE(input->bTrackJoystick);
    for (const char16_t* key : {u"bTrackKeyboard", u"bTrackJoystick", u"joystickDeadZone", u"repeatRate", u"repeatDelay"})
        EXPECT_TRUE(config.hasKey(u"QelInput", key)) << wideToUtf8(key);
    EXPECT_EQ(input->joystickNames[0], u"(1) --");
    EXPECT_EQ(input->joystickNames[3], u"(4) --");
}

// A number the input settings cannot use, in the player's file: "nan" as the repeat rate or delay
// never counted down, so a held key never repeated, and the file kept it for every later start.
// Each such value gets its default, standard error says so once (here over a restart), and the
// file written back holds the default, never the bad value.
TEST_F(QelInputTest, UnusableNumbersGetTheirDefaultsOnceAndAreNotWrittenBack) {
    struct Key {
        const char* name;
        std::vector<const char*> outOfRange;
        double QelInput::*field;
        double value;       // the field with the default
        const char* saved;  // the file's text afterwards
    };
    // A dead zone is a part of the stick's travel; a repeat longer than ten seconds is none.
    const Key keys[] = {
        {"joystickDeadZone", {"-0.1", "1.5", "20"}, &QelInput::joystickDeadZone, 0.2, "0.20000000"},
        {"repeatRate", {"-1", "10.5", "1e300"}, &QelInput::repeatRate, 0.1, "0.10000000"},
        {"repeatDelay", {"-0.25", "11", "1e308"}, &QelInput::repeatDelay, 0.25, "0.25000000"},
    };
    for (const Key& key : keys) {
        std::vector<const char*> bad = {"nan", "-nan", "inf", "-inf", "1e39", "-1e39", "1e400", "0x1p-3", "0.1s", "quick", ""};
        bad.insert(bad.end(), key.outOfRange.begin(), key.outOfRange.end());
        for (const char* value : bad) {
            SCOPED_TRACE(std::string(key.name) + "=" + value);
            TestFolder own("input-bad");  // a file of its own: said once per file and key
            const std::string path = own.file("VeskDiruzuri.cfg");
            writeFileBytes(path, std::string("[QelInput]\r\n") + key.name + "=" + value + "\r\n");
            ChildStderr capture;
            double field[2] = {};
            for (double& f : field) {
                MemoryIniFile restarted(utf8ToWide(path));
                env.pConfig = &restarted;
                {
                    QelInput started(&env);
                    f = started.*key.field;
                }
                env.pConfig = nullptr;
                if (&f == &field[1]) { ASSERT_TRUE(restarted.save()); }
            }
            const std::string err = capture.take();
            EXPECT_EQ(field[0], key.value);
            EXPECT_EQ(field[1], key.value);
            EXPECT_EQ(countOf(err, "'" + path + "': " + key.name + "=" + value + " in section [QelInput]"), 1u) << err;
            EXPECT_EQ(countOf(err, "\n"), 1u) << err;
            const std::string text = readFileBytes(path);
            EXPECT_NE(text.find(std::string("\r\n") + key.name + "=" + key.saved + "\r\n"), std::string::npos) << text;
        }
    }
    // What the settings can take is kept without a word: no dead zone, the whole travel, repeats
    // every frame, and blanks around the number.
    TestFolder own("input-good");
    const std::string path = own.file("VeskDiruzuri.cfg");
    writeFileBytes(path, "[QelInput]\r\njoystickDeadZone=1\r\nrepeatRate=0\r\nrepeatDelay= 10 \r\n");
    MemoryIniFile config(utf8ToWide(path));
    env.pConfig = &config;
    ChildStderr capture;
    makeInput();
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(input->joystickDeadZone, 1.0);
    EXPECT_EQ(input->repeatRate, 0.0);
    EXPECT_EQ(input->repeatDelay, 10.0);
    input.reset();
    env.pConfig = nullptr;
}

TEST_F(QelInputTest, ClickCompletedBetweenFramesShowsDownForOneFrame) {
    makeInput();
    input->onMouseButtonDown(0);
    input->onMouseButtonUp(0);
    frame();
    EXPECT_EQ(input->mouseButtons[0], 1);
    EXPECT_EQ(input->prevMouseButtons[0], 0);
    frame();
    EXPECT_EQ(input->mouseButtons[0], 0);
    EXPECT_EQ(input->prevMouseButtons[0], 1);

    // Held across a frame, the button is down until the frame after its release.
    input->onMouseButtonDown(1);
    frame();
    frame();
    EXPECT_EQ(input->mouseButtons[1], 1);
    input->onMouseButtonUp(1);
    frame();
    EXPECT_EQ(input->mouseButtons[1], 0);
    input->onMouseButtonDown(7);  // not a button: ignored
    input->onMouseButtonUp(-1);
}

TEST_F(QelInputTest, KeyRepeatFollowsItsTimeline) {
    TestFolder folder("input");
    MemoryIniFile config(folder.wfile("game.cfg"));
    config.setDouble(0.125, u"QelInput", u"repeatRate");  // steps of 1/16 s keep the sums exact
    env.pConfig = &config;
    makeInput();

    const int A = 0x1E, B = 0x30;
    std::vector<int> answers;
    key(SDL_SCANCODE_A, true);
    for (int f = 0; f < 9; ++f) {
        frame();
        answers.push_back(input->pollKeyPress());
    }
    // New at once, first repeat after 0.25 s, then every 0.125 s.
    EXPECT_EQ(answers, (std::vector<int>{A, 0, 0, 0, A, 0, A, 0, A}));

    answers.clear();
    key(SDL_SCANCODE_B, true);  // a second key takes over at once and repeats
    for (int f = 0; f < 5; ++f) {
        frame();
        answers.push_back(input->pollKeyPress());
    }
    EXPECT_EQ(answers, (std::vector<int>{B, 0, 0, 0, B}));

    key(SDL_SCANCODE_B, false);
    frame();
    EXPECT_EQ(input->pollKeyPress(), 0);  // A is still down but B was the last key
    key(SDL_SCANCODE_A, false);
}

TEST_F(QelInputTest, ModifiersAreACodeOfTheHeldKeys) {
    makeInput();
    const struct {
        std::vector<SDL_Scancode> held;
        int expected;
    } cases[] = {
        {{}, MODIFIERS_NONE},
        {{SDL_SCANCODE_LSHIFT}, MODIFIERS_SHIFT},
        {{SDL_SCANCODE_RCTRL}, MODIFIERS_CTRL},
        {{SDL_SCANCODE_LALT}, MODIFIERS_ALT},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_RALT}, MODIFIERS_CTRL_ALT},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_RSHIFT}, MODIFIERS_CTRL_SHIFT},
        {{SDL_SCANCODE_RALT, SDL_SCANCODE_LSHIFT}, MODIFIERS_ALT_SHIFT},
        {{SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_RSHIFT}, MODIFIERS_CTRL_ALT_SHIFT},
    };
    for (const auto& c : cases) {
        platform::KeyboardDevice::clearKeys();
        for (SDL_Scancode s : c.held) key(s, true);
        frame();
        EXPECT_EQ(input->modifiers, c.expected) << c.held.size();
    }
}

TEST_F(QelInputTest, WithoutFocusKeysKeepTheirStatesUntilTheKeyboardIsBack) {
    makeInput();
    key(SDL_SCANCODE_SPACE, true);
    frame();
    EXPECT_TRUE(input->wasKeyPressed(platform::DIK_SPACE));

    platform::setInputFocusOverride(0);
    key(SDL_SCANCODE_SPACE, false);
    key(SDL_SCANCODE_LSHIFT, true);
    frame();
    EXPECT_TRUE(input->isKeyDown(platform::DIK_SPACE));
    EXPECT_FALSE(input->wasKeyPressed(platform::DIK_SPACE));
    EXPECT_EQ(input->modifiers, MODIFIERS_NONE);

    platform::setInputFocusOverride(1);
    frame();  // the failed read acquires the keyboard again
    EXPECT_TRUE(input->isKeyDown(platform::DIK_SPACE));
    frame();
    EXPECT_FALSE(input->isKeyDown(platform::DIK_SPACE));
    EXPECT_EQ(input->modifiers, MODIFIERS_SHIFT);
}

TEST_F(QelInputTest, WithoutKeyboardTrackingKeyboardStatesNeverChange) {
    TestFolder folder("input");
    MemoryIniFile config(folder.wfile("game.cfg"));
    config.setBool(false, u"QelInput", u"bTrackKeyboard");
    env.pConfig = &config;
    makeInput();
    EXPECT_EQ(input->keyboardDevice, nullptr);
    key(SDL_SCANCODE_LSHIFT, true);
    frame();
    EXPECT_FALSE(input->isKeyDown(platform::DIK_LSHIFT));
    EXPECT_EQ(input->modifiers, MODIFIERS_NONE);
}

TEST_F(QelInputTest, JoystickAnalogueHasADeadZone) {
    makeInput();
    input->numJoysticks = 1;  // states set by hand; no device behind them
    const struct {
        int32_t axis;
        float expected;
    } cases[] = {{0, 0.0f}, {200, 0.0f}, {-200, 0.0f}, {600, 0.5f}, {-600, -0.5f}, {1000, 1.0f}, {1400, 1.0f}};
    for (const auto& c : cases) {
        input->joyState[0].lX = c.axis;
        input->joyState[0].lY = -c.axis;  // up is positive
        const Vector3 v = input->getJoystickAnalogue(0);
        EXPECT_NEAR(v.x, c.expected, 1e-6) << c.axis;
        EXPECT_NEAR(v.y, c.expected, 1e-6) << c.axis;
    }
    EXPECT_EQ(input->getJoystickAnalogue(1), Vector3());
    input->joystickDeadZone = -0.5;  // a damaged setting acts as no dead zone
    input->joyState[0].lX = 0;
    EXPECT_EQ(input->getJoystickAnalogue(0).x, 0.0f);
    input->joyState[0].lX = 500;
    EXPECT_FLOAT_EQ(input->getJoystickAnalogue(0).x, 0.5f);
    input->joystickDeadZone = 1.0;
    input->joyState[0].lX = 1000;
    EXPECT_EQ(input->getJoystickAnalogue(0).x, 0.0f);
}

TEST_F(QelInputTest, JoystickPadReadsHatsAsDirections) {
    makeInput();
    input->numJoysticks = 1;
    const struct {
        uint32_t pov0, pov1;
        Vector3 expected;
    } cases[] = {
        {platform::POV_CENTERED, platform::POV_CENTERED, {0, 0, 0}},
        {0, platform::POV_CENTERED, {0, 1, 0}},
        {4500, platform::POV_CENTERED, {1, 1, 0}},
        {9000, platform::POV_CENTERED, {1, 0, 0}},
        {18000, platform::POV_CENTERED, {0, -1, 0}},
        {22500, platform::POV_CENTERED, {-1, -1, 0}},
        {31500, platform::POV_CENTERED, {-1, 1, 0}},
        {0, 4500, {1, 1, 0}},  // two hats pushing up still give 1
        {9000, 27000, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (auto& p : input->joyState[0].rgdwPOV) p = platform::POV_CENTERED;
        input->joyState[0].rgdwPOV[0] = c.pov0;
        input->joyState[0].rgdwPOV[1] = c.pov1;
        EXPECT_EQ(input->getJoystickPad(0), c.expected) << c.pov0 << " " << c.pov1;
    }
    EXPECT_EQ(input->getJoystickPad(4), Vector3());
}

TEST_F(QelInputTest, PointerFollowsTheMouseInsideTheViewportAndKeepsToTheEdgeInABand) {
    env.viewportLeft = 100;  // letterboxed: bands of 100 pixels left and right
    env.viewportRight = 700;
    makeInput();
    const struct {
        int x, y;
        float px, py;
    } cases[] = {
        {400, 240, 400, 240}, {100, 480, 0, 0}, {700, 0, 800, 480}, {250, 120, 200, 360},
        {50, 120, 0, 360},  // in the band the pointer stays on the edge
        {50, 240, 0, 240},  // and moving along the band changes only y
        {750, -40, 800, 480},
    };
    for (const auto& c : cases) {
        input->onWindowMouseMove(c.x, c.y);
        frame();
        EXPECT_EQ(input->inputMode, INPUTMODE_MOUSE);
        EXPECT_FLOAT_EQ(input->pointer.x, c.px) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(input->pointer.y, c.py) << c.x << "," << c.y;
    }
}

// The viewport in a window of another size than the back buffer: the back buffer is shown scaled
// into the window with its proportions kept and centred (an odd pixel of a margin to the right and
// to the top), and the viewport inside it goes with it.
TEST(EngineInputEnvironmentTest, ViewportFollowsTheWindowsClientSize) {
    const struct {
        QelGraphics::ViewportRect viewport;  // left, top, bottom, right
        int backWidth, backHeight, clientWidth, clientHeight;
        float left, top, right, bottom;
    } cases[] = {
        {{0, 0, 480, 800}, 800, 480, 800, 480, 0, 0, 800, 480},             // the size it asked for
        {{0, 0, 480, 800}, 800, 480, 1100, 660, 0, 0, 1100, 660},           // larger, same shape
        {{0, 0, 480, 800}, 800, 480, 1000, 480, 100, 0, 900, 480},          // wider: bars at the sides
        {{0, 0, 480, 800}, 800, 480, 800, 601, 0, 61, 800, 541},            // taller, an odd margin
        {{0, 128, 896, 1280}, 1280, 1024, 640, 512, 0, 64, 640, 448},       // a letterboxed viewport, halved
        {{100, 0, 480, 700}, 800, 480, 0, 0, 100, 0, 700, 480},             // no window: as it is
    };
    for (const auto& c : cases) {
        float left = 0, top = 0, right = 0, bottom = 0;
        EngineInputEnvironment::viewportInClient(c.viewport, c.backWidth, c.backHeight, c.clientWidth, c.clientHeight, left,
                                                 top, right, bottom);
        EXPECT_FLOAT_EQ(left, c.left) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_FLOAT_EQ(top, c.top) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_FLOAT_EQ(right, c.right) << c.clientWidth << "x" << c.clientHeight;
        EXPECT_FLOAT_EQ(bottom, c.bottom) << c.clientWidth << "x" << c.clientHeight;
    }
}

TEST_F(QelInputTest, WheelAddsToThePointerDepth) {
    makeInput();
    input->onWindowMouseMove(10, 10);
    frame();
    input->onMouseWheel(120);
    input->onMouseWheel(120);
    frame();
    EXPECT_FLOAT_EQ(input->pointer.z, 240);
    EXPECT_FLOAT_EQ(input->pointerDelta.z, 240);
    EXPECT_FLOAT_EQ(input->pointerDelta.x, 0);
    input->onMouseWheel(-120);
    frame();
    EXPECT_FLOAT_EQ(input->pointer.z, 120);
}

TEST_F(QelInputTest, CentredPointerStartsTouchModeAndStaysWithoutContact) {
    makeInput();
    input->centerPointer();
    EXPECT_EQ(input->inputMode, INPUTMODE_TOUCH);
    EXPECT_EQ(input->pointer, Vector3(400, 240, 0));
    frame();
    frame();
    EXPECT_EQ(input->pointer, Vector3(400, 240, 0));
    EXPECT_EQ(input->pointerDelta, Vector3());

    input->onWindowTouchDown(3, 200, 100);
    frame();
    EXPECT_EQ(input->pointer, Vector3(200, 380, 0));
    EXPECT_EQ(input->pointerDelta, Vector3(-200, 140, 0));
}

namespace {
struct ModeListener : QelBase {
    void onInputModeChange() override { ++calls; }
    int calls = 0;
};
}  // namespace

TEST_F(QelInputTest, InputModeChangeNotifiesEveryObjectOnceAndHidesTheCursor) {
    makeInput();
    ModeListener a, b;
    platform::setCursorVisible(true);
    input->setInputMode(INPUTMODE_MOUSE);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_FALSE(platform::isCursorVisible());
    input->setInputMode(INPUTMODE_MOUSE);
    EXPECT_EQ(a.calls, 1);

    env.bDebugLocked = false;  // debugging keeps the system cursor
    platform::setCursorVisible(true);
    input->setInputMode(INPUTMODE_TOUCH);
    EXPECT_EQ(a.calls, 2);
    EXPECT_TRUE(platform::isCursorVisible());
}

TEST_F(QelInputTest, PausingDropsTouchesAndButtons) {
    makeInput();
    input->onWindowMouseDown(10, 10, 0);
    input->onWindowTouchDown(4, 20, 20);
    frame();
    ASSERT_NE(input->getTouch(1), nullptr);
    input->onQELmodeChange(3, 1);  // only OK to PAUSED acts
    EXPECT_NE(input->getTouch(0), nullptr);
    input->onQELmodeChange(3, 2);
    EXPECT_EQ(input->getTouch(0), nullptr);
    EXPECT_EQ(input->mouseButtons[0], 0);
    EXPECT_EQ(input->prevMouseButtons[0], 0);
    EXPECT_EQ(input->mouseButtonMsg[0], 1);  // kept
}

TEST_F(QelInputTest, TypedCharacterIsKeptUntilCleared) {
    makeInput();
    for (char16_t c : {u'\b', u'\t', u'\r', char16_t(27), u'x'}) {
        input->onWindowChar(c);
        EXPECT_EQ(input->typedChar, c);
    }
}

namespace {
struct CursorRecorder : InputEnvironment {
    void setCursorPos(int x, int y) override { positions.push_back({x, y}); }
    std::vector<std::pair<int, int>> positions;
};
}  // namespace

TEST_F(QelInputTest, PointerPlacedInMouseModeMovesTheCursorIntoTheViewport) {
    CursorRecorder recorder;
    recorder.viewportLeft = 100;
    recorder.viewportRight = 700;
    QelInput mouse(&recorder);
    mouse.setInputMode(INPUTMODE_TOUCH);
    recorder.positions.clear();
    mouse.setPointerPosition(400, 240, 0);  // touch mode: the cursor stays
    EXPECT_TRUE(recorder.positions.empty());
    mouse.setInputMode(INPUTMODE_MOUSE);  // re-applies the pointer
    mouse.setPointerPosition(0, 0, 0);
    mouse.setPointerPosition(800, 480, 5);
    EXPECT_EQ(recorder.positions, (std::vector<std::pair<int, int>>{{400, 240}, {100, 480}, {700, 0}}));
    EXPECT_EQ(mouse.pointerDelta, Vector3());
}

TEST_F(QelInputTest, F11SpeedsUpTheRepeatClockOnlyWhileDebugging) {
    env.bDebugLocked = false;
    makeInput();
    key(SDL_SCANCODE_F11, true);
    frame();
    key(SDL_SCANCODE_A, true);
    frame();
    EXPECT_EQ(input->pollKeyPress(), 0x1E);
    frame();  // 0.0625 s counts five times: the 0.25 s delay has passed
    EXPECT_EQ(input->pollKeyPress(), 0x1E);

    env.bDebugLocked = true;
    frame();
    EXPECT_EQ(input->pollKeyPress(), 0);
}

// The mouse that switches the input to mouse mode (moved or pressed after touch input or after the
// engine started in touch mode with its pointer parked) is where the player holds it: the pointer
// starts there and the system cursor is not moved. Moving the cursor to the parked pointer threw
// it across the screen, and the press that made the change landed at the parked place.
TEST_F(QelInputTest, MouseThatStartsMouseModeKeepsItsPlaceAndTheCursor) {
    const struct {
        const char* how;
        void (*act)(QelInput&, int x, int y);
    } changes[] = {
        {"moved", [](QelInput& in, int x, int y) { in.onWindowMouseMove(x, y); }},
        {"pressed", [](QelInput& in, int x, int y) { in.onWindowMouseDown(x, y, 0); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.how);
        CursorRecorder recorder;
        recorder.viewportTop = 60;  // letterboxed: bands of 60 pixels above and below
        recorder.viewportBottom = 420;
        QelInput mouse(&recorder);
        mouse.centerPointer();
        mouse.setPointerPosition(400, 480, 0);  // parked at the top centre, in touch mode
        recorder.positions.clear();

        change.act(mouse, 200, 330);
        EXPECT_EQ(mouse.inputMode, INPUTMODE_MOUSE);
        EXPECT_TRUE(recorder.positions.empty()) << "the cursor was moved to " << recorder.positions[0].first << ","
                                                << recorder.positions[0].second;
        EXPECT_EQ(mouse.pointer, Vector3(200, 120, 0));
        for (int frame = 1; frame <= 2; ++frame) {
            recorder.frameCount = frame;
            mouse.poll();
            EXPECT_EQ(mouse.pointer, Vector3(200, 120, 0)) << "frame " << frame;
        }
        EXPECT_TRUE(recorder.positions.empty());
    }
}

namespace {
// The window system's answer to where the mouse is, beside the cursor moves.
struct RestingMouse : CursorRecorder {
    bool getMouseInWindow(int& x, int& y) override {
        if (!bOver) return false;
        x = mouseX;
        y = mouseY;
        return true;
    }
    bool bOver = false;
    int mouseX = 0, mouseY = 0;
};
}  // namespace

// A screen comes up with the mouse resting over the window and no message of it (the engine just
// built in touch mode with its pointer parked, or the window placed anew under the mouse after a
// message from before): the pointer goes where the system says the mouse is, in mouse mode, and
// the system cursor is not moved. With the mouse elsewhere nothing changes.
TEST_F(QelInputTest, TheSystemsMouseOverTheWindowPlacesThePointerWithoutMovingTheCursor) {
    const struct {
        const char* how;
        bool bMouseMode;  // a mouse message came before, at 700,400
        bool bOver;
        int mode;  // afterwards
    } cases[] = {
        {"touch mode, mouse over the window", false, true, INPUTMODE_MOUSE},
        {"mouse mode, window placed anew under the mouse", true, true, INPUTMODE_MOUSE},
        {"touch mode, mouse elsewhere", false, false, INPUTMODE_TOUCH},
        {"mouse mode, mouse elsewhere", true, false, INPUTMODE_MOUSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        RestingMouse system;
        system.viewportTop = 60;  // letterboxed: bands of 60 pixels above and below
        system.viewportBottom = 420;
        QelInput mouse(&system);
        mouse.centerPointer();
        mouse.setPointerPosition(400, 480, 0);  // parked at the top centre, in touch mode
        if (c.bMouseMode) {
            mouse.onWindowMouseMove(700, 400);
            mouse.poll();
        }
        system.positions.clear();
        system.bOver = c.bOver;
        system.mouseX = 200;
        system.mouseY = 330;
        // Over the window: the mouse's place in the layout; elsewhere: where the pointer was.
        const Vector3 expected = c.bOver ? Vector3(200, 120, 0) : mouse.pointer;

        EXPECT_EQ(mouse.takeSystemMouse(), c.bOver);
        EXPECT_EQ(mouse.inputMode, c.mode);
        EXPECT_EQ(mouse.pointer, expected);
        for (int frame = 1; frame <= 2; ++frame) {
            system.frameCount = frame;
            mouse.poll();
            EXPECT_EQ(mouse.pointer, expected) << "frame " << frame;
            EXPECT_EQ(mouse.pointerDelta, Vector3()) << "frame " << frame;
        }
        EXPECT_TRUE(system.positions.empty()) << "the cursor was moved to " << system.positions[0].first << ","
                                              << system.positions[0].second;
    }
}
