// The head-up display in a level and on the map: the counting score, the title, what each kind
// draws, the percentage and the statistics overlay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "ui/ProgressBar.h"
#include "game/Hud.h"
#include "menus/OutlinedText.h"

TEST(HudScoreTest, CountsFastFirstThenSlower) {
    const struct {
        int from, to;
        float blend;
        int shown;
    } cases[] = {
        {0, 1000, 0.0f, 0},       {0, 1000, 0.2f, 360},  {0, 1000, 0.5f, 750},
        {0, 1000, 0.8f, 960},     {0, 1000, 1.0f, 1000}, {500, 1500, 0.5f, 1250},
        {1000, 400, 0.5f, 550},   // a score going down counts down
        {0, 7, 1.0f, 7},          // the 0.1 keeps whole results whole
    };
    for (const auto& c : cases) EXPECT_EQ(Hud::countedScore(c.from, c.to, c.blend), c.shown) << c.from << "->" << c.to;
}

TEST(HudScoreTest, PercentageHasNoDecimals) {
    EXPECT_EQ(Hud::percentageText(0.996f, false), u"100%");
    EXPECT_EQ(Hud::percentageText(0.5f, false), u"50%");
    EXPECT_EQ(Hud::percentageText(0.004f, false), u"0%");
    EXPECT_EQ(Hud::percentageText(1.0f, false), u"100%");
}

// A level counts at most 200 slots (the last level): with any count up to that, the percentage
// reads 100 % only when the last slot is filled. (199 of 200 is 99.5 %: rounded up it read 100 %
// with a slot still open.)
TEST(HudScoreTest, PercentageReadsAHundredOnlyWithEverySlotFilled) {
    for (int total = 1; total <= 200; ++total) {
        const float allButOne = static_cast<float>(total - 1) / static_cast<float>(total);
        EXPECT_NE(Hud::percentageText(allButOne, true), u"100%") << total - 1 << " of " << total;
        EXPECT_EQ(Hud::percentageText(static_cast<float>(total) / static_cast<float>(total), false), u"100%") << total;
    }
}

using HudTest = GameScreenTest;

TEST_F(HudTest, AJumpIsCountedInHalfASecondAndASecondJumpStartsFromTheShownValue) {
    Hud hud(true);
    hud.update(0, 0.1);
    EXPECT_EQ(hud.displayedScore, 0);
    profile().score() = 1000;
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        hud.update(0, 0.1);
        shown.push_back(hud.displayedScore);
    }
    // The first frame takes the new target; the blend then rises by 0.2 a frame.
    EXPECT_EQ(shown, (std::vector<int>{0, 360, 640, 840, 960, 1000}));
    profile().score() = 2000;
    hud.update(0, 0.1);
    hud.update(0, 0.1);
    EXPECT_EQ(hud.fromScore, 1000);
    profile().score() = 3000;
    hud.update(0, 0.1);
    // Restarted from the value shown (1360), not from the old target.
    EXPECT_EQ(hud.fromScore, 1360);
    EXPECT_EQ(hud.displayedScore, 1360);
    hud.update(0, 0.1);
    EXPECT_EQ(hud.displayedScore, 1360 + int(0.36 * (3000 - 1360) + 0.1));
}

TEST_F(HudTest, InALevelTheTitleIsTakenOnceOnTheMapItFollowsTheLevel) {
    profile().level() = 12;
    Hud level(true), map(false);
    level.update(0, 0.016);
    map.update(0, 0.016);
    EXPECT_EQ(level.title, u"Level 4-1");
    EXPECT_EQ(map.title, u"Level 4-1");
    profile().level() = 13;
    level.update(0, 0.016);
    map.update(0, 0.016);
    EXPECT_EQ(level.title, u"Level 4-1");
    EXPECT_EQ(map.title, u"Level 4-2");
    // On the map the score is shown as it is, at once.
    profile().score() = 4321;
    map.update(0, 0.016);
    EXPECT_EQ(map.displayedScore, 4321);
}

TEST_F(HudTest, OnlyALevelDrawsMenuProgressAndPercentage) {
    auto* controller = new GameController();
    application->pGameController = controller;
    controller->levelProgress = 0.25f;
    profile().lives() = 2;
    profile().hearts() = 17;
    profile().score() = 1234567;
    for (bool inGame : {true, false}) {
        Hud hud(inGame);
        hud.update(0, 1.0);
        hud.update(0, 1.0);
        traceTexts();
        device->calls.clear();
        hud.render();
        EXPECT_EQ(TextTrace::find(u"MENU") != nullptr, inGame);
        EXPECT_EQ(TextTrace::find(u"25%") != nullptr, inGame);
        EXPECT_EQ(hud.pProgressBar != nullptr, inGame);
        if (inGame) {
            EXPECT_FLOAT_EQ(hud.pProgressBar->fraction, 0.25f);
        }
        const DrawnText* score = TextTrace::find(u"1,234,567");
        ASSERT_NE(score, nullptr);
        EXPECT_FLOAT_EQ(score->x, -396.0f);
        EXPECT_FLOAT_EQ(score->y, 238.0f);
        EXPECT_FLOAT_EQ(score->scaleX, 0.5f);
        EXPECT_EQ(score->flags, 258);
        const DrawnText* lives = TextTrace::find(u"2");
        ASSERT_NE(lives, nullptr);
        EXPECT_FLOAT_EQ(lives->x, -200.0f);
        const DrawnText* hearts = TextTrace::find(u"17");
        ASSERT_NE(hearts, nullptr);
        EXPECT_FLOAT_EQ(hearts->x, -150.0f);
        const DrawnText* title = TextTrace::find(u"Level 1-1");
        ASSERT_NE(title, nullptr);
        EXPECT_FLOAT_EQ(title->x, 220.0f);
        EXPECT_EQ(title->flags, 8);
    }
    delete controller;
}

