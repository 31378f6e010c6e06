#include "platform/GlHiddenDraws.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/GlTexture.h"

GlHiddenDraws::Counts GlHiddenDraws::plan(GlDrawList& queued, int backBufferWidth, int backBufferHeight,
                                          const std::vector<GlRect>* drawnAreas, bool partOpaqueTiles) {
    queue = &queued;
    areas = drawnAreas;
    bPartOpaqueTiles = partOpaqueTiles;
    counts = {};
    width = backBufferWidth, height = backBufferHeight;
    grid.resize(TILE, width, height);
    const size_t n = queued.draws.size();
    if (prints.size() < n) prints.resize(n);
    startCoverMap();
    for (size_t i = 0; i < n; ++i) findFootprint(queued.draws[i], prints[i]);
    coverTiles();
    opaqueParts.clear();
    for (size_t i = 0; i < n; ++i) planDraw(i);
    if (!opaqueParts.empty()) insertOpaqueParts();
    queue = nullptr;
    areas = nullptr;
    return counts;
}

// The pass over the draws' footprints.

void GlHiddenDraws::findFootprint(const GlDraw& d, Footprint& f) {
    f.c0 = 0, f.r0 = 0, f.c1 = -1, f.r1 = -1;
    f.quads.clear();
    // (A clear's footprint is its rectangles: it is left out where later draws cover it.)
    const GlRect area = d.footprint(queue->bytes.data(), height);
    if (area[2] <= area[0] || area[3] <= area[1]) return;  // touches nothing
    const GlTileGrid::Range tiles = grid.tilesUnder(area);
    f.c0 = tiles.c0, f.r0 = tiles.r0, f.c1 = tiles.c1, f.r1 = tiles.r1;
    if (d.mode != GL_TRIANGLE_STRIP || d.vertexCount < 4 || d.vertexCount % 2 || d.stride != sizeof(GlVertex)) return;
    if (sx.size() < d.vertexCount) sx.resize(d.vertexCount), sy.resize(d.vertexCount), w.resize(d.vertexCount);
    if (!d.screenPoints(queue->bytes.data(), sx.data(), sy.data(), w.data())) return;
    // Each quad of the strip; all of them flat, or none counts.
    const GlVertex* v = queue->vertices(d);
    for (int q = 0; q + 3 < int(d.vertexCount); q += 2) {
        GlFlatQuad quad;
        if (!GlFlatQuad::find(v, sx.data(), sy.data(), w.data(), q, quad)) {
            f.quads.clear();
            return;
        }
        f.quads.push_back(quad);
    }
}

// The cover map's pass.

void GlHiddenDraws::startCoverMap() {
    cover.assign(size_t(grid.columns()) * size_t(grid.rows()), areas ? OUTSIDE_AREAS : -1);
    if (!areas) return;
    // A frame drawn in part: the tiles outside its areas are as good as covered by a draw after
    // all (the areas' edges lie on the tiles' edges).
    for (const GlRect& a : *areas) {
        const GlTileGrid::Range tiles = grid.tilesUnder(a);
        for (int r = tiles.r0; r <= tiles.r1; ++r)
            std::fill_n(cover.data() + size_t(r) * size_t(grid.columns()) + size_t(tiles.c0), tiles.c1 - tiles.c0 + 1, -1);
    }
}

// Where a quad surely replaces every pixel of a screen tile, the tile is covered from that draw
// on: a quad drawn without blending or alpha test, or a textured one whose texels there are all
// opaque and may go without either.
void GlHiddenDraws::coverTiles() {
    size_t tablesMade = 0;
    for (size_t i = 0; i < queue->draws.size(); ++i) {
        const GlDraw& d = queue->draws[i];
        if (prints[i].quads.empty() || d.cull != D3DCULL_NONE || (d.colorWrite & 0xF) != 0xF) continue;
        const bool replaces = (!d.blend || d.opaque) && d.alphaFunc == 0;
        if (!replaces && !(d.mayGoOpaque && d.glTexture)) continue;
        for (GlFlatQuad& q : prints[i].quads) coverByQuad(int(i), d, q, replaces, tablesMade);
    }
}

