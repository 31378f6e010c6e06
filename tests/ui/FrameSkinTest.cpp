/*
 * Tests the frame skin, which stretches a picture over a rectangle while keeping the border widths
 * fixed, and the bendable strip, on a recording graphics device. The fixture makes a 64 by 32
 * texture and hands its first skin to each test as the source quad. Each test sets sizes or a
 * bend, then reads the vertices back from the skin's vertex buffer, or reads the draw calls from
 * the device log. The theme test also registers the texture as a resource so that the themes'
 * frames can find its skins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "TestPictures.h"
#include "runtime/QelRuntime.h"
#include "ui/AnimatedQuad.h"
#include "ui/FrameSkin.h"
#include "ui/GUIthemeMinimal.h"
#include "ui/GUIthemeStandard.h"
#include "media/Renderable.h"
#include "media/Vertex.h"
#include "support/GraphicsFixture.h"

namespace {

// A 64 by 32 texture whose first skin is the whole picture, on the recording device.
struct FrontEndSkinTest : GraphicsFixtureOn<QelRuntime> {
    void SetUp() override {
        GraphicsFixtureOn<QelRuntime>::SetUp();
        texture = std::make_unique<Texture>(64, 32, 0);
        quad = static_cast<Quad*>(texture->skins[0]);
    }
    void TearDown() override {
        // The texture is released before the base fixture's runtime is torn down, the reverse of
        // the order in SetUp.
        texture.reset();
        GraphicsFixtureOn<QelRuntime>::TearDown();
    }
    std::unique_ptr<Texture> texture;
    Quad* quad = nullptr;
};

}  // namespace

TEST_F(FrontEndSkinTest, ButtonFrameDrawsOnlyTheMiddleRowWithFixedCaps) {
    FrameSkin frame(quad);
    frame.setRect(30, 0, 0, 30);
    EXPECT_FLOAT_EQ(frame.width, 64.0f);
    EXPECT_FLOAT_EQ(frame.height, 32.0f);
    // A height of -1 keeps the picture's height. A width of 256 centred runs x from -128 to 128,
    // and the 30-pixel caps put the inner columns at -98 and 98.
    frame.setSize(256, -1);
    EXPECT_FLOAT_EQ(frame.height, 32.0f);
    const Vertex* v = frame.vertexBuffer.vertexData;
    const float xs[4] = {-128, -98, 98, 128};
    for (int col = 0; col < 4; ++col) {
        // Each row holds eight vertices, a top and a bottom for each of four columns, so the
        // middle row starts at index 8.
        EXPECT_FLOAT_EQ(v[8 + 2 * col].x, xs[col]);
        EXPECT_FLOAT_EQ(v[8 + 2 * col].y, 16.0f);
        EXPECT_FLOAT_EQ(v[9 + 2 * col].y, -16.0f);
    }
    // The caps keep their 30 texture pixels at each side.
    const float capU = 30.0f / float(texture->width);
    // Column 1 minus column 0 gives the left cap, and column 3 minus column 2 gives the right cap.
    EXPECT_FLOAT_EQ(v[10].u - v[8].u, capU);
    EXPECT_FLOAT_EQ(v[14].u - v[12].u, capU);
    EXPECT_FALSE(frame.drawsAllRows());
    Renderable r;
    device->calls.clear();
    frame.drawFor(&r);
    auto draws = device->callsStartingWith("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    // Only the middle row is drawn, starting at vertex 8, with 6 triangles from its strip of eight
    // vertices.
    EXPECT_EQ(draws[0], "DrawPrimitive 5 8 6");
}

TEST_F(FrontEndSkinTest, FramedPanelDrawsThreeRows) {
    FrameSkin frame(quad);
    frame.setRect(10, 10, 10, 10);
    // For 200 by 100 the edges are at y = ±50 and the 10-pixel borders move inward to ±40; rows
    // start at vertices 0, 8 and 16.
    frame.setSize(200, 100);
    const Vertex* v = frame.vertexBuffer.vertexData;
    EXPECT_FLOAT_EQ(v[0].y, 50.0f);
    EXPECT_FLOAT_EQ(v[1].y, 40.0f);
    EXPECT_FLOAT_EQ(v[9].y, -40.0f);
    EXPECT_FLOAT_EQ(v[17].y, -50.0f);
    Renderable r;
    device->calls.clear();
    frame.drawFor(&r);
    EXPECT_EQ(device->callsStartingWith("DrawPrimitive").size(), 3u);
}

TEST_F(FrontEndSkinTest, NarrowFrameOverlapsItsCaps) {
    FrameSkin frame(quad);
    frame.setRect(30, 0, 0, 30);
    // The edges are at ±20, so the inner columns fall at -20+30 = 10 and 20-30 = -10, crossing
    // each other.
    frame.setSize(40, -1);
    EXPECT_FLOAT_EQ(frame.vertexBuffer.vertexData[10].x, 10.0f);
    EXPECT_FLOAT_EQ(frame.vertexBuffer.vertexData[12].x, -10.0f);
}

TEST_F(FrontEndSkinTest, ThemesApplyThreeFramesOrFailOnUnknownStyles) {
    qel->pResourceManager->addResource(texture.get(), u"gui-minimal-generic");
    // The loop adds quads on the texture until it has three skins for a theme's three frames.
    while (texture->skins.size() < 3) {
        auto* q = new Quad();
        q->pTexture = texture.get();
        texture->addChild(q);
        texture->skins.push_back(q);
    }
    GUIthemeMinimal minimal;
    EXPECT_EQ(minimal.metrics[0], 10);
    ThemedWidget widget;
    minimal.setStyle(&widget, 0);
    EXPECT_EQ(widget.frames[0], nullptr);
    // Style 0 leaves the frames empty, while style 5 takes skins 1, 0 and 2 in that order.
    minimal.setStyle(&widget, 5);
    ASSERT_NE(widget.frames[0], nullptr);
    EXPECT_EQ(widget.frames[0]->pSource, texture->skins[1]);
    EXPECT_EQ(widget.frames[1]->pSource, texture->skins[0]);
    EXPECT_EQ(widget.frames[2]->pSource, texture->skins[2]);
    GUIthemeStandard standard;
    EXPECT_EQ(standard.metrics[0], 20);
    detachObjectListForExit();
    // Style 12 is unknown to the standard theme, so the process must end with code 255.
    EXPECT_EXIT(standard.setStyle(&widget, 12), testing::ExitedWithCode(255), "");
}

TEST_F(FrontEndSkinTest, FlatStripStaysFlatAndSegmentsNeverDivideByZero) {
    AnimatedQuad strip;
    strip.addFrame(quad);
    // A single segment is raised to 2, and 16 segments give 16 vertex pairs, which is 32 vertices.
    strip.setSegments(1);
    EXPECT_EQ(strip.segments, 2);
    strip.setSegments(16);
    EXPECT_EQ(strip.vertexBuffer.vertices, 32);
    // A target this small counts as no bend.
    strip.setTarget(0.0005f);
    EXPECT_FLOAT_EQ(strip.bend, 0.0f);
    const Vertex* v = strip.vertexBuffer.vertexData;
    // The strip runs from its right end (pair 0) to its left end.
    EXPECT_FLOAT_EQ(v[0].x, 32.0f);
    EXPECT_FLOAT_EQ(v[30].x, -32.0f);
    EXPECT_FLOAT_EQ(v[0].y, 16.0f);
    EXPECT_FLOAT_EQ(v[1].y, -16.0f);
}

TEST_F(FrontEndSkinTest, BentStripKeepsItsLeftEndAndWarpsBothWays) {
    for (float bendAngle : {1.2f, -0.8f}) {
        AnimatedQuad strip;
        strip.addFrame(quad);
        strip.setSegments(8);
        strip.setTarget(bendAngle);
        const Vertex* v = strip.vertexBuffer.vertexData;
        // With 8 segments, pair 7 (vertices 14 and 15) is the left end, which stays at x = -32
        // whichever way the strip bends.
        EXPECT_NEAR(v[14].x, -32.0f, 1e-3f);
        EXPECT_NEAR(v[14].y, 16.0f, 1e-3f);
        EXPECT_NEAR(v[15].y, -16.0f, 1e-3f);
        const Vector3 points[] = {{20, 5, 0}, {-10, -12, 0}, {0, 0, 0}};
        for (const Vector3& p : points) {
            Vector3 back = strip.unwarpPoint(strip.warpPoint(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f) << bendAngle;
            EXPECT_NEAR(back.y, p.y, 1e-3f) << bendAngle;
        }
    }
}

// A renderable wearing a bent strip is bounded round all of the strip, not only round its flat
// rectangle: otherwise a hand curled into view would be culled as out of sight.
TEST_F(FrontEndSkinTest, BoundsHoldTheStripHoweverItBendsUpToAHalfTurn) {
    for (float bendAngle : {0.0f, 0.5f, 1.5f, 3.14159f, -1.2f, -3.14159f}) {
        SCOPED_TRACE(bendAngle);
        AnimatedQuad strip;
        strip.addFrame(quad);
        strip.setSegments(16);
        strip.setAnchor(4);
        strip.setTarget(bendAngle);
        Renderable hand;
        hand.pSkin = &strip;
        hand.position = Vector3(100, -50, 0);
        hand.scale = Vector3(2, 2, 1);
        // Each strip vertex is moved through the world transform and must lie within the bound's
        // radius, with a tolerance of 0.01%.
        hand.updateXform();
        float farthest = 0.0f;
        const Vertex* v = strip.vertexBuffer.vertexData;
        for (int i = 0; i < strip.vertexBuffer.vertices; ++i) {
            D3DXVECTOR3 local(v[i].x, v[i].y, v[i].z), world;
            D3DXVec3TransformCoord(&world, &local, &hand.worldXform);
            const float d = Vector3::distance(hand.boundsCenter, Vector3(world.x, world.y, world.z));
            EXPECT_LE(d, hand.boundsRadius * 1.0001f) << "vertex " << i;
            farthest = std::max(farthest, d);
        }
        // The tip of a half turn reaches the bound itself.
        if (std::fabs(bendAngle) > 3.0f) EXPECT_NEAR(farthest, hand.boundsRadius, 0.01f * hand.boundsRadius);
        hand.pSkin = nullptr;
    }
}

TEST_F(FrontEndSkinTest, BendingTwiceInAFrameKeepsTheFrameStartBend) {
    AnimatedQuad strip;
    strip.addFrame(quad);
    strip.setSegments(4);
    qel->frameCount = 10;
    // At frame 11 the first target records the 0.5 held so far as the previous bend. A second
    // target in the same frame keeps that record and only replaces the current bend.
    strip.setTarget(0.5f);
    qel->frameCount = 11;
    strip.setTarget(1.0f);
    strip.setTarget(0.0f);
    EXPECT_FLOAT_EQ(strip.previousBend, 0.5f);
    EXPECT_FLOAT_EQ(strip.bend, 0.0f);
    EXPECT_EQ(strip.bendFrame, 11);
}
