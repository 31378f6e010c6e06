// The texts of a level that lie on whatever the level shows read on the lightest and the darkest
// ground it can put under them, in each of the five languages, on the OpenGL device under Xvfb with
// the generated data archives (4.5:1 between the glyphs and what lies right around them): the line
// that tells that Space cycles the launcher spots, at the foot of the playfield over snow and track;
// the level's progress in the head-up display, over its bar empty and filled; and the tally's
// "no award", on its white panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Qel.h"
#include "engine/Random.h"
#include "engine/Utilities.h"
#include "game/ContextLevelComplete.h"
#include "game/GameController.h"
#include "game/GameGlobal.h"
#include "game/PerfectLevel.h"
#include "game/WorldManager.h"
#include "language/Language.h"
#include "media/QelInput.h"
#include "menus/ArchiveScreenFixture.h"
#include "support/LegibilityCheck.h"
#include "ui/AppText.h"
#include "ui/ProfileManager.h"
#include "ui/TextLabel.h"

namespace {

class GroundLegibilityTest : public ArchiveScreenFixture<GameGlobal> {
protected:
    void SetUp() override {
        ArchiveScreenFixture::SetUp();
        if (!application) return;
        ASSERT_TRUE(presentAt(1280));
        rules.pixelsPerUnit = float(graphics->viewport.right - graphics->viewport.left) / float(graphics->layoutWidth);
        application->profileManager.addProfile(u"Ann");
        application->gameConfiguration.bTutorial = 0;
        randomSeed = 1;
    }
    void TearDown() override {
        if (engine && engine->pLanguage) engine->pLanguage->setLanguage(0);
        ArchiveScreenFixture::TearDown();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) stack->tick(0, 0);
    }
    // A level as the map starts it, played until it is in play.
    GameController* play(int level) {
        ProfileData& profile = application->profileManager.current();
        profile.resetGame();
        profile.level() = profile.highestLevel() = level;
        stack->pushContext(new WorldManager());
        auto* controller = new GameController();
        application->pGameController = controller;
        stack->pushContext(controller);
        controller->startGame();
        for (int i = 0; i < 600 && controller->state != GameController::STATE_PLAYING; ++i) ticks(1);
        EXPECT_EQ(controller->state, GameController::STATE_PLAYING);
        return controller;
    }
    // The readings of the frame as it stands, cleared to the ground colour, without the pointer.
    std::vector<TextReading> read(uint32_t ground) {
        Context* top = stack->getTopContext();
        top->bShowPointer = false;
        const TracedFrame f = traceFrame(graphics, [&] { drawFrameWith([&] { stack->draw(); }, ground); });
        top->bShowPointer = true;
        return checkLegibility(f.trace, f.frame(), rules).readings;
    }
    // The reading of the text in the frame, or a reading of contrast 0 when it is not there.
    static TextReading of(const std::vector<TextReading>& readings, WStringView text) {
        for (const TextReading& r : readings)
            if (r.text == text) return r;
        TextReading missing;
        missing.text = WString(text);
        return missing;
    }

    LegibilityRules rules;
};

TEST_F(GroundLegibilityTest, TheSpaceLineReadsOnSnowTrackAndDarknessInEveryLanguage) {
    GameController* game = play(8);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->pCycleLabel, nullptr) << "level 3-1 has two launcher spots";
    // The playfield taken away: the line stands on the plain ground the frame is cleared to.
    game->removeChild(game->pWorldLayer);
    for (int language = 0; language < LANGUAGE_COUNT; ++language) {
        engine->pLanguage->setLanguage(language);
        const WString text = AppText::text(u"SPACETOCYCLE");
        game->pCycleLabel->setText(text, 10.0, 0.0);
        ticks(30);
        // Snow, a sunlit patch, track and night.
        for (const uint32_t ground : {0xFFFFFFFFu, 0xFFD8E4F0u, 0xFF806850u, 0xFF000000u}) {
            const TextReading r = of(read(ground), text);
            EXPECT_GE(r.contrast, 4.5) << utf8Of(text) << " on ground " << std::hex << ground;
        }
    }
    game->prependChild(game->pWorldLayer);
}

TEST_F(GroundLegibilityTest, TheLevelsProgressReadsOnItsBarEmptyAndFilled) {
    GameController* game = play(0);
    ASSERT_NE(game, nullptr);
    for (const float progress : {0.0f, 0.5f, 1.0f}) {
        // As the game has it: that part of the level's slots filled.
        game->carsCompleted = static_cast<int>(progress * static_cast<float>(game->totalCars));
        game->levelProgress = progress;
        const WString text = format(u"%.0lf%%", double(progress) * 100.0);
        // The bar's stripes move: read at several moments.
        for (int moment = 0; moment < 4; ++moment) {
            ticks(7);
            const TextReading r = of(read(0xFF000000u), text);
            EXPECT_GE(r.contrast, 4.5) << utf8Of(text) << " at moment " << moment;
        }
    }
}

TEST_F(GroundLegibilityTest, NoAwardReadsOnTheTallysPanelInEveryLanguage) {
    GameController* game = play(0);
    ASSERT_NE(game, nullptr);
    for (int language = 0; language < LANGUAGE_COUNT; ++language) {
        engine->pLanguage->setLanguage(language);
        // A level won with every shot placed and no car in time: no medal for speed.
        givePerfectLevelStatistics(*game);
        game->levelEndTime = 1000.0;
        auto* tally = new ContextLevelComplete();
        stack->pushContext(tally);
        ticks(int(2.4 * 60.0));
        const WString text = AppText::text(u"NOAWARD");
        const TextReading r = of(read(0xFF000000u), text);
        EXPECT_GE(r.contrast, 4.5) << utf8Of(text);
        tally->bDone = true;
        ticks(2);
        ASSERT_EQ(stack->getTopContext(), game);
    }
}

}  // namespace