void GlHiddenDraws::coverByQuad(int i, const GlDraw& d, GlFlatQuad& q, bool replaces, size_t& tablesMade) {
    int c0, r0, c1, r1;
    if (!q.screenTiles(d.viewport, grid, c0, r0, c1, r1) || !findInsideTiles(d, q, c0, r0, c1, r1)) return;
    if (replaces) {
        markCovered(i, nullptr, c0, r0, c1, r1);
        return;
    }
    q.table = int(tablesMade++);
    if (tables.size() < tablesMade) tables.resize(tablesMade);
    const GlVertex* v = queue->vertices(d);
    GlTileTable& tt = tables[size_t(q.table)];
    tt.build(d, v, q, *d.glTexture, TILE, c0, r0, c1, r1);
    const TexturedQuad tq{d, v, q, *d.glTexture, tt};
    markCovered(i, &tq, c0, r0, c1, r1);
}

// Draw i covers the inside tiles of a quad between the columns and rows given: all of them, or
// those of a textured quad ('tq') whose texels are all opaque.
void GlHiddenDraws::markCovered(int i, const TexturedQuad* tq, int c0, int r0, int c1, int r1) {
    for (int r = r0; r <= r1; ++r) {
        if (!rowInside[size_t(r - r0)]) continue;
        int* coverRow = cover.data() + size_t(r) * size_t(grid.columns());
        const bool byCounts = tq && tq->table.separable && tq->table.counted;
        const GlTileTable::Row counted = byCounts ? tq->table.row(size_t(r - tq->table.r0)) : GlTileTable::Row{};
        for (int c = c0; c <= c1; ++c) {
            if (!colInside[size_t(c - c0)] || coverRow[c] == OUTSIDE_AREAS) continue;
            const int px0 = c * TILE, py0 = r * TILE, px1 = std::min(width, px0 + TILE), py1 = std::min(height, py0 + TILE);
            if (tq && texelsUnder(*tq, counted, c, r, float(px0), float(py0), float(px1), float(py1), GlTexture::TILE_OPAQUE, true) != 1)
                continue;
            coverRow[c] = i;
        }
    }
}

namespace {

// Along one axis, the tiles from i0 to i1 (of a back buffer 'extent' pixels long) with every pixel
// centre inside q0 to q1, not on its edges, and every pixel within v0 to v1 (the viewport), into
// 'inside'; false when there are none.
bool tilesInside(int i0, int i1, int extent, float q0, float q1, int v0, int v1, std::vector<char>& inside) {
    const int T = GlHiddenDraws::TILE;
    const float margin = 1e-3f;  // of a pixel: rounding must not bring a centre on the edge inside
    inside.resize(size_t(i1 - i0 + 1));
    bool any = false;
    for (int i = i0; i <= i1; ++i) {
        const int p0 = i * T, p1 = std::min(extent, p0 + T);
        const bool in = !(float(p0) + 0.5f < q0 + margin || float(p1) - 0.5f > q1 - margin) && !(p0 < v0 || p1 > v1);
        inside[size_t(i - i0)] = in;
        any = any || in;
    }
    return any;
}

}  // namespace

// The columns and the rows of tiles inside the quad's rectangle and the viewport; false when
// there are none.
bool GlHiddenDraws::findInsideTiles(const GlDraw& d, const GlFlatQuad& q, int c0, int r0, int c1, int r1) {
    const D3DVIEWPORT9& vp = d.viewport;
    const bool anyColumn = tilesInside(c0, c1, width, q.x0, q.x1, int(vp.X), int(vp.X + vp.Width), colInside);
    const bool anyRow = tilesInside(r0, r1, height, q.y0, q.y1, int(vp.Y), int(vp.Y + vp.Height), rowInside);
    return anyColumn && anyRow;
}