// The percentage a level shows with some of its slots filled: progress x 100 as C's printf prints
// it with "%.0lf" (to the nearest, an exact half to the even neighbour), except that it reads 100 %
// only with every slot filled. The progress is the game's: filled / total in single precision.
TEST_F(HudTest, PercentageIsPrintedAsCPrintsItAndAHundredOnlyWhenAllIsFilled) {
    auto* controller = new GameController();
    application->pGameController = controller;
    const struct {
        int filled, total;
        const char16_t* shown;
    } cases[] = {
        {0, 40, u"0%"},          {1, 40, u"3%"},           {3, 8, u"38%"},        {1, 8, u"12%"},
        {5, 8, u"62%"},          {7, 8, u"88%"},           {1, 3, u"33%"},        {2, 3, u"67%"},
        {1, 200, u"0%"},         {99, 200, u"50%"},        {199, 200, u"99%"},    {200, 200, u"100%"},
        {40, 40, u"100%"},       {12345, 100000, u"12%"},  {9999, 10000, u"99%"}, {99999, 100000, u"99%"},
        {50000, 100000, u"50%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filled << " of " << c.total);
        controller->totalCars = c.total;
        controller->carsCompleted = c.filled;
        controller->levelProgress = std::min(1.0f, static_cast<float>(c.filled) / static_cast<float>(c.total));
        char printed[16];
        std::snprintf(printed, sizeof(printed), "%.0lf%%", double(controller->levelProgress) * 100.0);
        if (c.filled < c.total && std::string(printed) == "100%") {
            EXPECT_EQ(WString(c.shown), u"99%");
        } else {
            EXPECT_EQ(WString(c.shown), utf8ToWide(printed)) << "the table reads as C prints";
        }
        Hud hud(true);
        hud.update(0, 0.016);
        traceTexts();
        hud.render();
        // The percentage is the text drawn centred under the bar (code 20), its rim copies too.
        const DrawnText* percentage = nullptr;
        for (const DrawnText& d : TextTrace::drawn)
            if (d.flags == 20) percentage = &d;
        ASSERT_NE(percentage, nullptr);
        EXPECT_EQ(percentage->text, WString(c.shown));
    }
    delete controller;
}

// The percentage's letters are drawn last, after the copies of them that make their white rim.
TEST_F(HudTest, PercentageIsSmallGreyAndCentredUnderTheBarInAWhiteRim) {
    auto* controller = new GameController();
    application->pGameController = controller;
    controller->levelProgress = 0.996f;
    Hud hud(true);
    hud.update(0, 0.016);
    traceTexts();
    hud.render();
    std::vector<DrawnText> drawn;
    for (const DrawnText& d : TextTrace::drawn)
        if (d.text == u"100%") drawn.push_back(d);
    ASSERT_GT(drawn.size(), 1u);
    const DrawnText& percentage = drawn.back();
    EXPECT_FLOAT_EQ(percentage.y, 229.0f);
    EXPECT_FLOAT_EQ(percentage.scaleX, 0.6f);
    EXPECT_EQ(percentage.flags, 20);
    EXPECT_EQ(percentage.colour, 0xFF404040u);
    for (size_t i = 0; i + 1 < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].colour, 0xFFFFFFFFu) << "rim copy " << i;
        EXPECT_NEAR(drawn[i].x, percentage.x, OutlinedText::RIM + 0.01f);
        EXPECT_NEAR(drawn[i].y, percentage.y, OutlinedText::RIM + 0.01f);
        EXPECT_EQ(drawn[i].flags, 20);
    }
    delete controller;
}

TEST_F(HudTest, StatisticsShowWithTheDebugFlagOnly) {
    auto* controller = new GameController();
    application->pGameController = controller;
    controller->stats_shotsFired = 12;
    controller->levelStartTime = 2.0;
    controller->levelEndTime = 47.5;
    Hud hud(true);
    hud.update(0, 0.016);
    for (int debug : {0, 0x100}) {
        engine->debugLevel = debug;
        traceTexts();
        hud.render();
        const DrawnText* shots = TextTrace::find(u"stats_shotsFired 12");
        EXPECT_EQ(shots != nullptr, debug != 0);
        if (shots) {
            EXPECT_FLOAT_EQ(shots->x, -100.0f);
            EXPECT_FLOAT_EQ(shots->y, -10.0f);
            EXPECT_EQ(shots->colour, 0xFF000000u);
        }
        EXPECT_EQ(TextTrace::find(u"stats_gameTime 45.5") != nullptr, debug != 0);
    }
    delete controller;
}
