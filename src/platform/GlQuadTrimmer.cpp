#include "platform/GlQuadTrimmer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/GlTexture.h"

namespace {

bool argIsTexture(DWORD arg) { return (arg & 15) == D3DTA_TEXTURE; }

// Whether an operation's result reads the vertex colour (the current colour of stage 0 is it).
bool operationReadsDiffuse(DWORD op, DWORD arg1, DWORD arg2) {
    auto diffuse = [](DWORD arg) { return (arg & 15) == D3DTA_DIFFUSE || (arg & 15) == D3DTA_CURRENT; };
    if (op == D3DTOP_SELECTARG1) return diffuse(arg1);
    if (op == D3DTOP_SELECTARG2) return diffuse(arg2);
    if (op == D3DTOP_MODULATE || op == D3DTOP_MODULATE2X || op == D3DTOP_MODULATE4X || op == D3DTOP_ADD)
        return diffuse(arg1) || diffuse(arg2);
    return true;
}

// Whether the alpha test drops every fragment of alpha 0.
bool alphaTestDropsZero(const DWORD* rs) {
    if (!rs[D3DRS_ALPHATESTENABLE]) return false;
    const DWORD ref = rs[D3DRS_ALPHAREF] & 0xFF;
    switch (rs[D3DRS_ALPHAFUNC]) {
        case D3DCMP_NEVER: return true;
        case D3DCMP_GREATER: return true;
        case D3DCMP_GREATEREQUAL: return ref >= 1;
        case D3DCMP_EQUAL: return ref != 0;
        case D3DCMP_NOTEQUAL: return ref == 0;
        case D3DCMP_LESS: return ref == 0;
        default: return false;
    }
}

// Whether the alpha test passes every fragment of alpha 1 (or is off).
bool alphaTestPassesOne(const DWORD* rs) {
    if (!rs[D3DRS_ALPHATESTENABLE]) return true;
    const DWORD ref = rs[D3DRS_ALPHAREF] & 0xFF, func = rs[D3DRS_ALPHAFUNC];
    return func == D3DCMP_ALWAYS || func == D3DCMP_GREATEREQUAL || (func == D3DCMP_GREATER && ref < 255) ||
           (func == D3DCMP_LESSEQUAL && ref == 255) || (func == D3DCMP_EQUAL && ref == 255) || (func == D3DCMP_NOTEQUAL && ref != 255);
}

// Whether the stage's alpha operation gives 0 wherever the texel's alpha is 0.
bool alphaFollowsTexel(const DWORD* stage) {
    const DWORD op = stage[D3DTSS_ALPHAOP];
    if (op == D3DTOP_MODULATE || op == D3DTOP_MODULATE2X || op == D3DTOP_MODULATE4X)
        return argIsTexture(stage[D3DTSS_ALPHAARG1]) || argIsTexture(stage[D3DTSS_ALPHAARG2]);
    if (op == D3DTOP_SELECTARG1) return argIsTexture(stage[D3DTSS_ALPHAARG1]);
    if (op == D3DTOP_SELECTARG2) return argIsTexture(stage[D3DTSS_ALPHAARG2]);
    return false;
}

// Whether the stage's alpha operation gives 1 wherever the texel is opaque.
bool alphaIsOneForOpaqueTexel(const DWORD* stage, const DWORD* rs, bool verticesOpaque) {
    auto opaqueArg = [&](DWORD arg) {
        const DWORD source = arg & 15;
        if (arg & ~DWORD(15)) return false;  // complement or replicate modifiers
        if (source == D3DTA_TEXTURE) return true;
        if (source == D3DTA_TFACTOR) return (rs[D3DRS_TEXTUREFACTOR] >> 24) == 0xFF;
        if (source == D3DTA_DIFFUSE || source == D3DTA_CURRENT) return verticesOpaque;
        return false;
    };
    const DWORD op = stage[D3DTSS_ALPHAOP];
    if (op == D3DTOP_MODULATE || op == D3DTOP_MODULATE2X || op == D3DTOP_MODULATE4X)
        return opaqueArg(stage[D3DTSS_ALPHAARG1]) && opaqueArg(stage[D3DTSS_ALPHAARG2]);
    if (op == D3DTOP_SELECTARG1) return opaqueArg(stage[D3DTSS_ALPHAARG1]);
    if (op == D3DTOP_SELECTARG2) return opaqueArg(stage[D3DTSS_ALPHAARG2]);
    return false;
}

}  // namespace

bool GlQuadTrimmer::stageReadsDiffuse(const DWORD* stage) {
    return operationReadsDiffuse(stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2]) ||
           operationReadsDiffuse(stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2]);
}

bool GlQuadTrimmer::zeroAlphaTexelIsInvisible(const DWORD* stage, const DWORD* rs) {
    if (!alphaFollowsTexel(stage)) return false;
    if (alphaTestDropsZero(rs)) return true;
    const DWORD dest = rs[D3DRS_DESTBLEND];
    return rs[D3DRS_ALPHABLENDENABLE] && rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
           (dest == D3DBLEND_INVSRCALPHA || dest == D3DBLEND_ONE);
}