// Whether every texture tile (all = true) or some (all = false) under screen tile (c, r) of a
// textured quad has the flag: 1 or 0, -1 when it cannot be told. The quad's table answers when
// the texture's axes follow the quad's sides ('counted': its row r, when it counts); otherwise the
// texels under the part (x0, y0)-(x1, y1) of the tile that the quad covers are looked up.
int GlHiddenDraws::texelsUnder(const TexturedQuad& tq, const GlTileTable::Row& counted, int c, int r, float x0, float y0, float x1,
                               float y1, uint8_t flag, bool all) const {
    const GlTileTable& tt = tq.table;
    if (tt.separable)
        return tt.counted ? counted.flags(size_t(c - tt.c0), flag == GlTexture::TILE_OPAQUE, all) : tt.flagsAt(tq.t, c, r, flag, all);
    int tc0, tr0, tc1, tr1;
    if (!(x1 > x0 && y1 > y0) || !tq.q.texelTiles(tq.d, tq.v, tq.t, x0, y0, x1, y1, tc0, tr0, tc1, tr1)) return -1;
    for (int tr = tr0; tr <= tr1; ++tr)
        for (int tc = tc0; tc <= tc1; ++tc)
            if (((tq.t.tile(tc, tr) & flag) != 0) != all) return all ? 0 : 1;
    return all ? 1 : 0;
}

// The plans' pass: each draw keeps only the screen tiles that no later draw covers (and, when its
// texture's transparent texels leave the picture as it is, that show some texel). A draw with
// none is left out; the quads of a flat strip are cut into rows of rectangles over those tiles. A
// blended draw that shows only opaque texels over enough of its tiles, where blending and the
// alpha test leave such texels as they are, draws those tiles as a draw of its own without either,
// right after the rest.

void GlHiddenDraws::planDraw(size_t i) {
    GlDraw& d = queue->draws[i];
    const Footprint& f = prints[i];
    if (f.quads.empty()) {
        // (None shows when it touches nothing.)
        if (!anyTileShows(f, i)) leaveOut(d);
        return;
    }
    Candidate cand = candidate(i, d, f);
    findTileKinds(d, f, cand);
    bool parted = cand.opaqueTiles >= MIN_OPAQUE_PART_TILES;
    if (!cand.changed && !parted) return;
    if (!cand.mayCut) {
        // Still wholly hidden when no tile is drawn.
        if (!anyTileKept()) leaveOut(d);
        return;
    }
    Costs costs = cutAlongTiles(d, f, parted);
    // (Six vertices a rectangle.)
    if (parted && (cut.size() + cutOpaque.size()) / 6 > MOST_PARTED_RECTANGLES + size_t(cand.opaqueTiles / 8)) {
        parted = false;
        costs = cutAlongTiles(d, f, false);
        if (!cand.changed) return;
    }
    if (cut.empty() && cutOpaque.empty()) {
        leaveOut(d);
        return;
    }
    // A cut that costs more than the quads as they are is not worth it (unless it parts the draw).
    if (!parted && costs.cut >= costs.whole) return;
    useCut(i, d, parted);
}

GlHiddenDraws::Candidate GlHiddenDraws::candidate(size_t i, const GlDraw& d, const Footprint& f) const {
    Candidate cand{i, d.glTexture, false, false, false};
    cand.zeroHides = cand.texture && d.invisibleZero;
    cand.mayCut = d.keepsColoursWhenCut(queue->bytes.data()) && d.cull == D3DCULL_NONE;
    float area = 0.0f;
    for (const GlFlatQuad& q : f.quads) area += (q.x1 - q.x0) * (q.y1 - q.y0);
    cand.mayPart = bPartOpaqueTiles && cand.mayCut && cand.texture && d.blend && !d.opaque && d.mayGoOpaque &&
                   area >= float(MIN_OPAQUE_PART_TILES * TILE * TILE);
    return cand;
}

void GlHiddenDraws::leaveOut(GlDraw& d) {
    d.skip = true;
    ++counts.drawsHidden;
}

