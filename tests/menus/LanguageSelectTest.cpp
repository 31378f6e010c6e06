#include <gtest/gtest.h>

#include <cstdio>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "ui/ContextMenu.h"
#include "runtime/QelRuntime.h"
#include "ui/MenuEntry.h"
#include "ui/TestPictures.h"
#include "support/GraphicsFixture.h"
#include "media/QelInput.h"
#include "media/TouchPoint.h"
#include "menus/ContextLanguageSelect.h"
#include "menus/LanguageFlag.h"
#include "MenuApplication.h"
#include "engine/Qel.h"
#include "media/EngineInputEnvironment.h"
#include "platform/Cursor.h"
#include "platform/InputFocus.h"
#include "platform/KeyCodeTable.h"
#include "platform/KeyboardDevice.h"
#include "platform/TestClock.h"
#include "platform/Window.h"
#include "runtime/Shell.h"
#include "ui/ContextManager.h"
#include "ui/PointerSprite.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolder.h"

#include <SDL.h>

namespace {

// Flag pictures are quads, which need a (recording) graphics device.
struct LanguageSelectTest : GraphicsFixtureOn<QelRuntime> {
    void SetUp() override {
        GraphicsFixtureOn<QelRuntime>::SetUp();
        pictures = std::make_unique<TestPictures>();
        pictures->addFlags();
    }
    void TearDown() override {
        pictures.reset();
        GraphicsFixtureOn<QelRuntime>::TearDown();
    }
    std::vector<LanguageFlag*> flags(ContextLanguageSelect& screen) {
        std::vector<LanguageFlag*> out;
        for (BasicLink* c = screen.firstChild; c; c = c->next) out.push_back(static_cast<LanguageFlag*>(c));
        return out;
    }
    std::unique_ptr<TestPictures> pictures;
};

}  // namespace

TEST(LanguageSelectLayoutTest, GridFollowsTheFlagCount) {
    struct Case {
        int n;
        std::vector<std::pair<float, float>> positions;
    };
    const Case cases[] = {
        {1, {{0, 0}}},
        {2, {{0, 50}, {0, -50}}},
        {3, {{0, 100}, {0, 0}, {0, -100}}},
        {4, {{-50, 50}, {50, 50}, {-50, -50}, {50, -50}}},
        {5, {{-50, 100}, {50, 100}, {-50, 0}, {50, 0}, {-50, -100}}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.n; ++i) {
            Vector3 p = ContextLanguageSelect::flagPosition(i, c.n);
            EXPECT_FLOAT_EQ(p.x, c.positions[i].first) << c.n << " " << i;
            EXPECT_FLOAT_EQ(p.y, c.positions[i].second) << c.n << " " << i;
        }
    }
}

TEST(LanguageSelectCodesTest, FlagTableOrder) {
    EXPECT_EQ(ContextLanguageSelect::isoCode2skinIndex(u"en"), 0);
    EXPECT_EQ(ContextLanguageSelect::isoCode2skinIndex(u"es"), 4);
    EXPECT_EQ(ContextLanguageSelect::isoCode2skinIndex(u"pt"), 10);
    EXPECT_EQ(ContextLanguageSelect::isoCode2skinIndex(u"nl"), 14);
}

TEST(LanguageSelectCodesTest, UnknownCodeIsFatal) {
    EXPECT_EXIT(ContextLanguageSelect::isoCode2skinIndex(u"EN"), testing::ExitedWithCode(255), "");
}

TEST_F(LanguageSelectTest, FiveLanguagesGiveFiveNavigableFlags) {
    ContextLanguageSelect screen;
    auto all = flags(screen);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_FLOAT_EQ(all[4]->position.x, -50.0f);
    EXPECT_FLOAT_EQ(all[4]->position.y, -100.0f);
    EXPECT_EQ(screen.navigation.countChildren(), 5);
    EXPECT_FALSE(screen.bEscapeCloses);
    EXPECT_TRUE(screen.bHideFrameRate);
    EXPECT_EQ(screen.clearColor, 0xFF001030u);
    // The pointer waits in a corner, away from the flags: world (320, -192).
    Vector3 world = ContextMenu::pointerToWorld(&screen, qel->pQelInput->pointer);
    EXPECT_FLOAT_EQ(world.x, 320.0f);
    EXPECT_FLOAT_EQ(world.y, -192.0f);
}

