// The player greeting on the main menu, the list of players and the name entry, on the real
// screen stack with the application's profiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ScreenFixture.h"
#include "TestLanguage.h"
#include "ui/AppText.h"
#include "menus/ContextMain.h"
#include "ui/ContextMessageBox.h"
#include "ui/MenuEntry.h"
#include "ui/MenuItemButton.h"
#include "ui/MenuItemClose.h"
#include "ui/NameSlot.h"
#include "ui/TextLabel.h"
#include "media/Context.h"
#include "menus/ContextPlayerName.h"
#include "menus/ContextPlayers.h"
#include "menus/OutlinedText.h"
#include "menus/PlayerGreeting.h"
#include "menus/ValueButton.h"

namespace {

// Tests the player greeting on the main menu, the players list and the name entry screen, either
// by pushing real screens on the fixture's stack or by calling their static rules directly. The
// fixture's helpers reach the application's profile manager, find the greeting among a menu's
// child links, count log lines, type single UTF-16 units through the engine's input, and collect
// the touch-keyboard keys of a name screen. Screen tests set input first and then tick, and most
// assertions are made only after the tick that delivers the input. Profiles, log text and input
// state are shared through the fixture, so tests compare counts before and after instead of
// relying on absolute values.
struct PlayerScreensTest : ScreenTest {
    ProfileManager& profiles() { return application->profileManager; }
    // Names are added in the given order, so the list index of each profile matches its place in
    // the braces.
    void addProfiles(std::initializer_list<const char16_t*> names) {
        for (const char16_t* n : names) profiles().addProfile(n);
    }
    PlayerGreeting* greeting(ContextMain* menu) {
        // Walks the menu's child links. Each link is cast to QelBase before the dynamic_cast, and
        // the first PlayerGreeting is returned, or null if the menu has none.
        for (BasicLink* c = menu->firstChild; c; c = c->next)
            if (auto* g = dynamic_cast<PlayerGreeting*>(static_cast<QelBase*>(c))) return g;
        return nullptr;
    }
    static int occurrences(const std::string& text, const std::string& line) {
        int n = 0;
        // The search resumes one character after each hit, so overlapping matches count: "aa"
        // occurs twice in "aaa". A line that is never found gives 0.
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }
    // Types one character through the engine's input in the next tick.
    void typeChar(char16_t c) {
        input()->typedChar = c;
        tick();
        // Clearing the character after the tick keeps the next tick from typing it a second time.
        input()->typedChar = 0;
    }
    void typeText(WStringView text) {
        // Each UTF-16 unit gets its own tick, so a surrogate pair arrives as two separate
        // characters.
        for (char16_t c : text) typeChar(c);
    }
    std::vector<ValueButton*> keyboardKeys(ContextPlayerName* screen) {
        std::vector<ValueButton*> out;
        for (BasicLink* l = screen->navigation.firstChild; l; l = l->next)
            if (auto* k = dynamic_cast<ValueButton*>(static_cast<MenuEntry*>(l)->getItem())) out.push_back(k);
        return out;
    }
};

}  // namespace

// --- The greeting ---

TEST(PlayerGreetingRuleTest, HoverBoxSpansTheGreetingLine) {
    struct Case {
        float x, y;
        bool over;
    };
    // The label stands at y = 35: the box is -100 <= x < 100, -1 < y <= 35.
    const Case cases[] = {{0, 35, true},     {0, 35.5f, false}, {0, -0.5f, true}, {0, -1, false},
                          {-100, 20, true},  {100, 20, false},  {99.5f, 0, true},  {-100.5f, 20, false}};
    // Each edge is probed from both sides: x = -100 is inside and -100.5 outside, 99.5 inside and
    // 100 outside. On the vertical axis -0.5 is inside and -1 outside, 35 inside and 35.5 outside.
    for (const Case& c : cases) EXPECT_EQ(PlayerGreeting::isOver(c.x, c.y, 35.0f), c.over) << c.x << ", " << c.y;
}

TEST_F(PlayerScreensTest, GreetingSaysHelloAndRedWhileHovered) {
    addProfiles({u"Ann"});
    auto* menu = new ContextMain();
    push(menu);
    PlayerGreeting* g = greeting(menu);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->helloLabel->text, u"Hello, Ann!");
    EXPECT_EQ(g->helloLabel->position.y, 35.0f);
    // Only bit 0x200 of the alignment is checked, so the other alignment bits may take any value.
    EXPECT_EQ(g->helloLabel->alignment & 0x200, 0x200);
    EXPECT_EQ(g->hintLabel->text, u"Click here to change players.");
    EXPECT_EQ(g->hintLabel->color, PlayerGreeting::HINT_COLOUR);
    EXPECT_EQ(g->helloLabel->color, PlayerGreeting::NORMAL_COLOUR);
    // The point (10, 20) lies inside the hover box (-100 <= x < 100, -1 < y <= 35), so a single
    // tick is enough to turn the hello label red.
    pointAt(menu, 10, 20);
    tick();
    EXPECT_EQ(g->helloLabel->color, 0xFFFF0000u);
    // A profile already exists, so the menu does not ask for a name.
    EXPECT_EQ(application->gameConfiguration.bPlayerNameRequested, 0);
}

