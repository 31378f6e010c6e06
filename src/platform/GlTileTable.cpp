#include "platform/GlTileTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/GlFlatQuad.h"
#include "platform/GlTexture.h"

namespace {

// The texture tiles that the columns (or rows) of screen tiles read, from 'from' to 'to', and how
// many reads they would make one by one.
int64_t readSpan(const std::vector<int>& lo, const std::vector<int>& hi, const std::vector<char>& ok, int& from, int& to) {
    int64_t reads = 0;
    from = INT32_MAX, to = -1;
    for (size_t k = 0; k < ok.size(); ++k)
        if (ok[k] && hi[k] >= lo[k]) from = std::min(from, lo[k]), to = std::max(to, hi[k]), reads += hi[k] - lo[k] + 1;
    return reads;
}

}  // namespace

// How the quad's texture coordinates follow the screen.
struct GlTileTable::Mapping {
    const GlFlatQuad& q;
    const GlDraw& d;
    int tile;
    float u0, v0;          // at the quad's first vertex
    float ua, ub, va, vb;  // along its first side (a) and its second (b)
    float width, height;   // the texture's
    bool uFollowsX;        // u follows screen x (and v screen y), or the other way round
};

void GlTileTable::build(const GlDraw& d, const GlVertex* v, const GlFlatQuad& q, const GlTexture& t, int tile, int firstColumn,
                        int firstRow, int lastColumn, int lastRow) {
    const GlVertex &p0 = v[q.first], &p1 = v[q.first + 1], &p2 = v[q.first + 2];
    const float ua = p1.u - p0.u, ub = p2.u - p0.u, va = p1.v - p0.v, vb = p2.v - p0.v;
    // u along a and v along b, or the other way round.
    const bool straight = ub == 0.0f && va == 0.0f, crossed = ua == 0.0f && vb == 0.0f;
    separable = straight || crossed;
    counted = false;
    if (!separable) return;
    // Screen x is a when the quad's first side runs along x; the texture axis that follows screen
    // x: u when it follows a (straight) and x is a, or when it follows b and x is b.
    const Mapping m{q, d, tile, p0.u, p0.v, ua, ub, va, vb, float(t.getWidth()), float(t.getHeight()), straight == q.aAlongX};
    swapped = !m.uFollowsX;
    c0 = firstColumn, r0 = firstRow;
    const size_t columns = size_t(lastColumn - c0 + 1), rows = size_t(lastRow - r0 + 1);
    colLo.resize(columns), colHi.resize(columns), colOk.resize(columns);
    rowLo.resize(rows), rowHi.resize(rows), rowOk.resize(rows);
    for (size_t k = 0; k < columns; ++k) colOk[k] = axisTiles(m, true, c0 + int(k), colLo[k], colHi[k]);
    for (size_t k = 0; k < rows; ++k) rowOk[k] = axisTiles(m, false, r0 + int(k), rowLo[k], rowHi[k]);
    count(t);
}

// The texture tiles under screen column (screenX) or row i, along the texture axis that follows
// it; false when a filtered sample there may reach past a wrapping edge.
bool GlTileTable::axisTiles(const Mapping& m, bool screenX, int i, int& lo, int& hi) const {
    const GlFlatQuad& q = m.q;
    const float cell0 = float(i * m.tile), cell1 = float((i + 1) * m.tile);
    const float s0 = std::max(screenX ? q.x0 : q.y0, cell0), s1 = std::min(screenX ? q.x1 : q.y1, cell1);
    const bool alongA = screenX == q.aAlongX;
    auto param = [&](float sv) { return std::clamp((sv - (alongA ? q.ox : q.oy)) / (alongA ? q.ea : q.eb), 0.0f, 1.0f); };
    const float pa = param(s0), pb = param(s1);
    const bool texU = screenX == m.uFollowsX;
    const float base = texU ? m.u0 : m.v0, delta = texU ? (alongA ? m.ua : m.ub) : (alongA ? m.va : m.vb);
    const float size = texU ? m.width : m.height;
    const float lo0 = (base + std::min(pa * delta, pb * delta)) * size - GlFlatQuad::FILTER_REACH;
    const float hi0 = (base + std::max(pa * delta, pb * delta)) * size + GlFlatQuad::FILTER_REACH;
    const bool wrap = texU ? m.d.filterWrapsU() : m.d.filterWrapsV();
    if (lo0 < -1.0f || hi0 > size + 1.0f || (wrap && (lo0 < 0.0f || hi0 > size))) return false;
    lo = std::max(0, int(std::floor(lo0))) / GlTexture::TILE;
    hi = std::min(int(size) - 1, int(std::floor(hi0))) / GlTexture::TILE;
    return true;
}

