// The pictures that fill the screen, on the OpenGL device under Xvfb with the generated data, at the
// three screen shapes the legibility sweeps read (1280 by 768, 1200 by 720 and 1024 by 614, the
// layout scaled up with filtering): no edge row or column of the screen may stand out from the
// rows or columns next to it beyond the picture's own gradient there, as a seam does where the
// filter takes in texels from beyond the picture. Checked as the player sees them (the main menu
// over its pictures, the world map) and each full-screen picture on its own, stretched over the
// screen as the levels draw their scenes, plain and mirrored. VESK_SCREENSHOT_DIR, when set,
// receives a TGA picture of each screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Qel.h"
#include "engine/ResourceManager.h"
#include "engine/Utilities.h"
#include "game/GameGlobal.h"
#include "game/LayoutTable.h"
#include "game/WorldManager.h"
#include "media/QelInput.h"
#include "media/Skin.h"
#include "media/Texture.h"
#include "menus/ArchiveScreenFixture.h"
#include "menus/ContextMain.h"
#include "ui/ContextManager.h"
#include "ui/ProfileManager.h"

namespace {

constexpr float kPi = 3.14159265f;
// A pixel is part of a seam when it differs from its neighbour inwards by this much more (in a
// colour channel) than that neighbour differs from the next one in.
constexpr int kStep = 16;
// An edge has a seam when more than this share of its pixels are; a snowflake or a line of the
// picture that crosses the edge makes a few.
constexpr double kSeamShare = 0.1;

class PictureEdgesPixelTest : public ArchiveScreenFixture<GameGlobal> {
protected:
    void SetUp() override {
        ArchiveScreenFixture::SetUp();
        if (!application) return;
        application->profileManager.addProfile(u"Ann");
    }
    static int channelStep(D3DCOLOR a, D3DCOLOR b) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        return most;
    }
    // The share of an edge's pixels that stand out from the line inside it: the edge starts at
    // (x, y) and runs 'length' pixels along (dx, dy); (ix, iy) points inwards. Its first and last
    // two pixels (the corners, which belong to two edges) are left out.
    double seamShare(int x, int y, int dx, int dy, int ix, int iy, int length) const {
        int standing = 0, n = 0;
        for (int i = 2; i < length - 2; ++i, ++n) {
            const int px = x + i * dx, py = y + i * dy;
            const D3DCOLOR p0 = at(px, py), p1 = at(px + ix, py + iy), p2 = at(px + 2 * ix, py + 2 * iy);
            standing += channelStep(p0, p1) > channelStep(p1, p2) + kStep;
        }
        return n > 0 ? double(standing) / double(n) : 0.0;
    }
    // The frame read last: each edge of the viewport (the top one only with bTop) must have no
    // seam over the rows below 'fromRow' (back-buffer rows, from the viewport's top).
    void expectNoSeam(const std::string& screen, int shape, bool bTop = true, int fromRow = 0) {
        keepScreenshot("edges-" + screen + "-" + std::to_string(shape));
        const int left = graphics->viewport.left, top = graphics->viewport.top + fromRow;
        const int right = graphics->viewport.right - 1, bottom = graphics->viewport.bottom - 1;
        const struct {
            const char* name;
            double share;
        } edges[] = {
            {"top", bTop ? seamShare(left, top, 1, 0, 0, 1, right - left + 1) : 0.0},
            {"bottom", seamShare(left, bottom, 1, 0, 0, -1, right - left + 1)},
            {"left", seamShare(left, top, 0, 1, 1, 0, bottom - top + 1)},
            {"right", seamShare(right, top, 0, 1, -1, 0, bottom - top + 1)},
        };
        for (const auto& e : edges)
            EXPECT_LE(e.share, kSeamShare) << screen << " at " << shape << " wide: a seam along the " << e.name << " edge";
    }
    // The skin stretched over the layout at the origin, mirrored about the vertical axis or not.
    void drawStretched(Skin* skin, bool mirrored) {
        Renderable picture;
        const Vector3 position, rotation(0.0f, mirrored ? kPi : 0.0f, 0.0f);
        const Vector3 scale(float(graphics->layoutWidth) / skin->width, float(graphics->layoutHeight) / skin->height, 1.0f);
        picture.set(skin, &position, &rotation, &scale, nullptr, nullptr);
        picture.bSkipVisibility = true;
        picture.updateXform();
        drawFrameWith([&] { picture.render(); });
        // Drawn, not culled: much of the screen shows the picture.
        const auto shown = std::count_if(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return (p & 0xFFFFFFu) != 0; });
        ASSERT_GT(shown, std::ptrdiff_t(pixels.size() / 4));
    }
};

}  // namespace

TEST_F(PictureEdgesPixelTest, NoFullScreenPictureHasASeamAtItsEdges) {
    // The scenes' pictures are read as the levels read them, by file name.
    std::vector<Texture*> scenes;
    for (int s = 0; s < LayoutTable::SCENE_COUNT; ++s)
        scenes.push_back(new Texture(0, utf8ToWide(LayoutTable::scenePicture(LayoutTable::scene(s)))));
    for (const int shape : {1280, 1200, 1024}) {
        ASSERT_TRUE(presentAt(shape));
        // The main menu over the intro's pictures and the snow, the pointer off the screen's edges.
        clearStack();
        stack->pushContext(new ContextMain());
        engine->pQelInput->pointer = Vector3(400.0f, 300.0f, 0.0f);
        frames(3);
        expectNoSeam("main-menu", shape);
        // The world map under the head-up display's bar, which runs along the top edge with a
        // light rim of its own: the map's edges are read below the bar. The bar's two ends, each
        // with the rim down to where the bar curves up at 22 units, look alike (a seam would
        // change one of them).
        clearStack();
        stack->pushContext(new WorldManager());
        frames(3);
        const int bar = int(32.0f * float(shape) / float(graphics->layoutWidth));
        expectNoSeam("world-map", shape, false, bar + 2);
        const int barEnd = int(20.0f * float(shape) / float(graphics->layoutWidth));
        int unlike = 0;
        for (int y = graphics->viewport.top + 2; y < graphics->viewport.top + barEnd; ++y)
            unlike += channelStep(at(graphics->viewport.left, y), at(graphics->viewport.right - 1, y)) > kStep;
        EXPECT_EQ(unlike, 0) << "the head-up display's bar at " << shape << " wide: rows where its ends differ";
        clearStack();
        // Each picture alone.
        for (const char16_t* name : {u"intro:0", u"intro-bear:0", u"worldMap:0"}) {
            auto* skin = static_cast<Skin*>(qel->pResourceManager->find(true, name));
            ASSERT_NE(skin, nullptr);
            drawStretched(skin, false);
            expectNoSeam(wideToUtf8(name), shape);
        }
        for (size_t s = 0; s < scenes.size(); ++s)
            for (const bool mirrored : {false, true}) {
                ASSERT_FALSE(scenes[s]->skins.empty());
                drawStretched(scenes[s]->skins[0], mirrored);
                expectNoSeam(std::string(LayoutTable::scene(int(s)).id) + (mirrored ? "-mirrored" : ""), shape);
            }
    }
    for (Texture* scene : scenes) scene->release();
}