// Relative luminance and contrast ratio of two opaque ARGB colours.
static double luminance(uint32_t argb) {
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        // Linearises an 8-bit channel. Values up to 0.03928 are divided by 12.92, and larger ones
        // go through the 2.4 power curve.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white gives 1.0 and black gives 0. The alpha byte is ignored, which
    // is why the colours must be opaque.
    return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) + 0.0722 * channel(argb & 0xFF);
}
static double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour always goes on top, so the result is at least 1 whatever the argument
    // order. White on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(PlayerScreensTest, GreetingReadsOnThePaleSnowBehindIt) {
    addProfiles({u"Ann"});
    auto* menu = new ContextMain();
    push(menu);
    const auto& texts = draw();
    const DrawnText* hello = find(texts, u"Hello, Ann!");
    const DrawnText* hint = find(texts, u"Click here to change players.");
    ASSERT_NE(hello, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hello->flags & 0x200, 0x200);
    // The snow of the menu picture around the greeting is close to white.
    const uint32_t snow = 0xFFE8EEF5;
    // The drawn hello colour, the drawn hint colour and the hover colour must each reach a ratio
    // of 3 against the snow. Failures are printed in hex.
    for (uint32_t colour : {hello->colour, hint->colour, PlayerGreeting::HOVER_COLOUR})
        EXPECT_GE(contrast(colour, snow), 3.0) << std::hex << colour;
}

// The greeting's drop shadow lies as close under it as the rims of the other texts in the system
// font: four units down, it stood apart from the thin letters as a second line. Menu captions keep
// their shadow four units down.
TEST_F(PlayerScreensTest, GreetingShadowLiesAsCloseAsTheOutlinedTextsRims) {
    addProfiles({u"Ann"});
    auto* menu = new ContextMain();
    push(menu);
    struct Shadow {
        WString text;
        Vector3 offset;
    };
    // Kept static so the hook lambda, which has an empty capture list, can still append to it.
    static std::vector<Shadow> shadows;
    // The static vector outlives each run of the test, so it is emptied first.
    shadows.clear();
    FontAccess::shadowHook = [](FontQuad*, Renderable*, int, const Vector3& offset, uint32_t, WStringView text) {
        shadows.push_back({WString(text), offset});
    };
    stack->draw();
    // The hook is cleared right after this one draw, so later draws in the process are not
    // recorded.
    FontAccess::shadowHook = nullptr;
    bool greeting = false, caption = false;
    for (const Shadow& s : shadows) {
        if (s.text == u"Hello, Ann!") {
            greeting = true;
            EXPECT_EQ(s.offset, Vector3(0.0f, -OutlinedText::RIM, 0.0f));
        } else if (s.text == AppText::text(u"OPTIONSDOTS")) {
            caption = true;
            EXPECT_EQ(s.offset, Vector3(0.0f, -4.0f, 0.0f));
        }
    }
    // These flags make sure both texts were actually drawn. Without them, a missing text would
    // pass the offset checks silently.
    EXPECT_TRUE(greeting);
    EXPECT_TRUE(caption);
}

TEST_F(PlayerScreensTest, PressOnTheGreetingOpensThePlayers) {
    addProfiles({u"Ann"});
    auto* menu = new ContextMain();
    push(menu);
    // A press beside the greeting opens nothing.
    pointAt(menu, 150, 20);
    // The point x = 150 lies outside the greeting's box, which ends at x < 100.
    press();
    tick();
    EXPECT_EQ(stack->getTopContext(), menu);
    pointAt(menu, 0, 20);
    tick();
    // After the pointer moves onto the greeting, two ticks pass before the players list is
    // expected on top.
    tick();
    ASSERT_NE(top<ContextPlayers>(), nullptr);
    // When it is opened from the greeting, the list can be left with escape. This differs from the
    // name screen that is forced when no profile exists.
    EXPECT_TRUE(top<ContextPlayers>()->bEscapeCloses);
}

TEST_F(PlayerScreensTest, MissingNameIsAskedForAndEscapeDoesNotLeave) {
    auto* menu = new ContextMain();
    // No profile has been added, so the menu must ask for a name.
    stack->pushContext(menu);
    // Even with the greeting pressed in the same frame, only the name screen comes.
    pointAt(menu, 0, 20);
    press();
    tick();
    // Clearing the touches keeps this frame's press from reaching the name screen on later ticks.
    input()->touchList.deleteChildren();
    EXPECT_EQ(application->gameConfiguration.bPlayerNameRequested, 1);
    // Exactly two contexts are on the stack, the menu and the name screen, so the greeting press
    // opened no players list.
    EXPECT_EQ(stack->countChildren(), 2);
    auto* name = top<ContextPlayerName>();
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->bEscapeCloses);
    // With no player yet, the name screen cannot be escaped and does not use keyboard navigation.
    EXPECT_FALSE(name->bKeyboardNavigation);
    // Escape does nothing.
    keys({1});
    tick();
    keys({});
    tick();
    EXPECT_EQ(stack->getTopContext(), name);
    // A name and Enter: the player is greeted.
    typeText(u"Zoe");
    typeChar(13);
    // After Enter, one more tick is needed before the menu is back on top.
    tick();
    EXPECT_EQ(stack->getTopContext(), menu);
    EXPECT_EQ(profiles().countProfiles(), 1);
    EXPECT_EQ(profiles().currentIndex, 0);
    EXPECT_EQ(greeting(menu)->helloLabel->text, u"Hello, Zoe!");
    EXPECT_EQ(application->gameConfiguration.bPlayerNameRequested, 0);
    // The name screen has left the stack, so only the menu remains.
    EXPECT_EQ(stack->countChildren(), 1);
}

