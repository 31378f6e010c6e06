/*
 * Compares a frame's draws with those of the frame the target still holds, so that a frame can be
 * drawn only where it changed. mark() appends one mark per queued draw at every flush. At the
 * frame's first flush, drawInPart() checks that both frames start by clearing the same area, marks
 * the tiles under draws not matched in order, and turns the changed tiles into rectangles through
 * GlTileGrid bands. allChanged() then answers from those tiles. frameShown() moves the marks into
 * lastMarks; forget() and dropFrame() make the held frame unknown, so drawInPart refuses until a
 * frame is shown and held again.
 */
#include "platform/GlChangedAreas.h"

#include <algorithm>
#include <cstring>

#include "platform/GlTexture.h"

// Marks build up over all the frame's flushes; only frameShown or dropFrame clears them.
void GlChangedAreas::mark(const GlDrawList& queued, int backBufferHeight) {
    for (const GlDraw& d : queued.draws) frameMarks.push_back(markOf(d, queued.bytes.data(), backBufferHeight));
}

GlChangedAreas::Mark GlChangedAreas::markOf(const GlDraw& d, const uint8_t* bytes, int backBufferHeight) {
    // FNV-1a over 64 bits: each byte is xored in, and the hash is then multiplied by the FNV
    // prime.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const void* data, size_t size) {
        const auto* b = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    };
    // The value is taken by copy, so its bytes can be hashed whatever its type.
    auto mixValue = [&mix](auto value) { mix(&value, sizeof(value)); };
    mixValue(d.mode), mixValue(d.vertexCount), mixValue(d.factor), mixValue(d.colorWrite);
    // A clear's bytes are its rectangles, so the stride and blending states do not apply to it.
    if (!d.isClear()) mixValue(d.stride);
    mix(bytes + d.firstByte, d.byteCount());
    if (!d.isClear()) {
        for (DWORD v : {d.srcBlend, d.destBlend, d.cull, d.alphaFunc, d.alphaRef, d.colorOp, d.colorArg1, d.colorArg2, d.alphaOp,
                        d.alphaArg1, d.alphaArg2, d.addressU, d.addressV, d.magFilter, d.minFilter})
            mixValue(v);
        // The five flags are packed into one byte, each at its own bit, so swapping two of them
        // changes the hash.
        mixValue(uint8_t(d.blend | d.opaque << 1 | d.mayGoOpaque << 2 | d.invisibleZero << 3 | d.readsDiffuse << 4));
        mix(d.matrix, sizeof(d.matrix));
        for (DWORD v : {d.viewport.X, d.viewport.Y, d.viewport.Width, d.viewport.Height}) mixValue(v);
        // The texture's contents: a texture of another kind may have changed in any way.
        mixValue(d.texture ? d.texture->getGlTextureName() : 0u);
        // Draws without a texture hash 0 here; a draw with a GlTexture hashes that texture's
        // content stamp.
        mixValue(d.glTexture ? d.glTexture->contentStamp() : d.texture ? GlTexture::newContentStamp() : 0);
    }
    // clearsAll is set only for a clear that writes all four colour channels (mask 0xF).
    return {hash, d.footprint(bytes, backBufferHeight), d.isClear() && (d.colorWrite & 0xF) == 0xF};
}

// Returns false, leaving 'areas' untouched, when drawing in part is not wanted or this is not the
// frame's first flush.
bool GlChangedAreas::drawInPart(bool wanted, int backBufferWidth, int backBufferHeight, std::vector<GlRect>& areas) {
    const bool firstFlush = !bFlushedThisFrame;
    // Set before the checks, so that even a refused first flush makes the frame's later flushes
    // draw whole: by then the target holds part of this frame.
    bFlushedThisFrame = true;
    if (!wanted || !firstFlush || !bLastMarksHeld) return false;
    areas.clear();
    // The areas are cleared before this check, so a refusal leaves none.
    if (!framesComparable()) return false;
    width = backBufferWidth, height = backBufferHeight;
    grid.resize(TILE, width, height);
    markChangedTiles();
    return changedRectangles(areas);
}

// Only a frame that starts by clearing all it draws on, as the one before did, leaves no trace of
// earlier frames in its pixels.
bool GlChangedAreas::framesComparable() const {
    const std::vector<Mark>&a = lastMarks, &b = frameMarks;
    // Both frames must start with a clear of every channel over the same area. The old frame's
    // first mark is compared by area only, since lastMarks came from a frame that passed this
    // test.
    if (b.empty() || !b[0].clearsAll || a.empty() || a[0].area != b[0].area) return false;
    const GlRect whole = b[0].area;
    auto within = [&](const Mark& m) {
        // An empty footprint touches nothing, so it passes.
        return m.area[2] <= m.area[0] || m.area[3] <= m.area[1] ||
               (m.area[0] >= whole[0] && m.area[1] >= whole[1] && m.area[2] <= whole[2] && m.area[3] <= whole[3]);
    };
    for (const std::vector<Mark>* list : {&a, &b})
        for (const Mark& m : *list)
            if (!within(m)) return false;
    return true;
}

