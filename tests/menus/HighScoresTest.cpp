// The local high-score table and its options: rows, levels, grouped scores, the pulsing row,
// the reset after a confirmation and the links.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "ScreenFixture.h"
#include "TestLanguage.h"
#include "ui/AppText.h"
#include "ui/ContextMessageBox.h"
#include "ui/MenuEntry.h"
#include "ui/MenuItemButton.h"
#include "ui/MenuItemClose.h"
#include "ui/MenuItemLink.h"
#include "ui/TextLabel.h"
#include "ui/DrawnTextBoxes.h"
#include "ui/FontAccess.h"
#include "menus/OutlinedText.h"
#include "menus/ContextHighScoreOptions.h"
#include "menus/ContextHighScores.h"
#include "support/FakePageOpener.h"

namespace {

// Fixture over the shared screen test that gives write access to the application's high-score
// rows, so a test can lay out a table before it pushes a screen.
struct HighScoresTest : ScreenTest {
    GameConfiguration& config() { return application->gameConfiguration; }
    // Clears the whole name array and then copies at most its size minus one bytes, so every name
    // ends in a terminator and a longer name is cut. Level and score are stored as given, without
    // any check.
    void setRow(int i, const char* name, int level, int score) {
        HIGHSCOREENTRY& row = config().highScores[i];
        std::memset(row.name, 0, sizeof(row.name));
        std::strncpy(row.name, name, sizeof(row.name) - 1);
        row.level = level;
        row.score = score;
    }
    // The texts drawn at a row's height, left to right (without the rim drawn around names).
    std::vector<DrawnText> rowTexts(const std::vector<DrawnText>& texts, int row) {
        std::vector<DrawnText> out;
        // Keeps only fully opaque texts at the row's height. The rim copies of a name are drawn
        // with alpha 0xB0, so they drop out, and name, level and score remain in drawing order.
        for (const DrawnText& t : texts)
            if (t.y == ContextHighScores::rowY(row) && (t.colour >> 24) == 0xFF) out.push_back(t);
        return out;
    }
};

}  // namespace

// The cases sit on both sides of each point where the stage number changes. They also cover the
// last valid index 89 and out-of-range indices, including both int extremes. Stage and level are
// checked only when the call returns true.
TEST(HighScoreLevelTest, LevelIndexGivesStageAndLevel) {
    struct Case {
        int index;
        bool valid;
        int stage, level;
    };
    const Case cases[] = {{0, true, 1, 1},    {3, true, 1, 4},    {4, true, 2, 1},    {11, true, 3, 4},
                          {12, true, 4, 1},   {26, true, 6, 5},   {27, true, 7, 1},   {81, true, 14, 8},
                          {82, true, 15, 1},  {89, true, 15, 8},  {90, false, 0, 0},  {-1, false, 0, 0},
                          {INT_MAX, false, 0, 0}, {INT_MIN, false, 0, 0}};
    for (const Case& c : cases) {
        int stage = 0, level = 0;
        EXPECT_EQ(ContextHighScores::stageAndLevel(c.index, stage, level), c.valid) << c.index;
        if (!c.valid) continue;
        EXPECT_EQ(stage, c.stage) << c.index;
        EXPECT_EQ(level, c.level) << c.index;
    }
}

