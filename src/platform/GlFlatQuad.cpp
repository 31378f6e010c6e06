#include "platform/GlFlatQuad.h"

#include <algorithm>
#include <cmath>

#include "platform/GlTexture.h"

namespace {

// Whether each of a quad's fields (position, texture coordinates) makes a parallelogram over its
// corners, the fourth the sum of the second and third less the first (within rounding: 1e-5 of the
// field's span along the sides, or of 1).
bool fieldsMakeParallelograms(const GlVertex* p) {
    for (float GlVertex::*field : {&GlVertex::x, &GlVertex::y, &GlVertex::z, &GlVertex::u, &GlVertex::v}) {
        auto at = [&](int k) { return p[k].*field; };
        const float span = std::max({std::fabs(at(1) - at(0)), std::fabs(at(2) - at(0)), 1.0f});
        if (!(std::fabs(at(0) + at(3) - at(1) - at(2)) <= span * 1e-5f)) return false;
    }
    return true;
}

}  // namespace

bool GlFlatQuad::find(const GlVertex* v, const float* sx, const float* sy, const float* w, int q, GlFlatQuad& quad) {
    // The same w at every corner (no perspective across it; within a millionth), a parallelogram on
    // the screen (within a thousandth of a pixel)...
    const float wTolerance = std::fabs(w[q]) * 1e-6f;
    for (int k = 1; k < 4; ++k)
        if (!(std::fabs(w[q + k] - w[q]) <= wTolerance)) return false;
    const float ax = sx[q + 1] - sx[q], ay = sy[q + 1] - sy[q];
    const float bx = sx[q + 2] - sx[q], by = sy[q + 2] - sy[q];
    if (!(std::fabs(sx[q] + sx[q + 3] - sx[q + 1] - sx[q + 2]) <= 1e-3f && std::fabs(sy[q] + sy[q + 3] - sy[q + 1] - sy[q + 2]) <= 1e-3f))
        return false;
    // ...whose sides run along the screen's axes (each off its axis by less than 1e-4 pixel, and
    // longer than 1e-3)...
    const bool aAlongX = std::fabs(ay) <= 1e-4f && std::fabs(bx) <= 1e-4f && std::fabs(ax) > 1e-3f && std::fabs(by) > 1e-3f;
    const bool aAlongY = std::fabs(ax) <= 1e-4f && std::fabs(by) <= 1e-4f && std::fabs(ay) > 1e-3f && std::fabs(bx) > 1e-3f;
    if (!aAlongX && !aAlongY) return false;
    // ...carrying its fields as a parallelogram.
    if (!fieldsMakeParallelograms(v + q)) return false;
    quad = {q,
            std::min({sx[q], sx[q + 1], sx[q + 2]}),
            std::min({sy[q], sy[q + 1], sy[q + 2]}),
            std::max({sx[q], sx[q + 1], sx[q + 2]}),
            std::max({sy[q], sy[q + 1], sy[q + 2]}),
            aAlongX,
            aAlongX ? sx[q] : sy[q],
            aAlongX ? sy[q] : sx[q],
            aAlongX ? ax : ay,
            aAlongX ? by : bx};
    return true;
}

void GlFlatQuad::along(float x, float y, float& a, float& b) const {
    a = std::clamp(((aAlongX ? x : y) - ox) / ea, 0.0f, 1.0f);
    b = std::clamp(((aAlongX ? y : x) - oy) / eb, 0.0f, 1.0f);
}

GlVertex GlFlatQuad::vertexAt(const GlVertex* v, float a, float b) const {
    const GlVertex &p0 = v[first], &p1 = v[first + 1], &p2 = v[first + 2], &p3 = v[first + 3];
    auto mix = [&](float v0, float v1, float v2, float v3) { return (1.0f - b) * ((1.0f - a) * v0 + a * v1) + b * ((1.0f - a) * v2 + a * v3); };
    GlVertex o = p0;
    o.x = mix(p0.x, p1.x, p2.x, p3.x), o.y = mix(p0.y, p1.y, p2.y, p3.y), o.z = mix(p0.z, p1.z, p2.z, p3.z);
    o.u = mix(p0.u, p1.u, p2.u, p3.u), o.v = mix(p0.v, p1.v, p2.v, p3.v);
    return o;
}

bool GlFlatQuad::texelTiles(const GlDraw& d, const GlVertex* v, const GlTexture& t, float rx0, float ry0, float rx1, float ry1,
                            int& tc0, int& tr0, int& tc1, int& tr1) const {
    float a0, b0, a1, b1;
    along(rx0, ry0, a0, b0);
    along(rx1, ry1, a1, b1);
    const float TW = float(t.getWidth()), TH = float(t.getHeight());
    float u0 = 1e30f, u1 = -1e30f, v0 = 1e30f, v1 = -1e30f;
    for (int k = 0; k < 4; ++k) {
        const GlVertex p = vertexAt(v, k & 1 ? a1 : a0, k & 2 ? b1 : b0);
        u0 = std::min(u0, p.u * TW), u1 = std::max(u1, p.u * TW), v0 = std::min(v0, p.v * TH), v1 = std::max(v1, p.v * TH);
    }
    u0 -= FILTER_REACH, v0 -= FILTER_REACH, u1 += FILTER_REACH, v1 += FILTER_REACH;
    if (u0 < -1.0f || v0 < -1.0f || u1 > TW + 1.0f || v1 > TH + 1.0f) return false;
    if ((d.filterWrapsU() && (u0 < 0.0f || u1 > TW)) || (d.filterWrapsV() && (v0 < 0.0f || v1 > TH))) return false;
    tc0 = std::max(0, int(std::floor(u0))) / GlTexture::TILE, tc1 = std::min(int(TW) - 1, int(std::floor(u1))) / GlTexture::TILE;
    tr0 = std::max(0, int(std::floor(v0))) / GlTexture::TILE, tr1 = std::min(int(TH) - 1, int(std::floor(v1))) / GlTexture::TILE;
    return true;
}

bool GlFlatQuad::screenTiles(const D3DVIEWPORT9& vp, const GlTileGrid& grid, int& c0, int& r0, int& c1, int& r1) const {
    const int T = grid.tile();
    const float sx0 = std::max(x0 - 1.0f, float(vp.X)), sy0 = std::max(y0 - 1.0f, float(vp.Y));
    const float sx1 = std::min(x1 + 1.0f, float(vp.X + vp.Width)), sy1 = std::min(y1 + 1.0f, float(vp.Y + vp.Height));
    if (sx1 <= sx0 || sy1 <= sy0) return false;
    c0 = std::max(0, int(std::floor(sx0)) / T), r0 = std::max(0, int(std::floor(sy0)) / T);
    c1 = std::min(grid.columns() - 1, (int(std::ceil(sx1)) - 1) / T), r1 = std::min(grid.rows() - 1, (int(std::ceil(sy1)) - 1) / T);
    return true;
}