TEST_F(PlayerScreensTest, GreetingHintFollowsTheInputMode) {
    // The greeting is never pushed. Its hint changes as soon as the input mode is set, without a
    // tick.
    PlayerGreeting g;
    input()->setInputMode(INPUTMODE_TOUCH);
    EXPECT_EQ(g.hintLabel->text, u"Tap here to change players.");
    input()->setInputMode(INPUTMODE_MOUSE);
    EXPECT_EQ(g.hintLabel->text, u"Click here to change players.");
}

TEST_F(PlayerScreensTest, GreetingNavigationPointIsTheLineCentre) {
    addProfiles({u"Ann"});
    auto* menu = new ContextMain();
    push(menu);
    PlayerGreeting* g = greeting(menu);
    const Vector3 world = ContextMenu::pointerToWorld(menu, g->getNavigationPoint(0));
    EXPECT_NEAR(world.x, 0.0f, 0.001f);
    // The result y = 17 is the middle of the box's vertical span: (-1 + 35) / 2 = 17.
    EXPECT_NEAR(world.y, 17.0f, 0.001f);
    EXPECT_TRUE(PlayerGreeting::isOver(world.x, world.y, g->helloLabel->position.y));
    // A second point is answered with x = -1, just as the rows list answers past its last row.
    EXPECT_EQ(g->getNavigationPoint(1).x, -1.0f);
    // The greeting is the first point of the menu's navigation.
    EXPECT_EQ(static_cast<MenuEntry*>(menu->navigation.firstChild)->getItem(), g);
}

// --- The players list ---

TEST(PlayersRuleTest, RowsSpanThirtyUnitsDownFromOneHundredFifty) {
    struct Case {
        float x, y;
        int count;
        int row;
    };
    const Case cases[] = {
        {0, 150, 1, 0},   {0, 150.5f, 2, -1}, {0, 120.5f, 2, 0}, {0, 120, 2, 1},  {0, 120, 1, -1},
        {0, 90.5f, 2, 1}, {0, 90, 2, -1},     {0, 90, 3, 2},  {0, -60, 8, 7},    {0, -90, 8, -1},
        {-150, 140, 2, 0}, {149.5f, 140, 2, 0}, {150, 140, 2, -1}, {-150.5f, 140, 2, -1},
    };
    // Row r covers 150 - 30r >= y > 120 - 30r and -150 <= x < 150, and is valid only if r < count.
    // For example, y = 120 is row 1, so it gives -1 when there is only one row. With eight rows, y
    // = -60 is the top edge of row 7, and y = -90 would fall in row 8.
    for (const Case& c : cases)
        EXPECT_EQ(ContextPlayers::rowAt(c.x, c.y, c.count), c.row) << c.x << ", " << c.y << " of " << c.count;
}

TEST_F(PlayerScreensTest, AddAndDeleteFollowTheProfileCount) {
    struct Case {
        int count;
        bool addDisabled, deleteDisabled;
    };
    const Case cases[] = {{1, false, true}, {2, false, false}, {7, false, false}, {8, true, false}};
    for (const Case& c : cases) {
        while (profiles().countProfiles() < c.count) profiles().addProfile(format(u"P%d", profiles().countProfiles()));
        ContextPlayers screen;
        // A fresh screen is built for each case, and one tickContents call updates the disabled
        // flags of its buttons.
        screen.tickContents(0, 0);
        EXPECT_EQ(screen.pAddButton->bDisabled, c.addDisabled) << c.count;
        EXPECT_EQ(screen.pDeleteButton->bDisabled, c.deleteDisabled) << c.count;
    }
}

TEST_F(PlayerScreensTest, PlayersLayout) {
    addProfiles({u"Ann", u"Bo"});
    ContextPlayers screen;
    EXPECT_TRUE(screen.bDeleteWhenDone);
    EXPECT_EQ(screen.pSlot->caption, u"Players");
    EXPECT_FLOAT_EQ(screen.pSlot->width, 640.0f);
    EXPECT_FLOAT_EQ(screen.pSlot->height, 384.0f);
    EXPECT_FLOAT_EQ(screen.pAddButton->position.x, -170.0f);
    EXPECT_FLOAT_EQ(screen.pDoneButton->position.x, 170.0f);
    EXPECT_FLOAT_EQ(screen.pDeleteButton->position.y, -128.0f);
    EXPECT_EQ(screen.pDeleteButton->confirmText, AppText::text(u"CONFIRM"));
    // ADDPLAYER, DELETEPLAYER, DONE, then the rows.
    std::vector<MenuNavigable*> order;
    for (BasicLink* l = screen.navigation.firstChild; l; l = l->next) order.push_back(static_cast<MenuEntry*>(l)->getItem());
    // Only four entries exist because all the rows together form the single navigable pRows.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], screen.pAddButton);
    EXPECT_EQ(order[2], screen.pDoneButton);
    EXPECT_EQ(order[3], screen.pRows);
    setTestRightToLeft(true);
    ContextPlayers mirrored;
    // Right-to-left swaps the x positions of the add and done buttons.
    EXPECT_FLOAT_EQ(mirrored.pAddButton->position.x, 170.0f);
    EXPECT_FLOAT_EQ(mirrored.pDoneButton->position.x, -170.0f);
}