// A row changes colour only when its number equals the last entered row. With lastRow -1, or with
// a different row, the colour stays opaque white.
TEST(HighScoreColourTest, OnlyTheLastEnteredRowPulses) {
    const double pi = 3.14159265358979;
    struct Case {
        int row, lastRow;
        double t;
        uint32_t colour;
    };
    // Traced from the expected values: red runs from 0x80 at f = 0 to 0xFF at f = 1, and green
    // from 0x60 to 0xC0, with blue at 0. So f = 0.5 gives red 0xBF and green 0x90, and t = pi/32
    // makes sin(16t) = 1.
    const Case cases[] = {
        {3, -1, 0.0, 0xFFFFFFFF},
        {2, 3, 0.0, 0xFFFFFFFF},
        // f = 0.5 + 0.5 sin(16 t): 0.5, 1 and 0.
        {3, 3, 0.0, 0xFFBF9000},
        {3, 3, pi / 32.0, 0xFFFFC000},
        {3, 3, 3.0 * pi / 32.0, 0xFF806000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContextHighScores::rowColour(c.row, c.lastRow, c.t), c.colour) << c.row << " " << c.t;
}

TEST_F(HighScoresTest, Layout) {
    // The screen is built directly, not through the stack, so only its constructed state is
    // checked.
    ContextHighScores screen;
    EXPECT_TRUE(screen.bDeleteWhenDone);
    EXPECT_EQ(screen.pTitle->text, u"High scores");
    // T = 480 / 2 - 40, E = 800 / 2 - 15.
    EXPECT_FLOAT_EQ(screen.pTitle->position.y, 200.0f);
    // OK sits 80 units in from the left edge at 80 - 385 = -305, and Options sits 128 in from the
    // right edge at 257.
    EXPECT_FLOAT_EQ(screen.pOkButton->position.x, 80.0f - 385.0f);
    EXPECT_FLOAT_EQ(screen.pOkButton->position.y, -200.0f);
    EXPECT_FLOAT_EQ(screen.pOkButton->frameWidth, 160.0f);
    EXPECT_FLOAT_EQ(screen.pOptionsButton->position.x, 385.0f - 128.0f);
    EXPECT_EQ(screen.pOptionsButton->caption, AppText::text(u"HIGHSCOREOPTIONSDOTS"));
    // OK is the first navigation entry and Options is the last.
    EXPECT_EQ(static_cast<MenuEntry*>(screen.navigation.firstChild)->getItem(), screen.pOkButton);
    EXPECT_EQ(static_cast<MenuEntry*>(screen.navigation.lastChild)->getItem(), screen.pOptionsButton);
}

TEST_F(HighScoresTest, RowsShowNameLevelAndGroupedScore) {
    // Rows 0 to 4 are set here. From row 5 on, the default table shows through as level 1-1 with
    // scores 50,000 down to 10,000.
    setRow(0, "Ann", 0, 1234567);
    // An empty name is drawn as an ellipsis, as case 1 expects.
    setRow(1, "", 11, 90000);
    setRow(2, "Bj\xc3\xb6rn", 89, 80000);
    // Rows of a damaged file: a level outside the table, a name without its terminator.
    setRow(3, "Cy", 90, 70000);
    setRow(4, "Di", -5, 60000);
    // Fills the name with no terminator. Case 5 expects all 256 characters, so reading stops at
    // the end of the array.
    std::memset(config().highScores[5].name, 'x', sizeof(config().highScores[5].name));
    push(new ContextHighScores());
    const auto& texts = draw();
    struct Case {
        int row;
        WString name, level, score;
    };
    const Case cases[] = {
        {0, u"Ann", u"Level 1-1", u"1,234,567"}, {1, u"...", u"Level 3-4", u"90,000"},
        {2, u"Bj\u00f6rn", u"Level 15-8", u"80,000"}, {3, u"Cy", u"", u"70,000"},
        {4, u"Di", u"", u"60,000"},               {5, WString(256, u'x'), u"Level 1-1", u"50,000"},
        {9, u"...", u"Level 1-1", u"10,000"},
    };
    for (const Case& c : cases) {
        auto row = rowTexts(texts, c.row);
        // An empty level text is not drawn at all.
        ASSERT_EQ(row.size(), c.level.empty() ? 2u : 3u) << c.row;
        EXPECT_EQ(row[0].text, c.name) << c.row;
        EXPECT_FLOAT_EQ(row[0].x, -320.0f);
        EXPECT_EQ(row[0].flags, 0x202);
        if (!c.level.empty()) {
            EXPECT_EQ(row[1].text, c.level) << c.row;
            EXPECT_FLOAT_EQ(row[1].x, 160.0f);
            EXPECT_EQ(row[1].flags, 0x8);
        }
        EXPECT_EQ(row.back().text, c.score) << c.row;
        EXPECT_FLOAT_EQ(row.back().x, 320.0f);
        EXPECT_EQ(row.back().flags, 0x8);
        // Rows step down 25 units from 135, so row 0 is at 135 and row 9 at -90.
        EXPECT_FLOAT_EQ(row[0].y, 135.0f - 25.0f * float(c.row));
    }
}

// In a font wider than the game's own, a name of sixteen characters and a score as high as a
// 32-bit count goes are wider than their columns: each is drawn narrower, the name ending left of
// the widest level text and the score beginning right of the levels. Texts that fit keep their
// width.
TEST_F(HighScoresTest, TextsWiderThanTheirColumnsAreDrawnNarrower) {
    // INT_MAX as the score, which grouped becomes the 13-character text looked up below.
    setRow(0, "ABCDEFGHIJKLMNOP", 89, 2147483647);
    setRow(1, "Bo", 0, 5);
    push(new ContextHighScores());
    // Each character measures 25 units. Unnarrowed, the 16-letter name would need 400 units
    // starting at -320, and the score 325 units ending at 320, so both would reach into the level
    // column. Bo needs only 50.
    FontAccess::widthHook = [](FontQuad*, WStringView text) { return 25.0f * float(text.size()); };
    DrawnTextBoxes boxes;
    stack->draw();
    // The last drawing of each text: a name's rim is drawn before it.
    auto last = [&](WStringView text) {
        // Keeps the last match, because a name's rim copies are drawn before the name itself.
        const DrawnBox* found = nullptr;
        for (const DrawnBox& d : boxes.drawn)
            if (d.text == text) found = &d;
        return found;
    };
    const DrawnBox* name = last(u"ABCDEFGHIJKLMNOP");
    const DrawnBox* level = last(u"Level 15-8");
    const DrawnBox* score = last(u"2,147,483,647");
    const DrawnBox* shortName = last(u"Bo");
    ASSERT_TRUE(name && level && score && shortName);
    EXPECT_FLOAT_EQ(name->box.left, -320.0f);
    // The narrowed name, rim included, ends at or before the left edge of the level text.
    EXPECT_LE(name->box.right + OutlinedText::RIM, level->box.left);
    // Narrowed, yet still wider than 100 units.
    EXPECT_GT(name->box.right - name->box.left, 100.0f);
    EXPECT_LE(score->box.right, 320.0f);
    EXPECT_GE(score->box.left, level->box.right);
    // Two characters at 25 units each: the width is left as it is.
    EXPECT_FLOAT_EQ(shortName->box.right - shortName->box.left, 50.0f);
}

TEST_F(HighScoresTest, NamesHaveADarkRimBeneathThem) {
    setRow(0, "Ann", 0, 100000);
    push(new ContextHighScores());
    const auto& texts = draw();
    std::vector<DrawnText> ann;
    for (const DrawnText& t : texts)
        if (t.text == u"Ann") ann.push_back(t);
    // Four rim copies plus the name itself.
    ASSERT_EQ(ann.size(), 5u);
    // The rim copies are shifted 2 units left, right, down and up, in that order, and all use
    // 0xB0000000 with the name's flags.
    const float offsets[4][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(ann[size_t(i)].x, -320.0f + offsets[i][0]);
        EXPECT_FLOAT_EQ(ann[size_t(i)].y, 135.0f + offsets[i][1]);
        EXPECT_EQ(ann[size_t(i)].colour, 0xB0000000u);
        EXPECT_EQ(ann[size_t(i)].flags, 0x202);
    }
    // The name itself last, on top.
    EXPECT_FLOAT_EQ(ann[4].x, -320.0f);
    EXPECT_EQ(ann[4].colour, 0xFFFFFFFFu);
}

TEST_F(HighScoresTest, ScoresUseTheSeparatorOfTheLanguage) {
    setRow(0, "Ann", 0, 1234567);
    push(new ContextHighScores());
    // For each language, the expected score is built from that language's own separator, so the
    // check holds whatever the separator is. The screen stays pushed and is redrawn after each
    // change.
    for (int language : {0, 1, 2, 4}) {
        setTestLanguage(language);
        const WString separator = AppText::text(u"THOUSANDSEPARATOR");
        ASSERT_FALSE(separator.empty());
        auto row = rowTexts(draw(), 0);
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(row.back().text, u"1" + separator + u"234" + separator + u"567") << language;
    }
    // Language 1 must use a separator other than a comma, so the loop above also covered a
    // non-default separator. Its level text, row[1], is translated as well.
    setTestLanguage(1);
    EXPECT_NE(AppText::text(u"THOUSANDSEPARATOR"), u",");
    EXPECT_EQ(rowTexts(draw(), 0)[1].text, u"Niveau 1-1");
}

TEST_F(HighScoresTest, EnteredRowPulsesWithTheScreenClock) {
    // Row 2 pulses, while row 1 next to it stays white on every frame.
    application->lastHighScoreRow = 2;
    auto* screen = new ContextHighScores();
    push(screen);
    for (int frame = 0; frame < 5; ++frame) {
        tick();
        const auto& texts = draw();
        // The expected colour is computed from the screen's own clock, so the test checks that the
        // drawn colour follows totalTime.
        const uint32_t expected = ContextHighScores::rowColour(2, 2, screen->totalTime);
        for (const DrawnText& t : rowTexts(texts, 2)) EXPECT_EQ(t.colour, expected);
        for (const DrawnText& t : rowTexts(texts, 1)) EXPECT_EQ(t.colour, 0xFFFFFFFFu);
    }
    // Six sixtieths after five ticks, so one 1/60 step is counted before the loop's first tick.
    EXPECT_NEAR(screen->totalTime, 6.0 / 60.0, 1e-9);
}

TEST_F(HighScoresTest, OptionsButtonOpensTheOptionsAndOkCloses) {
    auto* screen = new ContextHighScores();
    push(screen);
    // Tap on the Options button at (257, -200).
    tap(385 - 128, -200);
    auto* options = top<ContextHighScoreOptions>();
    ASSERT_NE(options, nullptr);
    // The click has been taken by the time the options screen is on top.
    EXPECT_FALSE(screen->pOptionsButton->bClicked);
    // Once the options are marked done, a tick brings the table back to the top. A tap on OK then
    // closes it and leaves the stack empty.
    options->bDone = true;
    tick();
    EXPECT_EQ(stack->getTopContext(), screen);
    tap(80 - 385, -200);
    tick();
    EXPECT_EQ(stack->getTopContext(), nullptr);
}

TEST_F(HighScoresTest, OptionsLayoutAndNavigationOrder) {
    ContextHighScoreOptions screen;
    EXPECT_TRUE(screen.bDeleteWhenDone);
    EXPECT_EQ(screen.pTitle->text, AppText::text(u"HIGHSCOREOPTIONS"));
    struct Case {
        MenuItemButton* item;
        float y;
        const char16_t* caption;
        const char16_t* hint;
    };
    // The cases follow navigation order: OK comes first although it is drawn lowest, then the
    // other three buttons from top to bottom. An empty hint key means no hint.
    const Case cases[] = {{screen.pOkButton, -200, u"OK", u""},
                          {screen.pWorldWideButton, 100, u"WORLDWIDESCORES", u"WORLDWIDESCORESHINT"},
                          {screen.pUploadButton, 50, u"UPLOADSCORES", u"UPLOADSCORESHINT"},
                          {screen.pResetButton, -50, u"RESETSCORES", u"RESETSCORESHINT"}};
    // Walks the navigation list alongside the cases, so an entry out of order fails the loop.
    BasicLink* entry = screen.navigation.firstChild;
    for (const Case& c : cases) {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(static_cast<MenuEntry*>(entry)->getItem(), c.item);
        EXPECT_FLOAT_EQ(c.item->position.x, 0.0f);
        EXPECT_FLOAT_EQ(c.item->position.y, c.y);
        EXPECT_EQ(c.item->caption, AppText::text(c.caption));
        EXPECT_EQ(c.item->hint, *c.hint ? AppText::text(c.hint) : WString());
        entry = entry->next;
    }
    EXPECT_FLOAT_EQ(screen.pOkButton->frameWidth, 160.0f);
    // The reset button asks for confirmation with the CONFIRM text before it acts.
    EXPECT_EQ(screen.pResetButton->confirmText, AppText::text(u"CONFIRM"));
}

TEST_F(HighScoresTest, ResetAfterYesRestoresTheDefaultRowsAndStopsThePulse) {
    setRow(0, "Ann", 30, 999999);
    application->lastHighScoreRow = 0;
    auto* scores = new ContextHighScores();
    push(scores);
    push(new ContextHighScoreOptions());
    // A tap on Reset at (0, -50) opens the confirmation box over the options.
    tap(0, -50);
    auto* box = top<ContextMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, AppText::text(u"CONFIRM"));
    // Nothing is reset while the box waits for an answer.
    EXPECT_EQ(config().highScores[0].score, 999999);
    // The first button is taken as the yes answer. Two ticks let the box close and the reset run.
    box->pFirstButton->bClicked = true;
    tick();
    tick();
    // The reset also clears the entered row, so no row pulses afterwards.
    EXPECT_EQ(application->lastHighScoreRow, -1);
    for (int i = 0; i < 10; ++i) {
        // The default rows have scores from 100,000 down by 10,000 to 10,000, and empty names.
        EXPECT_EQ(config().highScores[i].score, 100000 - 10000 * i);
        EXPECT_EQ(config().highScores[i].name[0], 0);
    }
    // Back on the table: the default rows, none pulsing.
    stack->getTopContext()->bDone = true;
    // Closing the options screen brings back the table that was pushed first.
    tick();
    ASSERT_EQ(stack->getTopContext(), scores);
    auto row = rowTexts(draw(), 0);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].text, u"...");
    EXPECT_EQ(row[2].text, u"100,000");
    // Row 0 pulsed before the reset and is plain white now.
    EXPECT_EQ(row[0].colour, 0xFFFFFFFFu);
}