bool GlHiddenDraws::anyTileShows(const Footprint& f, size_t i) const {
    for (int r = f.r0; r <= f.r1; ++r)
        for (int c = f.c0; c <= f.c1; ++c)
            if (shows(c, r, i)) return true;
    return false;
}

bool GlHiddenDraws::anyTileKept() const {
    return std::any_of(tileKinds.begin(), tileKinds.end(), [](char k) { return k != LEFT_OUT; });
}

// The kinds of the tiles of each quad of the draw, into tileKinds.
void GlHiddenDraws::findTileKinds(const GlDraw& d, const Footprint& f, Candidate& cand) {
    tileKinds.clear();
    kindStart.assign(f.quads.size() + 1, 0);
    const GlVertex* v = queue->vertices(d);
    for (size_t qi = 0; qi < f.quads.size(); ++qi) {
        const GlFlatQuad& q = f.quads[qi];
        kindStart[qi] = kindStart[qi + 1] = tileKinds.size();
        int c0, r0, c1, r1;
        if (!q.screenTiles(d.viewport, grid, c0, r0, c1, r1)) {
            cand.changed = true;
            continue;
        }
        tileKinds.resize(kindStart[qi] + size_t(c1 - c0 + 1) * size_t(r1 - r0 + 1), LEFT_OUT);
        kindStart[qi + 1] = tileKinds.size();
        char* kind = tileKinds.data() + kindStart[qi];
        if (!cand.zeroHides && !cand.mayPart) {
            findQuadTileKinds(nullptr, q, c0, r0, c1, r1, kind, cand);
            continue;
        }
        // (The same table as the cover map's, when it made one for the quad.)
        if (q.table < 0) table.build(d, v, q, *cand.texture, TILE, c0, r0, c1, r1);
        const TexturedQuad tq{d, v, q, *cand.texture, q.table >= 0 ? tables[size_t(q.table)] : table};
        findQuadTileKinds(&tq, q, c0, r0, c1, r1, kind, cand);
    }
}

// Without a textured quad ('tq' null), a tile is drawn where no later draw covers it; with one,
// only where it also shows some texel (when the texture's transparent texels hide), and it is
// drawn without blending where all its texels are opaque (when the draw may be parted).
void GlHiddenDraws::findQuadTileKinds(const TexturedQuad* tq, const GlFlatQuad& q, int c0, int r0, int c1, int r1, char* kind,
                                      Candidate& cand) {
    const size_t rowLength = size_t(c1 - c0 + 1);
    for (int r = r0; r <= r1; ++r) {
        char* kindRow = kind + size_t(r - r0) * rowLength;
        if (!tq) {
            for (int c = c0; c <= c1; ++c) {
                const bool needed = shows(c, r, cand.index);
                kindRow[c - c0] = needed ? DRAWN : LEFT_OUT;
                cand.changed = cand.changed || !needed;
            }
            continue;
        }
        const GlTileTable& tt = tq->table;
        const GlTileTable::Row counted = tt.separable && tt.counted ? tt.row(size_t(r - tt.r0)) : GlTileTable::Row{};
        for (int c = c0; c <= c1; ++c) {
            bool needed = shows(c, r, cand.index);
            const float x0 = std::max(q.x0, float(c * TILE)), x1 = std::min(q.x1, float((c + 1) * TILE));
            const float y0 = std::max(q.y0, float(r * TILE)), y1 = std::min(q.y1, float((r + 1) * TILE));
            if (needed && cand.zeroHides) needed = texelsUnder(*tq, counted, c, r, x0, y0, x1, y1, GlTexture::TILE_VISIBLE, false) != 0;
            if (!needed) {
                cand.changed = true;
                continue;
            }
            const bool opaqueHere = cand.mayPart && texelsUnder(*tq, counted, c, r, x0, y0, x1, y1, GlTexture::TILE_OPAQUE, true) == 1;
            kindRow[c - c0] = opaqueHere ? DRAWN_OPAQUE : DRAWN;
            cand.opaqueTiles += opaqueHere;
        }
    }
}