TEST_F(PlayerScreensTest, RowNavigationPointsSelectTheirRowAfterTheRoundTrip) {
    addProfiles({u"Ann", u"Bo", u"Cy"});
    auto* screen = new ContextPlayers();
    push(screen);
    for (bool rtl : {false, true}) {
        setTestRightToLeft(rtl);
        for (int i = 0; i < 3; ++i) {
            const Vector3 p = screen->pRows->getNavigationPoint(i);
            // The pointer passes through the window's whole pixels on its way back.
            const Vector3 pixel(std::floor(p.x), std::floor(p.y), 0.0f);
            // Each row is checked at its exact point, at the floored pixel and at one pixel up and
            // right. Rounding in either direction must still land in the same row.
            for (const Vector3& q : {p, pixel, Vector3(pixel.x + 1, pixel.y + 1, 0)}) {
                const Vector3 w = ContextMenu::pointerToWorld(screen, q);
                EXPECT_EQ(ContextPlayers::rowAt(w.x, w.y, 3), i) << "row " << i << (rtl ? " rtl" : "");
            }
        }
        // With three profiles, index 3 is past the last row.
        EXPECT_EQ(screen->pRows->getNavigationPoint(3).x, -1.0f);
    }
}

TEST_F(PlayerScreensTest, KeyboardConfirmOnARowMakesItCurrent) {
    addProfiles({u"Ann", u"Bo", u"Cy"});
    profiles().currentIndex = 0;
    auto* screen = new ContextPlayers();
    push(screen);
    // The pointer is placed on row 2's navigation point before the confirm key is pressed and
    // released.
    input()->pointer = screen->pRows->getNavigationPoint(2);
    keys({28});
    tick();
    keys({});
    tick();
    // The confirm key's release clicks at the pointer; the press reaches the screen next tick.
    ASSERT_GT(touchCount(), 0);
    // The test marks the touch created by the release as pressed itself, and the following tick
    // delivers it to the screen.
    static_cast<TouchPoint*>(input()->touchList.firstChild)->bPressed = true;
    tick();
    EXPECT_EQ(profiles().currentIndex, 2);
}

TEST_F(PlayerScreensTest, PressOnARowMakesItCurrentAndAnnouncesIt) {
    addProfiles({u"Ann", u"Bo"});
    // A row index is set here so the test can see a press on a profile reset it to -1.
    application->lastHighScoreRow = 4;
    auto* screen = new ContextPlayers();
    push(screen);
    ASSERT_EQ(profiles().currentIndex, 1);
    // The log accumulates across the test, so only the increase after the press is checked.
    const int announced = occurrences(logText(), "Changing profile to 'Ann'...");
    // The point y = 150 is the inclusive top edge of row 0, which is Ann.
    pointAt(screen, 0, 150);
    press();
    tick();
    EXPECT_EQ(profiles().currentIndex, 0);
    EXPECT_EQ(application->lastHighScoreRow, -1);
    EXPECT_EQ(occurrences(logText(), "Changing profile to 'Ann'..."), announced + 1);
    // Below the last row nothing changes.
    input()->touchList.deleteChildren();
    // With two rows, y = 90 gives -1 in the rowAt table, so nothing is selected.
    pointAt(screen, 0, 90);
    press();
    tick();
    EXPECT_EQ(profiles().currentIndex, 0);
}

// After the confirmation the current profile is deleted: its successor (or, after the last named
// one, the first profile) becomes current. That is no change of profile announced by the manager:
// nothing is logged, and the row that the last finished game entered in the high-score table still
// pulses.
TEST_F(PlayerScreensTest, DeleteAfterYesMakesTheSuccessorCurrentWithoutAnnouncingIt) {
    struct Case {
        int current;
        int expectedIndex;
        const char16_t* expectedName;
    };
    // Deleting Bo makes Cy current at index 1. Deleting Cy, the last profile, wraps to Ann at
    // index 0. Deleting Ann moves Bo up to index 0.
    const Case cases[] = {{1, 1, u"Cy"}, {2, 0, u"Ann"}, {0, 0, u"Bo"}};
    for (const Case& c : cases) {
        profiles().currentIndex = 0;
        while (profiles().countProfiles() > 0) profiles().deleteProfile(0);
        addProfiles({u"Ann", u"Bo", u"Cy"});
        profiles().currentIndex = c.current;
        application->lastHighScoreRow = 3;
        const int announced = occurrences(logText(), "Changing profile to");
        auto* screen = new ContextPlayers();
        push(screen);
        // The tap lands on the delete button, which PlayersLayout places at x = 0, y = -128.
        tap(0, -128);
        auto* box = top<ContextMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text, AppText::text(u"CONFIRM"));
        EXPECT_EQ(profiles().countProfiles(), 3) << "nothing is deleted before the answer";
        // The first button is the yes answer. Two ticks let the box close and the deletion take
        // place.
        box->pFirstButton->bClicked = true;
        tick();
        tick();
        EXPECT_EQ(stack->getTopContext(), screen);
        EXPECT_EQ(profiles().countProfiles(), 2);
        EXPECT_EQ(profiles().currentIndex, c.expectedIndex);
        EXPECT_EQ(profiles().getProfileName(profiles().currentIndex), c.expectedName);
        EXPECT_EQ(application->lastHighScoreRow, 3);
        EXPECT_EQ(occurrences(logText(), "Changing profile to"), announced);
        // This ends the screen, so the next case pushes a new one.
        screen->bDone = true;
        tick();
    }
}