bool GlQuadTrimmer::opaqueTexelNeedsNoBlending(const DWORD* stage, const DWORD* rs, bool verticesOpaque) {
    if (!alphaIsOneForOpaqueTexel(stage, rs, verticesOpaque) || !alphaTestPassesOne(rs)) return false;
    if (!rs[D3DRS_ALPHABLENDENABLE]) return true;
    return rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA && rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA;
}

GlQuadTrimmer::GlQuadTrimmer(const GlTexture& t, const DWORD* stage, const DWORD* renderStates, const DWORD* samplerStates)
    : texture(t), stage(stage), renderStates(renderStates) {
    const bool linear = samplerStates[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR || samplerStates[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    wrapU = linear && samplerStates[D3DSAMP_ADDRESSU] != D3DTADDRESS_CLAMP;
    wrapV = linear && samplerStates[D3DSAMP_ADDRESSV] != D3DTADDRESS_CLAMP;
}

GlQuadTrimmer::Plan GlQuadTrimmer::plan(const GlVertex* in, GlVertex* out, bool& opaque) {
    opaque = false;
    const bool invisibleZero = zeroAlphaTexelIsInvisible(stage, renderStates);
    const bool verticesOpaque = (in[0].color >> 24) == 0xFF && (in[1].color >> 24) == 0xFF && (in[2].color >> 24) == 0xFF &&
                                (in[3].color >> 24) == 0xFF;
    const bool mayGoOpaque = opaqueTexelNeedsNoBlending(stage, renderStates, verticesOpaque);
    if (!invisibleZero && !mayGoOpaque) return Plan::AS_IS;
    if (!findTextureCorners(in) || !isParallelogram()) return Plan::AS_IS;
    findVisibleTiles();
    const bool edgeBleeds = widenAcrossWrappedEdges();
    if (vc1 < 0 || vr1 < 0) {
        if (edgeBleeds) return Plan::AS_IS;
        return invisibleZero ? Plan::SKIP : Plan::AS_IS;
    }
    if (mayGoOpaque && allOpaque) opaque = opaqueAround();
    if (!invisibleZero) return Plan::AS_IS;
    return trim(in, out);
}

// The quad must carry a rectangle of the texture, each corner one corner of it, within the
// texture (no repeats).
bool GlQuadTrimmer::findTextureCorners(const GlVertex* in) {
    uMin = in[0].u, uMax = in[0].u, vMin = in[0].v, vMax = in[0].v;
    for (int i = 1; i < 4; ++i) {
        uMin = std::min(uMin, in[i].u), uMax = std::max(uMax, in[i].u);
        vMin = std::min(vMin, in[i].v), vMax = std::max(vMax, in[i].v);
    }
    if (!(uMin >= 0.0f && vMin >= 0.0f && uMax <= 1.0f && vMax <= 1.0f) || uMax <= uMin || vMax <= vMin) return false;
    for (int i = 0; i < 4; ++i) {
        const bool atUMin = in[i].u == uMin, atUMax = in[i].u == uMax, atVMin = in[i].v == vMin, atVMax = in[i].v == vMax;
        if (atUMin == atUMax || atVMin == atVMax) return false;
        const GlVertex*& c = corner[atUMax][atVMax];
        if (c) return false;
        c = &in[i];
    }
    return true;
}

// And be a parallelogram (no perspective, nothing bent).
bool GlQuadTrimmer::isParallelogram() const {
    const GlVertex &p00 = *corner[0][0], &p10 = *corner[1][0], &p01 = *corner[0][1], &p11 = *corner[1][1];
    const float span = std::max({std::fabs(p10.x - p00.x), std::fabs(p10.y - p00.y), std::fabs(p01.x - p00.x),
                                 std::fabs(p01.y - p00.y), 1.0f});
    const float tolerance = span * 1e-5f;
    return !(std::fabs(p00.x + p11.x - p10.x - p01.x) > tolerance || std::fabs(p00.y + p11.y - p10.y - p01.y) > tolerance ||
             std::fabs(p00.z + p11.z - p10.z - p01.z) > tolerance);
}

// The texels under the quad, and the tiles around the ones that may show.
void GlQuadTrimmer::findVisibleTiles() {
    W = float(texture.getWidth()), H = float(texture.getHeight());
    x0 = uMin * W, x1 = uMax * W, y0 = vMin * H, y1 = vMax * H;
    const int T = GlTexture::TILE;
    c0 = std::max(0, int(std::floor(x0)) / T), c1 = std::min(texture.tileColumns() - 1, (int(std::ceil(x1)) - 1) / T);
    r0 = std::max(0, int(std::floor(y0)) / T), r1 = std::min(texture.tileRows() - 1, (int(std::ceil(y1)) - 1) / T);
    vc0 = INT32_MAX, vc1 = -1, vr0 = INT32_MAX, vr1 = -1;
    allOpaque = true;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const uint8_t tile = texture.tile(c, r);
            if (!(tile & GlTexture::TILE_OPAQUE)) allOpaque = false;
            if (!(tile & GlTexture::TILE_VISIBLE)) continue;
            vc0 = std::min(vc0, c), vc1 = std::max(vc1, c);
            vr0 = std::min(vr0, r), vr1 = std::max(vr1, r);
        }
}

bool GlQuadTrimmer::columnShows(int c) const {
    for (int r = r0; r <= r1; ++r)
        if (texture.tile(c, r) & GlTexture::TILE_VISIBLE) return true;
    return false;
}

bool GlQuadTrimmer::rowShows(int r) const {
    for (int c = c0; c <= c1; ++c)
        if (texture.tile(c, r) & GlTexture::TILE_VISIBLE) return true;
    return false;
}

// Where the quad's texels come within half a texel of an edge of a repeating texture, a filtered
// sample there also reads the texels at the opposite edge: the tiles that may show reach to the
// edge when those show. True when they do.
bool GlQuadTrimmer::widenAcrossWrappedEdges() {
    const int lastColumn = texture.tileColumns() - 1, lastRow = texture.tileRows() - 1;
    bool edgeBleeds = false;
    if (wrapU && x0 < 0.5f && lastColumn > 0 && columnShows(lastColumn)) vc0 = 0, edgeBleeds = true;
    if (wrapU && x1 > W - 0.5f && lastColumn > 0 && columnShows(0)) vc1 = lastColumn, edgeBleeds = true;
    if (wrapV && y0 < 0.5f && lastRow > 0 && rowShows(lastRow)) vr0 = 0, edgeBleeds = true;
    if (wrapV && y1 > H - 0.5f && lastRow > 0 && rowShows(0)) vr1 = lastRow, edgeBleeds = true;
    return edgeBleeds;
}

// Opaque only when the filter cannot reach past the texels under the quad: one texel around them
// lies within tiles that are opaque too.
bool GlQuadTrimmer::opaqueAround() const {
    const int T = GlTexture::TILE;
    const int oc0 = std::max(0, int(std::floor(x0)) - 1) / T, oc1 = std::min(int(W) - 1, int(std::ceil(x1))) / T;
    const int or0 = std::max(0, int(std::floor(y0)) - 1) / T, or1 = std::min(int(H) - 1, int(std::ceil(y1))) / T;
    if ((wrapU && (x0 < 0.5f || x1 > W - 0.5f)) || (wrapV && (y0 < 0.5f || y1 > H - 0.5f))) return false;
    for (int r = or0; r <= or1; ++r)
        for (int c = oc0; c <= oc1; ++c)
            if (!(texture.tile(c, r) & GlTexture::TILE_OPAQUE)) return false;
    return true;
}

// The quad cut to the visible tiles and one texel around them (what a filtered sample can reach).
GlQuadTrimmer::Plan GlQuadTrimmer::trim(const GlVertex* in, GlVertex* out) const {
    const int T = GlTexture::TILE;
    const float nx0 = std::max(x0, float(vc0 * T) - 1.0f), nx1 = std::min(x1, float((vc1 + 1) * T) + 1.0f);
    const float ny0 = std::max(y0, float(vr0 * T) - 1.0f), ny1 = std::min(y1, float((vr1 + 1) * T) + 1.0f);
    if (nx0 <= x0 && nx1 >= x1 && ny0 <= y0 && ny1 >= y1) return Plan::AS_IS;
    // Vertex colours that differ would have to be interpolated: cut only when they are all the same
    // or the stage does not read them.
    if ((in[0].color != in[1].color || in[0].color != in[2].color || in[0].color != in[3].color) && stageReadsDiffuse(stage))
        return Plan::AS_IS;
    const GlVertex &p00 = *corner[0][0], &p10 = *corner[1][0], &p01 = *corner[0][1];
    const float su0 = (nx0 - x0) / (x1 - x0), su1 = (nx1 - x0) / (x1 - x0);
    const float sv0 = (ny0 - y0) / (y1 - y0), sv1 = (ny1 - y0) / (y1 - y0);
    for (int i = 0; i < 4; ++i) {
        const bool uHigh = in[i].u == uMax, vHigh = in[i].v == vMax;
        const float su = uHigh ? su1 : su0, sv = vHigh ? sv1 : sv0;
        GlVertex& o = out[i];
        o = in[i];
        o.x = p00.x + su * (p10.x - p00.x) + sv * (p01.x - p00.x);
        o.y = p00.y + su * (p10.y - p00.y) + sv * (p01.y - p00.y);
        o.z = p00.z + su * (p10.z - p00.z) + sv * (p01.z - p00.z);
        o.u = (uHigh ? nx1 : nx0) / W;
        o.v = (vHigh ? ny1 : ny0) / H;
    }
    return Plan::TRIMMED;
}