TEST_F(LanguageSelectTest, ParkedPointerStaysInTheCornerUntilTheMouseMoves) {
    QelInput* input = qel->pQelInput;
    // The mouse rests in the middle of the window, over the flags.
    input->onWindowMouseMove(400, 240);
    input->poll();
    ContextLanguageSelect screen;
    // Frames pass without the mouse moving: the pointer is read from the mouse every frame and
    // stays parked.
    for (int frame = 0; frame < 3; ++frame) {
        input->poll();
        const Vector3 world = ContextMenu::pointerToWorld(&screen, input->pointer);
        EXPECT_NEAR(world.x, 320.0f, 1.0f) << "frame " << frame;
        EXPECT_NEAR(world.y, -192.0f, 1.0f) << "frame " << frame;
    }
    // The player moves the mouse: the pointer follows it again.
    input->onWindowMouseMove(400, 240);
    input->poll();
    const Vector3 world = ContextMenu::pointerToWorld(&screen, input->pointer);
    EXPECT_NEAR(world.x, 0.0f, 1.0f);
    EXPECT_NEAR(world.y, 0.0f, 1.0f);
}

TEST_F(LanguageSelectTest, MaskedLanguagesLeaveNoGapAndKeepTheirIndex) {
    qel->languageMask = u"10101";
    ContextLanguageSelect screen;
    auto all = flags(screen);
    ASSERT_EQ(all.size(), 3u);
    const int expected[] = {0, 2, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i]->languageIndex, expected[i]);
        EXPECT_FLOAT_EQ(all[i]->position.x, 0.0f);
    }
    EXPECT_FLOAT_EQ(all[1]->position.y, 0.0f);
}

TEST_F(LanguageSelectTest, NavigationPointMapsBackToTheFlag) {
    ContextLanguageSelect screen;
    LanguageFlag* english = flags(screen)[0];
    Vector3 p = english->getNavigationPoint(0);
    Vector3 world = ContextMenu::pointerToWorld(&screen, p);
    EXPECT_FLOAT_EQ(world.x, -50.0f);
    EXPECT_FLOAT_EQ(world.y, 100.0f);
    const Vector3 none = english->getNavigationPoint(1);
    EXPECT_EQ(none.x, -1.0f);
    EXPECT_EQ(none.y, -1.0f);
    EXPECT_EQ(none.z, -1.0f);
    english->bNavigable = false;
    EXPECT_EQ(english->getNavigationPoint(0).x, -1.0f);
}

TEST_F(LanguageSelectTest, AutodetectMatchesAvailableLanguagesOnly) {
    struct Case {
        const char* lang;
        const char16_t* mask;
        int expected;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", u"", 1},
        {"fr_FR.UTF-8", u"10111", 0},
        {"fr_FR.UTF-8", u"00111", 0},
        {"pt_BR.UTF-8", u"", 0},
        {"es_ES.UTF-8", u"", 4},
    };
    ScopedEnvironment environment;
    environment.unset("LC_ALL");
    environment.unset("LC_MESSAGES");
    for (const Case& c : cases) {
        environment.set("LANG", c.lang);
        qel->languageMask = c.mask;
        EXPECT_EQ(ContextLanguageSelect::autodetectLanguage(), c.expected) << c.lang;
    }
}

TEST_F(LanguageSelectTest, PressOnAFlagChoosesItsLanguage) {
    ContextLanguageSelect screen;
    qel->pCurrentContext = &screen;
    qel->defaultLanguage = -1;
    auto* touch = new TouchPoint(qel->pQelInput);
    touch->bPressed = true;
    qel->pQelInput->touchList.addChild(touch);
    // Away from every flag: nothing happens.
    screen.pointerWorldPos[0] = 200;
    screen.pointerWorldPos[1] = 200;
    for (LanguageFlag* flag : flags(screen)) flag->update(0, 0.016);
    EXPECT_EQ(qel->defaultLanguage, -1);
    EXPECT_FALSE(screen.bDone);
    // On the Italian flag at (50, 0).
    screen.pointerWorldPos[0] = 55;
    screen.pointerWorldPos[1] = -5;
    for (LanguageFlag* flag : flags(screen)) flag->update(0, 0.016);
    EXPECT_EQ(qel->defaultLanguage, 3);
    EXPECT_TRUE(screen.bDone);
    qel->pCurrentContext = nullptr;
}