// Counts the texture tiles read, when that saves reads.
void GlTileTable::count(const GlTexture& t) {
    int cFrom, cTo, rFrom, rTo;
    const int64_t colReads = readSpan(colLo, colHi, colOk, cFrom, cTo), rowReads = readSpan(rowLo, rowHi, rowOk, rFrom, rTo);
    if (cTo < cFrom || rTo < rFrom) return;
    if (swapped) std::swap(cFrom, rFrom), std::swap(cTo, rTo);
    const int width = cTo - cFrom + 1, th = rTo - rFrom + 1;
    if (int64_t(width) * th >= colReads * rowReads) return;
    counted = true;
    tc0 = cFrom, tr0 = rFrom, tw = width;
    const size_t stride = size_t(tw) + 1;
    visible.assign(stride * (size_t(th) + 1), 0);
    opaque.assign(stride * (size_t(th) + 1), 0);
    for (int tr = 0; tr < th; ++tr) {
        int visibleRow = 0, opaqueRow = 0;
        const size_t above = size_t(tr) * stride, here = above + stride;
        for (int tc = 0; tc < tw; ++tc) {
            const uint8_t flags = t.tile(tc0 + tc, tr0 + tr);
            visibleRow += (flags & GlTexture::TILE_VISIBLE) != 0;
            opaqueRow += (flags & GlTexture::TILE_OPAQUE) != 0;
            visible[here + size_t(tc) + 1] = visible[above + size_t(tc) + 1] + visibleRow;
            opaque[here + size_t(tc) + 1] = opaque[above + size_t(tc) + 1] + opaqueRow;
        }
    }
    fillOffsets(true, !swapped);
    fillOffsets(false, swapped);
    const int visibleTiles = visible.back(), opaqueTiles = opaque.back();
    allVisible = visibleTiles == tw * th, noVisible = visibleTiles == 0;
    allOpaque = opaqueTiles == tw * th, noOpaque = opaqueTiles == 0;
}

// The offsets for the columns (or the rows) of screen tiles: a screen column's texture tiles run
// along a row of counts (a step of 1 from tc0), or down a column of them (a step of tw + 1 from
// tr0) when the texture's axes are swapped.
void GlTileTable::fillOffsets(bool columns, bool alongRow) {
    const std::vector<int>&lo = columns ? colLo : rowLo, &hi = columns ? colHi : rowHi;
    const std::vector<char>& ok = columns ? colOk : rowOk;
    std::vector<int>&from = columns ? colFrom : rowFrom, &to = columns ? colTo : rowTo, &spanned = columns ? colSpan : rowSpan;
    const int origin = alongRow ? tc0 : tr0, step = alongRow ? 1 : tw + 1;
    from.assign(ok.size(), 0), to.assign(ok.size(), 0), spanned.assign(ok.size(), 0);
    for (size_t k = 0; k < ok.size(); ++k) {
        if (!ok[k] || hi[k] < lo[k]) continue;
        from[k] = (lo[k] - origin) * step, to[k] = (hi[k] + 1 - origin) * step, spanned[k] = hi[k] - lo[k] + 1;
    }
}

int GlTileTable::flagsAt(const GlTexture& t, int c, int r, uint8_t flag, bool all) const {
    const size_t ci = size_t(c - c0), ri = size_t(r - r0);
    if (!colOk[ci] || !rowOk[ri]) return -1;
    int cLo = colLo[ci], cHi = colHi[ci], rLo = rowLo[ri], rHi = rowHi[ri];
    if (swapped) std::swap(cLo, rLo), std::swap(cHi, rHi);
    for (int tr = rLo; tr <= rHi; ++tr)
        for (int tc = cLo; tc <= cHi; ++tc)
            if (((t.tile(tc, tr) & flag) != 0) != all) return all ? 0 : 1;
    return all ? 1 : 0;
}