// The draw's quads cut along their tiles into 'cut' (the tiles drawn; when parted, those drawn
// with blending) and, when parted, 'cutOpaque' (those drawn without).
GlHiddenDraws::Costs GlHiddenDraws::cutAlongTiles(const GlDraw& d, const Footprint& f, bool parted) {
    Costs costs;
    cut.clear();
    cutOpaque.clear();
    const GlVertex* v = queue->vertices(d);
    for (size_t qi = 0; qi < f.quads.size(); ++qi) {
        const GlFlatQuad& q = f.quads[qi];
        costs.whole += double(q.x1 - q.x0) * double(q.y1 - q.y0) + 4.0 * double(std::max(q.x1 - q.x0, q.y1 - q.y0));
        int c0, r0, c1, r1;
        if (kindStart[qi + 1] == kindStart[qi] || !q.screenTiles(d.viewport, grid, c0, r0, c1, r1)) continue;
        const char* kind = tileKinds.data() + kindStart[qi];
        const int columns = c1 - c0 + 1, rows = r1 - r0 + 1;
        for (const GlTileGrid::Band& band : grid.bands(kind, columns, rows, parted ? DRAWN : 0)) cutQuad(v, q, c0, r0, band, cut, costs);
        if (!parted) continue;
        for (const GlTileGrid::Band& band : grid.bands(kind, columns, rows, DRAWN_OPAQUE)) cutQuad(v, q, c0, r0, band, cutOpaque, costs);
    }
    return costs;
}

// The rectangle of a quad over one run of tiles (the band's, from tile c0 and r0 of the quad's),
// as two triangles.
void GlHiddenDraws::cutQuad(const GlVertex* v, const GlFlatQuad& q, int c0, int r0, const GlTileGrid::Band& band,
                            std::vector<GlVertex>& out, Costs& costs) const {
    const float x0 = std::max(q.x0, float((c0 + band.first) * TILE)), x1 = std::min(q.x1, float((c0 + band.last + 1) * TILE));
    const float y0 = std::max(q.y0, float((r0 + band.top) * TILE)), y1 = std::min(q.y1, float((r0 + band.bottom + 1) * TILE));
    if (x1 <= x0 || y1 <= y0) return;
    costs.cut += double(x1 - x0) * double(y1 - y0) + 4.0 * double(std::max(x1 - x0, y1 - y0));
    float a0, b0, a1, b1;
    q.along(x0, y0, a0, b0);
    q.along(x1, y1, a1, b1);
    const GlVertex v00 = q.vertexAt(v, a0, b0), v10 = q.vertexAt(v, a1, b0), v01 = q.vertexAt(v, a0, b1), v11 = q.vertexAt(v, a1, b1);
    out.insert(out.end(), {v00, v10, v01, v10, v11, v01});
}

// The draw becomes its cut; when parted, its opaque tiles go as a draw of their own right after it.
void GlHiddenDraws::useCut(size_t i, GlDraw& d, bool parted) {
    if (parted) {
        ++counts.drawsParted;
        GlDraw part = d;
        part.opaque = true;
        part.alphaFunc = 0;
        queue->replaceVertices(part, cutOpaque);
        part.withinAreas = areas != nullptr;
        if (cut.empty()) {
            d = part;  // all it shows is opaque
            return;
        }
        part.texture->AddRef();
        opaqueParts.emplace_back(i, part);
    }
    queue->replaceVertices(d, cut);
    d.withinAreas = areas != nullptr;
    ++counts.quadsCut;
}

void GlHiddenDraws::insertOpaqueParts() {
    const size_t n = queue->draws.size();
    withParts.clear();
    withParts.reserve(n + opaqueParts.size());
    size_t next = 0;
    for (size_t i = 0; i < n; ++i) {
        withParts.push_back(queue->draws[i]);
        for (; next < opaqueParts.size() && opaqueParts[next].first == i; ++next) withParts.push_back(opaqueParts[next].second);
    }
    queue->draws.swap(withParts);
}