namespace {

// The window's answer when the pointer is put somewhere: the system cursor goes there, and the
// mouse is read from there.
struct CursorFollowingEnvironment : EngineInputEnvironment {
    void setCursorPos(int x, int y) override {
        ++cursorMoves;
        qel->pQelInput->onMouseMove(x, y);
    }
    int cursorMoves = 0;
};

// The game as the shell sees it, with the language screen as the first screen of every engine it
// builds: after a change of language the shell deletes engine and game and builds both again.
struct LanguageRestartTest : testing::Test {
    static inline MenuApplication* application = nullptr;
    static inline TestPictures* pictures = nullptr;
    static inline CursorFollowingEnvironment environment;

    void SetUp() override {
        platform::Clock::setCurrent(&clock);
        writeFileBytes(wideToUtf8(Qel::getConfigFilePath()), "[QelGraphics]\nbFullScreen=No\nvideoModeWidth=800\n");
        platform::setForegroundOverride(1);
        platform::setInputFocusOverride(1);
        platform::KeyboardDevice::clearKeys();
        shellApplication.create = [] {
            application = new MenuApplication();
            application->pContextManager = new ContextManager();
            pictures = new TestPictures();
            pictures->addFlags();
            application->pContextManager->pushContext(new ContextLanguageSelect());
            qel->pQelInput->env = &environment;
            if (qel->pQelInput->keyboardDevice) qel->pQelInput->keyboardDevice->acquire();
        };
        shellApplication.destroy = [] {
            delete application;
            application = nullptr;
            delete pictures;
            pictures = nullptr;
        };
        shellApplication.exists = [] { return application != nullptr; };
        shellApplication.rootContext = []() -> Context* { return application ? application->pContextManager : nullptr; };
        shellApplication.quitRequested = [] { return false; };
    }
    void TearDown() override {
        deleteQEL();
        platform::setMouseInWindowOverride(-1);
        shellApplication = ShellApplication{};
        bRestartQEL = false;
        // The tests after this one in the process start with the pointer's navigation and without
        // the settings (the language chosen) written here.
        ContextMenu::menuNavigationMode = ContextMenu::NAV_POINTER;
        ContextMenu::menuNavigationModeFrame = -1;
        std::remove(wideToUtf8(Qel::getConfigFilePath()).c_str());
        platform::KeyboardDevice::clearKeys();
        platform::setInputFocusOverride(-1);
        platform::setForegroundOverride(-1);
        platform::Clock::setCurrent(nullptr);
    }
    static void setKey(int code, bool down) {
        for (const platform::KeyCodeRow& row : platform::keyCodeTable) {
            if (row.dik != code || row.scancode == 0) continue;
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.scancode = static_cast<SDL_Scancode>(row.scancode);
            platform::KeyboardDevice::handleEvent(event);
        }
    }
    // The key goes down for a frame, then up for a frame.
    static void press(int code) {
        setKey(code, true);
        idleTick();
        setKey(code, false);
        idleTick();
    }
    // Where the pointer is on the front screen, in its world units.
    static Vector3 pointerOnScreen() {
        Context* screen = application->pContextManager->getTopContext();
        return ContextMenu::pointerToWorld(screen, qel->pQelInput->pointer);
    }

    platform::TestClock clock;
};

}  // namespace

// The player reaches the language screen by the keyboard, long after the engine started, and picks
// a language: on the language screen of the rebuilt engine the arrows move between the flags as
// soon as the two quiet frames after a change of navigation mode have passed.
TEST_F(LanguageRestartTest, ArrowsMoveBetweenTheFlagsRightAfterARestart) {
    constexpr int DOWN = 208;
    idleTick();
    ASSERT_NE(application, nullptr);
    qel->frameCount = 5000;  // a long first run
    press(DOWN);
    ASSERT_EQ(ContextMenu::menuNavigationMode, ContextMenu::NAV_KEYBOARD);

    bRestartQEL = true;
    idleTick();
    ASSERT_EQ(qel, nullptr);
    idleTick();
    ASSERT_NE(qel, nullptr);
    ASSERT_EQ(qel->frameCount, 1);
    // Keyboard navigation holds across the restart: the pointer waits on the flag nearest the top.
    const Vector3 start = pointerOnScreen();
    EXPECT_NEAR(start.x, -50.0f, 1.0f);
    EXPECT_NEAR(start.y, 100.0f, 1.0f);
    idleTick();
    press(DOWN);
    EXPECT_LE(qel->frameCount, 4);
    const Vector3 moved = pointerOnScreen();
    EXPECT_NEAR(moved.x, -50.0f, 1.0f);
    EXPECT_NEAR(moved.y, 0.0f, 1.0f) << "the arrow moved the pointer one flag down";
}

