/*
 * These tests check the intro logo screen, the studio logo screen and the main menu, using the
 * MenuTest fixture. Each test builds a screen directly and sets holiday, environment, layout
 * direction, clicks or keys. It then calls tickContents with a screen time and a frame length, and
 * inspects the labels, pictures or buttons the screen created. ContextLogo adds one label to
 * pTexts for each time mark that a frame passes. ContextMain places its buttons and acts on clicks
 * in the next tick.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ui/MenuTestFixture.h"
#include "ui/TestPictures.h"
#include "ui/AppLink.h"
#include "ui/AppText.h"
#include "ui/ContextLogo.h"
#include "menus/ContextMain.h"
#include "ui/ContextStudioLogo.h"
#include "ui/FadingPicture.h"
#include "ui/MenuItemButton.h"
#include "ui/MenuItemClose.h"
#include "ui/MenuItemLink.h"
#include "ui/TextLabel.h"
#include "engine/HttpRequest.h"
#include "menus/MakerPage.h"
#include "support/LanguageSwitch.h"

namespace {

// Walks the holder's child list from firstChild through next and collects each text. It casts
// every child to TextLabel without checking, so it only suits holders such as pTexts, whose
// children are all labels.
std::vector<WString> texts(QelBase* holder) {
    std::vector<WString> out;
    for (BasicLink* c = holder->firstChild; c; c = c->next) out.push_back(static_cast<TextLabel*>(c)->text);
    return out;
}

// Counts createWorld calls instead of running the base version, so a test can see whether a Start
// click reached it.
struct CountingMain : ContextMain {
    void createWorld() override { ++worlds; }
    int worlds = 0;
};

}  // namespace

TEST_F(MenuTest, StoryLinesAppearAtTheirMarks) {
    qel->bHoliday = false;
    ContextLogo logo;
    // At 1.9 the first mark has not been reached. At 2.0 it has, and exactly one label appears.
    logo.tickContents(1.9, 0.1);
    EXPECT_EQ(logo.pTexts->countChildren(), 0);
    logo.tickContents(2.0, 0.1);
    ASSERT_EQ(logo.pTexts->countChildren(), 1);
    auto* title = static_cast<TextLabel*>(logo.pTexts->firstChild);
    EXPECT_EQ(title->text, AppText::text(u"INTRO11"));
    // The top byte is masked off, so only the RGB part must be white; alpha is not checked.
    EXPECT_EQ(title->color & 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_EQ(title->alignment, 0x15);
    EXPECT_FALSE(title->bShadow);
    // The same mark never fires twice.
    logo.tickContents(2.1, 0.1);
    EXPECT_EQ(logo.pTexts->countChildren(), 1);
}

TEST_F(MenuTest, LongFrameFiresEveryPassedMarkInOrder) {
    qel->bHoliday = false;
    ContextLogo logo;
    logo.tickContents(2.0, 0.1);
    // A single 13-second frame, from 2.0 to 15.0, must add a label for every mark it passes, in
    // key order. Together with the label from 2.0, that makes seven.
    logo.tickContents(15.0, 13.0);
    auto shown = texts(logo.pTexts);
    const char16_t* keys[] = {u"INTRO11", u"INTRO21", u"INTRO22", u"INTRO23", u"INTRO24", u"INTRO31", u"INTRO32"};
    ASSERT_EQ(shown.size(), 7u);
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], AppText::text(keys[i]));
    auto* line = static_cast<TextLabel*>(logo.pTexts->lastChild);
    // Story lines are black (their alpha has faded out in this long frame).
    EXPECT_EQ(line->color & 0x00FFFFFFu, 0u);
    EXPECT_FLOAT_EQ(line->position.y, -15.0f);
}

TEST_F(MenuTest, ClosingLineIsAStoryLineNotATitle) {
    qel->bHoliday = false;
    ContextLogo logo;
    // Jumping straight to 30.0 must leave INTRO51 last. Unlike the title, it is black and sits at
    // y 0.
    logo.tickContents(30.0, 0.1);
    auto* line = static_cast<TextLabel*>(logo.pTexts->lastChild);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, AppText::text(u"INTRO51"));
    EXPECT_EQ(line->color & 0x00FFFFFFu, 0u);
    EXPECT_FLOAT_EQ(line->position.y, 0.0f);
}

TEST_F(MenuTest, HolidayEditionUsesItsOwnLinesAndTheStoryEndsAfterForty) {
    pictures->addStandardPictures();
    qel->bHoliday = true;
    ContextLogo logo;
    logo.tickContents(2.0, 0.1);
    EXPECT_EQ(static_cast<TextLabel*>(logo.pTexts->firstChild)->text, AppText::text(u"INTRO11HOLIDAY"));
    logo.tickContents(35.0, 0.1);
    // The logo picture and the legal line join the screen itself.
    int logos = 0, legal = 0;
    for (BasicLink* c = logo.firstChild; c; c = c->next) {
        if (dynamic_cast<FadingPicture*>(c)) ++logos;
        if (auto* label = dynamic_cast<TextLabel*>(c); label && label->text == AppText::text(u"COPYRIGHT")) {
            ++legal;
            EXPECT_EQ(label->alignment, 34);
            EXPECT_FLOAT_EQ(label->position.x, -390.0f);
            EXPECT_FLOAT_EQ(label->position.y, -230.0f);
        }
    }
    EXPECT_EQ(logos, 1);
    EXPECT_EQ(legal, 1);
    EXPECT_FALSE(logo.bDone);
    // A frame ending at 40.1 passes the 40-second end, so the screen reports bDone.
    logo.tickContents(40.1, 0.2);
    EXPECT_TRUE(logo.bDone);
}

TEST_F(MenuTest, LogoScreensAreSkippableAndDeletedWhenDone) {
    pictures->addStandardPictures();
    ContextLogo logo;
    ContextStudioLogo studio;
    // Both screens are checked through the Context base for the same skip, delete and pointer
    // flags.
    for (Context* c : {static_cast<Context*>(&logo), static_cast<Context*>(&studio)}) {
        EXPECT_TRUE(c->bAnyKeyCloses);
        EXPECT_TRUE(c->bDeleteWhenDone);
        EXPECT_FALSE(c->bShowPointer);
    }
    EXPECT_DOUBLE_EQ(studio.timeLimit, 3.5);
    EXPECT_EQ(studio.clearColor, 0xFF000000u);
}

TEST_F(MenuTest, MainMenuLayout) {
    ContextMain menu;
    EXPECT_TRUE(menu.bConfirmEscape);
    EXPECT_TRUE(menu.bDeleteWhenDone);
    // The player greeting and the six buttons.
    EXPECT_EQ(menu.navigation.countChildren(), 7);
    const MenuItemButton* column[] = {menu.pStartButton, menu.pHighScoresButton, menu.pOptionsButton, menu.pCreditsButton};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(column[i]->position.x, 0.0f);
        // The four column buttons are 50 units apart below the centre: i=0 is at -50 and i=3 is at
        // -200.
        EXPECT_FLOAT_EQ(column[i]->position.y, -50.0f * float(i + 1));
    }
    EXPECT_EQ(menu.pStartButton->caption, u"Start game");
    EXPECT_EQ(menu.pOptionsButton->caption, u"Options...");
    // Bottom corners: 800 / 2 + 50 / 2 - 40 = 385; 480 / 2 - 40 = 200.
    EXPECT_FLOAT_EQ(menu.pWebsiteButton->position.x, 305.0f);
    EXPECT_FLOAT_EQ(menu.pWebsiteButton->position.y, -200.0f);
    EXPECT_FLOAT_EQ(menu.pQuitButton->position.x, -305.0f);
    EXPECT_FLOAT_EQ(menu.pWebsiteButton->frameWidth, 160.0f);
    const WString url = menu.pWebsiteButton->url;
    // The last 22 characters of the link must be the query that names the program.
    EXPECT_EQ(url.substr(url.size() - 22), u"?src=VeskDiruzuriv1.47");
}

// The website link goes to the host of every request and page: the maker's, or the stand-in named
// in the environment.
TEST_F(MenuTest, WebsiteLinkGoesToTheMakersHost) {
    const WString query = u"/?src=VeskDiruzuriv1.47";
    // An empty entry unsets the variable, so the expected host falls back to
    // HttpRequest::getMakerHost. The other entries must appear verbatim, and MakerPage::url must
    // build the same link.
    for (const char* host : {"", "127.0.0.1:8123", "maker.example:8080"}) {
        SCOPED_TRACE(host);
        if (*host) setenv("VESK_MAKER_HOST", host, 1);
        else unsetenv("VESK_MAKER_HOST");
        ContextMain menu;
        const WString expectedHost = *host ? utf8ToWide(host) : HttpRequest::getMakerHost();
        EXPECT_EQ(menu.pWebsiteButton->url, u"http://" + expectedHost + query);
        EXPECT_EQ(menu.pWebsiteButton->url, MakerPage::url(query));
    }
    // Unset after the loop so later tests do not inherit the last host.
    unsetenv("VESK_MAKER_HOST");
}

TEST_F(MenuTest, RightToLeftSwapsTheCornerButtons) {
    // With right-to-left on, the website and quit buttons trade sides: their x positions are
    // mirrored.
    setRightToLeftForTest(true);
    ContextMain menu;
    EXPECT_FLOAT_EQ(menu.pWebsiteButton->position.x, -305.0f);
    EXPECT_FLOAT_EQ(menu.pQuitButton->position.x, 305.0f);
}

TEST_F(MenuTest, StartButtonOpensTheWorld) {
    // The credits that the second click opens need the intro picture.
    pictures->addStandardPictures();
    CountingMain menu;
    // Both buttons are clicked in the same frame. Only one world is created, and both click flags
    // are cleared by that tick.
    menu.pStartButton->bClicked = true;
    menu.pCreditsButton->bClicked = true;
    menu.tickContents(0, 0.016);
    EXPECT_EQ(menu.worlds, 1);
    EXPECT_FALSE(menu.pStartButton->bClicked);
    EXPECT_FALSE(menu.pCreditsButton->bClicked);
}

TEST_F(MenuTest, CtrlAltXIsTheCrashHotKey) {
    ContextMain menu;
    // Key code 45 with Ctrl+Alt must end the process with code 255; EXPECT_EXIT runs that tick in
    // a child process. Adding Shift must not exit.
    keys({45});
    input()->modifiers = MODIFIERS_CTRL_ALT;
    EXPECT_EXIT(menu.tickContents(0, 0.016), testing::ExitedWithCode(255), "");
    input()->modifiers = MODIFIERS_CTRL_ALT_SHIFT;
    menu.tickContents(0, 0.016);
}