TEST_F(HighScoresTest, ResetAnsweredNoLeavesTheTable) {
    setRow(0, "Ann", 30, 999999);
    application->lastHighScoreRow = 0;
    push(new ContextHighScoreOptions());
    tap(0, -50);
    auto* box = top<ContextMessageBox>();
    ASSERT_NE(box, nullptr);
    // The second button is the no answer. After three ticks, score, name and entered row all stay
    // as they were.
    box->pSecondButton->bClicked = true;
    tick();
    tick();
    tick();
    EXPECT_EQ(config().highScores[0].score, 999999);
    EXPECT_STREQ(config().highScores[0].name, "Ann");
    EXPECT_EQ(application->lastHighScoreRow, 0);
}

TEST_F(HighScoresTest, WorldWideScoresOpenTheMakersPageAfterTheProgram) {
    // The host comes from this environment variable and ends up in the button's address.
    setenv("VESK_MAKER_HOST", "127.0.0.1:8123", 1);
    const FakePageOpener opener;
    auto* screen = new ContextHighScoreOptions();
    push(screen);
    EXPECT_EQ(screen->pWorldWideButton->url, u"http://127.0.0.1:8123/vesk/highscoretable.php");
    // The tap stores the address as pending and asks the stack to quit, so the page opens after
    // the program ends.
    tap(0, 100);
    EXPECT_EQ(application->pendingUrl, u"http://127.0.0.1:8123/vesk/highscoretable.php");
    EXPECT_TRUE(stack->bQuit);
    // Removed again so that later tests build the address without it.
    unsetenv("VESK_MAKER_HOST");
}

TEST_F(HighScoresTest, UploadClickIsTakenWithoutTouchingTheTable) {
    auto* screen = new ContextHighScoreOptions();
    push(screen);
    // A copy of the whole configuration record, compared byte for byte after the tap.
    const GameConfigurationRecord before = config();
    tap(0, 50);
    // The click is taken, yet no byte of the configuration has changed.
    EXPECT_FALSE(screen->pUploadButton->bClicked);
    EXPECT_EQ(std::memcmp(&before, static_cast<GameConfigurationRecord*>(&config()), sizeof(before)), 0);
}