// Ten named profiles from a file: the list holds eight rows, each can be chosen by a press or by
// the keyboard, and nothing lies beyond the eighth row; the two after them are not drawn. Deleting
// a listed profile brings the ninth into the list.
TEST_F(PlayerScreensTest, TenProfilesFromAFileListTheFirstEight) {
    for (int i = 0; i < 10; ++i) profiles().addProfile(format(u"P%d", i));
    profiles().currentIndex = 9;
    ASSERT_TRUE(profiles().save());
    // The profiles make a round trip through the file before the screen reads them.
    profiles().load();
    ASSERT_EQ(profiles().countProfiles(), 10);
    auto* screen = new ContextPlayers();
    push(screen);
    // Index 9 was saved, but after the load the current index falls within the eight listed rows.
    EXPECT_LT(profiles().currentIndex, 8);
    const auto& texts = draw();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(find(texts, format(u"P%d", i)) != nullptr, i < 8) << i;
    for (int i = 0; i < 8; ++i) {
        input()->touchList.deleteChildren();
        // The value 135 - 30i is the centre of row i, midway between its edges 150 - 30i and 120 -
        // 30i.
        pointAt(screen, 0, 135.0f - 30.0f * float(i));
        press();
        tick();
        EXPECT_EQ(profiles().currentIndex, i);
        // Each of rows 0 to 7 has its own point. Index 8 gets the end-of-points value.
        EXPECT_NE(screen->pRows->getNavigationPoint(i).x, screen->pRows->endOfPoints().x) << i;
    }
    EXPECT_EQ(screen->pRows->getNavigationPoint(8).x, screen->pRows->endOfPoints().x);
    // Where a ninth row would stand, above the buttons, a press chooses nothing.
    input()->touchList.deleteChildren();
    // The value y = -105 is 135 - 30 * 8, the centre where a ninth row would stand.
    pointAt(screen, 0, -105.0f);
    press();
    tick();
    // The index stays at 7, where the last press of the loop left it.
    EXPECT_EQ(profiles().currentIndex, 7);
    input()->touchList.deleteChildren();
    // This deletion happens while the screen is on the stack, and the next draw lists P8 but still
    // not P9.
    profiles().deleteProfile(0);
    EXPECT_NE(find(draw(), u"P8"), nullptr);
    EXPECT_EQ(find(draw(), u"P9"), nullptr);
}

TEST_F(PlayerScreensTest, DeleteAnsweredNoKeepsEveryProfile) {
    addProfiles({u"Ann", u"Bo"});
    auto* screen = new ContextPlayers();
    push(screen);
    tap(0, -128);
    auto* box = top<ContextMessageBox>();
    ASSERT_NE(box, nullptr);
    // The second button is the no answer, and three ticks pass before the counts are checked.
    box->pSecondButton->bClicked = true;
    tick();
    tick();
    tick();
    EXPECT_EQ(stack->getTopContext(), screen);
    EXPECT_EQ(profiles().countProfiles(), 2);
    EXPECT_EQ(profiles().currentIndex, 1);
}

TEST_F(PlayerScreensTest, AddOpensANameScreenThatEscapeCloses) {
    addProfiles({u"Ann"});
    auto* screen = new ContextPlayers();
    push(screen);
    // The tap lands on the add button, at x = -170 and the same y = -128 as the delete button.
    tap(-170, -128);
    auto* name = top<ContextPlayerName>();
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->bEscapeCloses);
    typeText(u"Bo");
    // Escape discards the typed "Bo", so no profile is added.
    keys({1});
    tick();
    keys({});
    tick();
    EXPECT_EQ(stack->getTopContext(), screen);
    EXPECT_EQ(profiles().countProfiles(), 1);
}