// The player changes the language with the mouse: on the language screen of the rebuilt engine
// (which starts in touch mode, its pointer parked) the mouse moved onto a flag, or pressed where it
// rests over one, chooses that flag with its first press, and the system cursor stays where the
// player holds it. The mouse's first message used to move the cursor to the parked pointer at the
// top centre, where the press then landed, away from every flag.
TEST_F(LanguageRestartTest, OnePressOnAFlagAfterARestartChoosesItAndTheCursorStays) {
    const struct {
        const char* how;
        bool bMoveFirst;
    } cases[] = {{"moved onto the German flag, then pressed", true}, {"pressed where it rests, on the German flag", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ContextMenu::menuNavigationMode = ContextMenu::NAV_POINTER;  // no key has been used
        idleTick();
        ASSERT_NE(application, nullptr);
        bRestartQEL = true;
        idleTick();
        ASSERT_EQ(qel, nullptr);
        idleTick();
        ASSERT_NE(qel, nullptr);
        idleTick();
        QelInput* input = qel->pQelInput;
        ASSERT_EQ(input->inputMode, INPUTMODE_TOUCH);
        qel->defaultLanguage = -1;
        Context* screen = application->pContextManager->getTopContext();
        const Vector3 flag = input->layoutToWindow(ContextMenu::worldToPointer(screen, Vector3(-50.0f, 0.0f, 0.0f)));
        const int x = int(flag.x), y = int(flag.y);
        environment.cursorMoves = 0;
        if (c.bMoveFirst) {
            input->onWindowMouseMove(x, y);
            idleTick();
        }
        input->onWindowMouseDown(x, y, 0);
        idleTick();
        input->onWindowMouseUp(x, y, 0);
        idleTick();
        EXPECT_EQ(qel->defaultLanguage, 2) << "the press did not choose the German flag";
        EXPECT_EQ(environment.cursorMoves, 0) << "the system cursor was moved";
        EXPECT_EQ(input->mouseX, x);
        EXPECT_EQ(input->mouseY, y);
    }
}

// The player changes the language with the mouse and leaves it resting over the window, here over
// the German flag of the language screen to come, while the engine is rebuilt: no message of the
// mouse arrives. The pointer is drawn where the mouse rests from the screen's first frame on (the
// engine used to start in touch mode, its pointer hidden until the mouse moved), the system cursor
// stays where it is, and a click there chooses the flag under it. The pointer is not parked in the
// screen's corner then: it would be drawn there while a click landed under the resting mouse.
TEST_F(LanguageRestartTest, ThePointerIsDrawnWhereTheMouseRestsAfterARestartAndAClickThereActs) {
    ContextMenu::menuNavigationMode = ContextMenu::NAV_POINTER;
    idleTick();
    ASSERT_NE(application, nullptr);
    // Where the German flag lies in the window (the rebuilt engine places the window alike).
    Context* first = application->pContextManager->getTopContext();
    const Vector3 flag = qel->pQelInput->layoutToWindow(ContextMenu::worldToPointer(first, Vector3(-50.0f, 0.0f, 0.0f)));
    const int x = int(flag.x), y = int(flag.y);
    platform::setMouseInWindowOverride(1, x, y);

    bRestartQEL = true;
    idleTick();
    ASSERT_EQ(qel, nullptr);
    idleTick();
    ASSERT_NE(qel, nullptr);
    environment.cursorMoves = 0;
    qel->defaultLanguage = -1;
    QelInput* input = qel->pQelInput;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " of the new engine");
        idleTick();
        EXPECT_EQ(input->inputMode, INPUTMODE_MOUSE);
        const Vector3 world = pointerOnScreen();
        EXPECT_NEAR(world.x, -50.0f, 1.0f);
        EXPECT_NEAR(world.y, 0.0f, 1.0f);
        const PointerSprite* sprite = application->pContextManager->pPointerSprite;
        ASSERT_NE(sprite, nullptr);
        EXPECT_FALSE(sprite->bHidden) << "no pointer is drawn";
        EXPECT_NEAR(sprite->position.x, -50.0f, 1.0f);
        EXPECT_NEAR(sprite->position.y, 0.0f, 1.0f);
    }
    input->onWindowMouseDown(x, y, 0);
    idleTick();
    input->onWindowMouseUp(x, y, 0);
    idleTick();
    EXPECT_EQ(qel->defaultLanguage, 2) << "the click did not choose the German flag";
    EXPECT_EQ(environment.cursorMoves, 0) << "the system cursor was moved";
}
