#pragma once
// Texel trimming, as a textured quad is recorded: a quad as the engine draws its sprites (a strip
// of four vertices carrying a rectangle of its texture, within the texture) is cut to the texels
// that can show and what a filtered sample there can reach, left out when none can show, and
// found opaque when all it shows is opaque texels that blending and the alpha test would leave as
// they are. It reads the texture's record of its tiles (GlTexture::tile). Also the questions about
// texture stage 0 and the render states that this rests on, which the device records with every
// draw for the hidden-draw planner (GlDraw's invisibleZero, mayGoOpaque and readsDiffuse).

#include "platform/GlDraw.h"

class GlTexture;

class GlQuadTrimmer {
public:
    enum class Plan { AS_IS, SKIP, TRIMMED };

    // For quads over texture t drawn with the states given (stage 0's, the render states and the
    // sampler's, as the device keeps them).
    GlQuadTrimmer(const GlTexture& t, const DWORD* stage, const DWORD* renderStates, const DWORD* samplerStates);
    // Whether to draw the quad 'in' as it is, leave it out, or draw the cut quad written to 'out';
    // 'opaque' when it may go without blending and alpha test.
    Plan plan(const GlVertex* in, GlVertex* out, bool& opaque);

    // True when texture stage 0 reads the vertex colour.
    static bool stageReadsDiffuse(const DWORD* stage);
    // True when a fragment whose texel has alpha 0 leaves the target as it was: its alpha comes
    // out 0 and then either fails the alpha test or is blended away.
    static bool zeroAlphaTexelIsInvisible(const DWORD* stage, const DWORD* renderStates);
    // True when a fragment of an opaque texel comes out with alpha 1 and blending and the alpha
    // test would leave it as it is: they can be off for it.
    static bool opaqueTexelNeedsNoBlending(const DWORD* stage, const DWORD* renderStates, bool verticesOpaque);

private:
    bool findTextureCorners(const GlVertex* in);
    bool isParallelogram() const;
    void findVisibleTiles();
    bool widenAcrossWrappedEdges();
    bool columnShows(int c) const;
    bool rowShows(int r) const;
    bool opaqueAround() const;
    Plan trim(const GlVertex* in, GlVertex* out) const;

    const GlTexture& texture;
    const DWORD *stage, *renderStates;
    // A filtered sample near an edge of a repeating texture also reads the opposite edge.
    bool wrapU, wrapV;
    // The quad's texture rectangle, in texture coordinates (0 to 1) and in texels (x0 to y1); its
    // corners by texture corner, [u is the highest][v is the highest].
    float uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    const GlVertex* corner[2][2] = {};
    float W = 0, H = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The texture tiles under the quad, those among them that may show (vc1 < 0 or vr1 < 0: none),
    // and whether all of them are opaque.
    int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    int vc0 = 0, vc1 = -1, vr0 = 0, vr1 = -1;
    bool allOpaque = true;
};