TEST_F(PlayerScreensTest, SeventhAndEighthProfilesCanBeAddedButNoNinth) {
    for (int i = 0; i < 7; ++i) profiles().addProfile(format(u"P%d", i));
    auto* screen = new ContextPlayers();
    push(screen);
    tap(-170, -128);
    ASSERT_NE(top<ContextPlayerName>(), nullptr);
    typeText(u"Eight");
    // Enter stores "Eight" at index 7 and makes it current.
    typeChar(13);
    tick();
    EXPECT_EQ(profiles().countProfiles(), 8);
    EXPECT_EQ(profiles().getProfileName(7), u"Eight");
    EXPECT_EQ(profiles().currentIndex, 7);
    tap(-170, -128);
    // With eight profiles the add button is disabled, so this tap opens no name screen.
    EXPECT_EQ(stack->getTopContext(), screen);
    EXPECT_TRUE(screen->pAddButton->bDisabled);
}

TEST_F(PlayerScreensTest, RowsAreDrawnOverTheMenuWithTheCurrentOneMarked) {
    addProfiles({u"Ann", u"Bo", u"ABCDEFGHIJKLMNOP"});
    profiles().currentIndex = 1;
    auto* menu = new ContextMain();
    push(menu);
    auto* screen = new ContextPlayers();
    push(screen);
    for (bool rtl : {false, true}) {
        setTestRightToLeft(rtl);
        const auto& texts = draw();
        // The menu beneath is drawn first.
        const DrawnText* start = find(texts, u"Start game");
        const DrawnText* ann = find(texts, u"Ann");
        ASSERT_NE(start, nullptr);
        ASSERT_NE(ann, nullptr);
        // The difference in pointer offsets gives the draw order: the menu's text comes before the
        // list's.
        EXPECT_LT(start - texts.data(), ann - texts.data());
        const WString names[] = {u"Ann", u"Bo", u"ABCDEFGHIJKLMNOP"};
        for (int i = 0; i < 3; ++i) {
            const DrawnText* t = find(texts, names[i]);
            ASSERT_NE(t, nullptr);
            EXPECT_FLOAT_EQ(t->x, rtl ? 150.0f : -150.0f);
            // The names stand at the row centres 135, 105 and 75, at the left edge x = -150, or at
            // x = 150 when mirrored.
            EXPECT_FLOAT_EQ(t->y, 135.0f - 30.0f * float(i));
            EXPECT_EQ(t->flags, rtl ? 0x218 : 0x212);
            // Only the current profile, index 1, is drawn in red. The others use 0xFFCCCCCC.
            EXPECT_EQ(t->colour, i == 1 ? 0xFFFF0000u : 0xFFCCCCCCu);
        }
        const DrawnText* marker = find(texts, u"\u0001");
        ASSERT_NE(marker, nullptr);
        EXPECT_FLOAT_EQ(marker->x, rtl ? 165.0f : -160.0f);
        // The marker stands at y = 105, the centre of row 1, which is the current row.
        EXPECT_FLOAT_EQ(marker->y, 105.0f);
        EXPECT_EQ(marker->colour, 0xFFFF0000u);
    }
}

TEST_F(PlayerScreensTest, LongNamesAreScaledToThreeHundredUnits) {
    // The stand-in font makes every character 10 units wide: 16 characters are 160 units, so
    // scale with a wider font.
    FontAccess::widthHook = [](FontQuad*, WStringView text) { return 25.0f * float(text.size()); };
    addProfiles({u"ABCDEFGHIJKLMNOP", u"Bo"});
    push(new ContextPlayers());
    FontAccess::drawHook = [](FontQuad*, Renderable* r, int, WStringView text) {
        // Only the two names are recorded, and each stores its horizontal scale in the x field, so
        // exactly two entries are expected.
        if (text == u"ABCDEFGHIJKLMNOP") drawn().push_back(DrawnText{WString(text), r->scale.x, 0, 0, 0, nullptr});
        if (text == u"Bo") drawn().push_back(DrawnText{WString(text), r->scale.x, 0, 0, 0, nullptr});
    };
    const auto& texts = draw();
    ASSERT_EQ(texts.size(), 2u);
    // The long name is shrunk by 300 / 400 = 0.75, while "Bo" fits and keeps a scale of 1.
    EXPECT_FLOAT_EQ(texts[0].x, 300.0f / 400.0f);
    EXPECT_FLOAT_EQ(texts[1].x, 1.0f);
}

// --- The name entry ---

TEST(PlayerNameRuleTest, NameCharactersAndTrimming) {
    struct Case {
        char16_t c;
        bool allowed;
    };
    const Case cases[] = {{u'a', true},   {u' ', true},    {u'~', true},    {0x00E9, true},  {0x4E2D, true},
                          {0x001F, false}, {u'\t', false}, {13, false},     {0x007F, false}, {0xD800, false},
                          {0xDBFF, false}, {0xDC00, false}, {0xDFFF, false}, {0xE000, true},  {0xFFFD, true}};
    // Characters below 0x20, including tab and 13, are refused, and so is 0x7F. Both ends of the
    // surrogate range 0xD800 to 0xDFFF are refused, while 0xE000 and 0xFFFD are allowed.
    for (const Case& c : cases) EXPECT_EQ(ContextPlayerName::isNameCharacter(c.c), c.allowed) << int(c.c);
    EXPECT_EQ(ContextPlayerName::trimmed(u"  Ann  "), u"Ann");
    EXPECT_EQ(ContextPlayerName::trimmed(u"\t\r\n Ann Lee\n"), u"Ann Lee");
    EXPECT_EQ(ContextPlayerName::trimmed(u"   "), u"");
    // Spaces, tabs, CR and LF are stripped from both ends, and an inner space is kept. A name made
    // only of blanks becomes empty.
    EXPECT_EQ(ContextPlayerName::trimmed(u""), u"");
}