// The areas of the draws that are not in both frames in the same order: those that begin and end
// both alike are passed over; between them, each new draw is matched with the next equal old one
// not far ahead (draws in both lists in the same order), and those passed over and those left
// unmatched changed.
void GlChangedAreas::markChangedTiles() {
    changedTiles.assign(size_t(grid.columns()) * size_t(grid.rows()), 0);
    const std::vector<Mark>&a = lastMarks, &b = frameMarks;
    // Example: with old marks [A,B,C] and new marks [A,C], head is 1 and tail is 1 (C), leaving
    // [B] against []. B's area changes.
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    size_t next = head;
    const size_t aEnd = a.size() - tail, bEnd = b.size() - tail;
    // Example: old [P,Q,R,S] and new [P,R,T,S] give head 1 and tail 1. R is found at old index 2,
    // so Q, which was passed over, changes and next becomes 3. T finds nothing before aEnd, so T
    // changes.
    for (size_t j = head; j < bEnd; ++j) {
        size_t found = aEnd;
        // The search looks at most LOOK_AHEAD marks ahead, which bounds the cost. A draw that
        // moved farther counts as changed, both where it was and where it is.
        for (size_t k = next; k < aEnd && k < next + LOOK_AHEAD; ++k)
            if (a[k] == b[j]) {
                found = k;
                break;
            }
        if (found == aEnd) {
            changeTiles(b[j]);
            continue;
        }
        for (size_t k = next; k < found; ++k) changeTiles(a[k]);
        next = found + 1;
    }
    for (size_t k = next; k < aEnd; ++k) changeTiles(a[k]);
}

void GlChangedAreas::changeTiles(const Mark& m) {
    // An empty footprint marks no tile.
    if (m.area[2] <= m.area[0] || m.area[3] <= m.area[1]) return;
    const GlTileGrid::Range tiles = grid.tilesUnder(m.area);
    for (int r = tiles.r0; r <= tiles.r1; ++r)
        std::memset(changedTiles.data() + size_t(r) * size_t(grid.columns()) + size_t(tiles.c0), 1, size_t(tiles.c1 - tiles.c0 + 1));
}

// The changed tiles as rectangles; false when the frame is better drawn whole.
bool GlChangedAreas::changedRectangles(std::vector<GlRect>& areas) {
    int64_t changedPixels = 0;
    for (const GlTileGrid::Band& band : grid.bands(changedTiles.data(), grid.columns(), grid.rows())) {
        // Bands are counted in tiles with rows from the top; each becomes a rectangle from the
        // bottom left, clamped to the back buffer. Example: height 600 with a band over rows 0-1
        // and columns 2-3 gives x 32 to 64 and y 568 to 600.
        const GlRect area = {band.first * TILE, height - std::min(height, (band.bottom + 1) * TILE), std::min(width, (band.last + 1) * TILE),
                             height - band.top * TILE};
        changedPixels += int64_t(area[2] - area[0]) * (area[3] - area[1]);
        areas.push_back(area);
    }
    const GlRect& whole = frameMarks[0].area;
    const int64_t wholePixels = int64_t(whole[2] - whole[0]) * (whole[3] - whole[1]);
    // Draws whole when there are more than MAX_AREAS rectangles, or when they cover more than half
    // the first clear. For example, 300,000 changed pixels out of 480,000 draws whole.
    return areas.size() <= MAX_AREAS && changedPixels * 2 <= wholePixels;
}

bool GlChangedAreas::allChanged(const GlRect& rect) const {
    // An empty rectangle touches no pixel, so it counts as lying within the areas.
    if (rect[2] <= rect[0] || rect[3] <= rect[1]) return true;
    const GlTileGrid::Range tiles = grid.tilesUnder(rect);
    for (int r = tiles.r0; r <= tiles.r1; ++r) {
        const char* row = changedTiles.data() + size_t(r) * size_t(grid.columns());
        // Any unchanged tile under the rectangle means the draw reaches pixels outside the areas.
        if (std::memchr(row + tiles.c0, 0, size_t(tiles.c1 - tiles.c0 + 1))) return false;
    }
    return true;
}

void GlChangedAreas::frameShown(bool held) {
    // Swapping reuses both vectors' storage from frame to frame.
    lastMarks.swap(frameMarks);
    frameMarks.clear();
    bFlushedThisFrame = false;
    bLastMarksHeld = held;
}

void GlChangedAreas::forget() {
    lastMarks.clear();
    bLastMarksHeld = false;
}

void GlChangedAreas::dropFrame() {
    frameMarks.clear();
    bFlushedThisFrame = false;
    // Also forgets the held frame, so the next frame cannot be drawn in part.
    forget();
}
