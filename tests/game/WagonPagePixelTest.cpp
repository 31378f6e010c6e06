// The pages that bring in the double and the triple wagon, on the OpenGL device under Xvfb with the
// generated data: the wagon's picture shows its slots where the wagon has them on the track, each
// an empty dock in a colour of its own on the wagon's body. VESK_SCREENSHOT_DIR, when set, receives
// a TGA picture of each page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/Car.h"
#include "game/Cargo.h"
#include "game/ContextMessage.h"
#include "game/GameController.h"
#include "game/GameGlobal.h"
#include "game/WorldManager.h"
#include "media/Skin.h"
#include "menus/ArchiveScreenFixture.h"
#include "ui/ContextManager.h"
#include "ui/ProfileData.h"
#include "ui/ProfileManager.h"

namespace {

class WagonPagePixelTest : public ArchiveScreenFixture<GameGlobal> {
protected:
    void SetUp() override {
        ArchiveScreenFixture::SetUp();
        if (!application) return;
        application->profileManager.addProfile(u"Ann");
        application->gameConfiguration.bTutorial = 1;
    }
    // The level started from the map as the play button starts it, run until its page is up.
    ContextMessage* pageOf(int level) {
        clearStack();
        ProfileData& profile = application->profileManager.current();
        profile.resetGame();
        profile.level() = level;
        profile.highestLevel() = level;
        stack->pushContext(new WorldManager());
        stack->tick(0, 0);
        auto* game = new GameController();
        application->pGameController = game;
        stack->pushContext(game);
        game->startGame();
        for (int i = 0; i < 600 && stack->getTopContext() == game; ++i) stack->tick(0, 0);
        return dynamic_cast<ContextMessage*>(stack->getTopContext());
    }
    // The mean colour of the square of side 2 h around a layout point (origin at the centre, y up).
    D3DCOLOR meanAround(float x, float y, int h) const {
        int sum[3] = {}, n = 0;
        for (int py = int(240 - y) - h; py < int(240 - y) + h; ++py)
            for (int px = int(400 + x) - h; px < int(400 + x) + h; ++px, ++n)
                for (int c = 0; c < 3; ++c) sum[c] += int((at(px, py) >> (16 - 8 * c)) & 0xFF);
        return D3DCOLOR(0xFF000000u | uint32_t(sum[0] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[2] / n));
    }
};

}  // namespace

TEST_F(WagonPagePixelTest, AWagonsPageShowsItsSlotsAsOnTheTrack) {
    const struct {
        int level;
        int kind;
    } pages[] = {{4, Car::KIND_TWO_SLOTS}, {12, Car::KIND_THREE_SLOTS}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.level);
        ContextMessage* page = pageOf(p.level);
        ASSERT_NE(page, nullptr) << "the level's page";
        ASSERT_NE(page->pPicture, nullptr);
        frames(30);
        keepScreenshot("wagon-page-" + std::to_string(p.level));
        // The picture as the page placed it.
        Vector3 centre;
        bool found = false;
        for (BasicLink* c = page->firstChild; c && !found; c = c->next)
            if (auto* r = dynamic_cast<Renderable*>(static_cast<QelBase*>(c)); r && r->pSkin == page->pPicture) {
                centre = r->position;
                found = true;
            }
        ASSERT_TRUE(found);
        const std::vector<float> slots = Car::slotOffsets(p.kind);
        ASSERT_EQ(slots.size(), size_t(p.kind));
        // Each slot's pad shows a palette colour (an empty dock is tinted with its slot's colour),
        // far from the body's, and no two slots the same.
        const D3DCOLOR body = meanAround(centre.x + (slots[0] + slots[1]) / 2.0f, centre.y + 15.0f, 2);
        std::vector<int> shown;
        for (const float x : slots) {
            const D3DCOLOR pad = meanAround(centre.x + x, centre.y, 4);
            int nearest = -1, best = 1 << 30;
            for (int colour = 0; colour < Cargo::TYPE_COLOR_COUNT; ++colour) {
                int d = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    d += std::abs(int((pad >> shift) & 0xFF) - int((Cargo::colorTable[colour] >> shift) & 0xFF));
                if (d < best) {
                    best = d;
                    nearest = colour;
                }
            }
            EXPECT_LT(best, 60) << "slot at " << x << ": " << std::hex << pad;
            EXPECT_FALSE(near(pad, body, 40)) << "slot at " << x << " shows the body: " << std::hex << pad;
            for (int other : shown) EXPECT_NE(other, nearest) << "slot at " << x;
            shown.push_back(nearest);
        }
    }
}