TEST_F(PlayerScreensTest, TypingRules) {
    struct Case {
        const char16_t* typed;
        const char16_t* name;
        bool okEnabled;
    };
    const Case cases[] = {
        {u"Ann", u"Ann", true},
        // The seventeenth character is ignored.
        {u"ABCDEFGHIJKLMNOPQ", u"ABCDEFGHIJKLMNOP", true},
        // Backspace on an empty name does nothing; otherwise it removes the last character.
        {u"\bAb\bc", u"Ac", true},
        {u"   ", u"   ", false},
        // Control characters, DEL and halves of surrogate pairs are refused.
        {u"A\tB\x1b\x7f", u"AB", true},
        {u"X\xD83D\xDE00Y", u"XY", true},
        {u"\xD83D", u"", false},
    };
    for (const Case& c : cases) {
        ContextPlayerName screen(true);
        // The screen is a local object, so it is made current only for this case, and the pointer
        // is cleared before the screen goes out of scope.
        qel->pCurrentContext = &screen;
        for (const char16_t* p = c.typed; *p; ++p) {
            input()->typedChar = *p;
            screen.tickContents(0, 0);
        }
        input()->typedChar = 0;
        // One more tick with no character refreshes the OK button's disabled state after the last
        // character typed.
        screen.tickContents(0, 0);
        EXPECT_EQ(screen.name, c.name) << wideToUtf8(c.typed);
        EXPECT_EQ(screen.pOkButton->bDisabled, !c.okEnabled) << wideToUtf8(c.typed);
        qel->pCurrentContext = nullptr;
    }
}

TEST_F(PlayerScreensTest, BlanksAroundTheNameAreNotStoredAndOnlyBlanksCannotBeConfirmed) {
    auto* screen = new ContextPlayerName(true);
    push(screen);
    // A name of only blanks is typed.
    typeText(u"   ");
    typeChar(13);
    tick();
    EXPECT_EQ(stack->getTopContext(), screen);
    // Calling onClick on the OK button directly does not accept the blank name either.
    screen->pOkButton->onClick();
    tick();
    EXPECT_EQ(stack->getTopContext(), screen);
    EXPECT_EQ(profiles().countProfiles(), 0);
    typeText(u"Ann ");
    // The tutorial flag is set to 0 so the test can see that adding the first player sets it back
    // to 1.
    application->gameConfiguration.bTutorial = 0;
    // The tap lands on the OK button, which stands at y = -80 while no touch keyboard is shown.
    tap(0, -80);
    tick();
    // The name screen was the only context, so the stack is empty once it closes.
    EXPECT_EQ(stack->getTopContext(), nullptr);
    EXPECT_EQ(profiles().countProfiles(), 1);
    EXPECT_EQ(profiles().getProfileName(0), u"Ann");
    EXPECT_EQ(application->gameConfiguration.bTutorial, 1);
}

TEST_F(PlayerScreensTest, StoredNamesAreValidUtf8) {
    auto* screen = new ContextPlayerName(true);
    push(screen);
    // A pair delivered one unit a frame, the last unit cut off by Enter.
    typeText(u"J\u00f6\xD83D\xDE00\xD83D");
    typeChar(13);
    tick();
    const std::string stored(profiles().profiles[0].name);
    // The ö is stored as two UTF-8 bytes. The surrogate halves were all refused, so nothing
    // follows it.
    EXPECT_EQ(stored, "J\xc3\xb6");
    EXPECT_EQ(utf8ToWide(stored), u"J\u00f6");
}

TEST_F(PlayerScreensTest, NameIsCentredWithItsBlinkingCursor) {
    auto* screen = new ContextPlayerName(true);
    push(screen);
    typeText(u"Ann");
    // The stand-in font: "Ann_" is 40 units wide.
    EXPECT_FLOAT_EQ(screen->pNameLabel->position.x, -20.0f);
    EXPECT_FLOAT_EQ(screen->pNameLabel->position.y, 50.0f);
    // The whole alignment value is compared here, not just one bit.
    EXPECT_EQ(screen->pNameLabel->alignment, 0x202);
    // The cursor shows while floor(8 t) is even: four times a second.
    struct Case {
        double t;
        bool cursor;
    };
    // Using floor(8t): t = 0 and 0.124 give 0, so the cursor shows; 0.125 gives 1 and it is
    // hidden; 0.26 gives 2 and it shows; 0.375 gives 3 and it is hidden.
    for (const Case& c : {Case{0.0, true}, Case{0.124, true}, Case{0.125, false}, Case{0.26, true}, Case{0.375, false}}) {
        screen->tickContents(c.t, 0);
        EXPECT_EQ(screen->pNameLabel->text, c.cursor ? u"Ann_" : u"Ann") << c.t;
    }
}

TEST_F(PlayerScreensTest, WideNamesAreScaledToSixHundredUnits) {
    FontAccess::widthHook = [](FontQuad*, WStringView text) { return 50.0f * float(text.size()); };
    auto* screen = new ContextPlayerName(true);
    push(screen);
    typeText(u"ABCDEFGHIJKLMNOP");
    // At 50 units per character, the 16 letters are 800 wide, so the scale is 600 / 800 = 0.75.
    EXPECT_FLOAT_EQ(screen->pNameLabel->scale.x, 600.0f / 800.0f);
    // The centring uses the width including the cursor: 17 characters make 850 units, scaled by
    // 0.75 and halved, which gives -318.75.
    EXPECT_FLOAT_EQ(screen->pNameLabel->position.x, -0.5f * 850.0f * 0.75f);
    typeChar(8);
    typeChar(8);
    typeChar(8);
    typeChar(8);
    // After four backspaces, the 12 letters are 600 units wide, so no shrinking is needed.
    EXPECT_FLOAT_EQ(screen->pNameLabel->scale.x, 1.0f);
}

TEST_F(PlayerScreensTest, TouchKeyboardComesWithTouchInputAndKeepsTheName) {
    auto* screen = new ContextPlayerName(true);
    push(screen);
    typeText(u"Bo");
    EXPECT_TRUE(keyboardKeys(screen).empty());
    EXPECT_FLOAT_EQ(screen->pSlot->height, 256.0f);
    // In mouse mode the only navigation entry is the OK button.
    EXPECT_EQ(screen->navigation.countChildren(), 1);

    // Switching to touch input builds the 28 keys at once, makes the slot taller and moves the
    // label up and the OK button down.
    input()->setInputMode(INPUTMODE_TOUCH);
    EXPECT_EQ(ContextMenu::menuNavigationMode, ContextMenu::NAV_POINTER);
    auto all = keyboardKeys(screen);
    ASSERT_EQ(all.size(), 28u);
    EXPECT_FLOAT_EQ(screen->pSlot->height, 400.0f);
    EXPECT_FLOAT_EQ(screen->pNameLabel->position.y, 150.0f);
    EXPECT_FLOAT_EQ(screen->pOkButton->position.y, -150.0f);
    EXPECT_EQ(static_cast<MenuEntry*>(screen->navigation.firstChild)->getItem(), screen->pOkButton);
    struct Key {
        int index;
        float x, y;
        const char16_t* caption;
        uint16_t value;
    };
    // Keys stand 74 units apart in rows of seven, from x = -222 to -222 + 6 * 74 = 222. The rows
    // are 50 units apart, from y = 50 down to -100. Index 7 starts the second row, and indices 26
    // and 27 are space (32) and backspace (8).
    const Key table[] = {{0, -222, 50, u"a", u'a'},   {6, 222, 50, u"g", u'g'},      {7, -222, 0, u"h", u'h'},
                         {25, 74, -100, u"z", u'z'},  {26, 148, -100, u" ", 32},     {27, 222, -100, u"\u0003", 8}};
    for (const Key& k : table) {
        ValueButton* key = all[size_t(k.index)];
        EXPECT_FLOAT_EQ(key->position.x, k.x) << k.index;
        EXPECT_FLOAT_EQ(key->position.y, k.y) << k.index;
        EXPECT_EQ(key->caption, k.caption) << k.index;
        EXPECT_EQ(key->value, k.value) << k.index;
        EXPECT_FLOAT_EQ(key->frameWidth, 72.0f) << k.index;
        // Every key writes into the screen's typedKey.
        EXPECT_EQ(key->target, &screen->typedKey);
    }
    tick();
    EXPECT_EQ(screen->name, u"Bo");
    // Keys type: "b", then backspace.
    tap(-148, 50);
    EXPECT_EQ(screen->name, u"Bob");
    // The point (222, -100) is key 27, which removes the last character.
    tap(222, -100);
    EXPECT_EQ(screen->name, u"Bo");

    input()->setInputMode(INPUTMODE_MOUSE);
    // Going back to mouse input removes the keys, keeps the name, and returns the OK button to y =
    // -80.
    EXPECT_TRUE(keyboardKeys(screen).empty());
    EXPECT_EQ(screen->name, u"Bo");
    EXPECT_FLOAT_EQ(screen->pOkButton->position.y, -80.0f);
}

TEST_F(PlayerScreensTest, ValueButtonOverwritesItsTarget) {
    ContextMenu menu;
    uint16_t target = 0;
    auto* button = new ValueButton(0, 0, 0, &target, 0x41, u"A", u"hint");
    menu.appendItem(button);
    // The value is written whatever the target held before, including 0xFFFF, and each click sets
    // bClicked again after it was reset.
    for (uint16_t before : {uint16_t(0), uint16_t(0x41), uint16_t(0xFFFF)}) {
        target = before;
        button->bClicked = false;
        button->onClick();
        EXPECT_EQ(target, 0x41);
        EXPECT_TRUE(button->bClicked);
    }
    EXPECT_EQ(button->caption, u"A");
    EXPECT_EQ(button->hint, u"hint");
    // Without a target the click still counts.
    ValueButton loose(0, 0, 0, nullptr, 7, u"B", u"");
    loose.onClick();
    EXPECT_TRUE(loose.bClicked);
}
