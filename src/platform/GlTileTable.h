#pragma once
// For a flat quad whose texture axes follow its sides (u along one side and v along the other),
// the texture tiles (GlTexture::TILE) under each column and each row of screen tiles, worked out
// once per quad rather than once per screen tile. When the quad reads fewer texture tiles than
// its screen tiles would read one by one, it also counts the visible and the opaque texture tiles
// (summed areas), which answer each screen tile at once. The hidden-draw planner asks it which
// screen tiles show only opaque texels, or some visible one.

#include <cstdint>
#include <vector>

#include "platform/GlDraw.h"

struct GlFlatQuad;
class GlTexture;

struct GlTileTable {
    // separable: the texture's axes follow the quad's sides, and the table holds (nothing else does).
    // swapped: screen columns select texture rows (and screen rows texture columns).
    bool separable = false, swapped = false;
    int c0 = 0, r0 = 0;  // the first screen tile's column and row
    // For each column and row of screen tiles from c0 and r0: the texture tiles under it along
    // the texture axis that follows it, and whether they can be told (not past a wrapping edge).
    std::vector<int> colLo, colHi, rowLo, rowHi;
    std::vector<char> colOk, rowOk;
    // counted: the counts below are made. The count of visible and of opaque texture tiles from
    // the corner (tc0, tr0) of those the quad reads, inclusive, to each tile (rows of tw + 1
    // counts, the first row and column zero). For each column and row of screen tiles, the offsets
    // into the counts where its texture tiles begin and end (along a row of counts or down a
    // column of them) and how many texture tiles it spans.
    bool counted = false;
    int tc0 = 0, tr0 = 0, tw = 0;
    std::vector<int> visible, opaque;
    std::vector<int> colFrom, colTo, colSpan, rowFrom, rowTo, rowSpan;
    // Whether every texture tile read is visible (or opaque), or none: the answer for each screen
    // tile then needs no counts.
    bool allVisible = false, noVisible = false, allOpaque = false, noOpaque = false;

    // The counted table's answers along one row of screen tiles, what they share read once (kept
    // apart from the vectors, which the stores of a walk over the tiles could change).
    struct Row {
        const char* colOk;
        const int *colSpan, *colFrom, *colTo, *visible, *opaque;
        bool ok, allVisible, noVisible, allOpaque, noOpaque;
        int span, from, to;
        // Whether every texture tile (all = true) or some (all = false) under the screen tile at
        // column ci of the table has the flag (visible or opaque); -1 when it cannot be told.
        int flags(size_t ci, bool opaqueFlag, bool all) const {
            if (!ok || !colOk[ci]) return -1;
            const int area = colSpan[ci] * span;
            if (area == 0) return all ? 1 : 0;
            if (opaqueFlag ? allOpaque : allVisible) return 1;
            if (opaqueFlag ? noOpaque : noVisible) return 0;
            const int* sum = opaqueFlag ? opaque : visible;
            const int xa = colFrom[ci], xb = colTo[ci];
            const int count = sum[xb + to] - sum[xa + to] - sum[xb + from] + sum[xa + from];
            return all ? int(count == area) : int(count > 0);
        }
    };
    Row row(size_t ri) const {
        return {colOk.data(), colSpan.data(), colFrom.data(), colTo.data(), visible.data(), opaque.data(),  rowOk[ri] != 0,
                allVisible,   noVisible,      allOpaque,      noOpaque,     rowSpan[ri],    rowFrom[ri],    rowTo[ri]};
    }

    // Makes the table for quad q of draw d ('v': its vertices) over texture t, for the screen tiles
    // of 'tile' pixels between the columns and rows given (inclusive).
    void build(const GlDraw& d, const GlVertex* v, const GlFlatQuad& q, const GlTexture& t, int tile, int firstColumn, int firstRow,
               int lastColumn, int lastRow);
    // Whether every texture tile (all = true) or some (all = false) under screen tile (c, r) has
    // the flag, looked up tile by tile; -1 when it cannot be told (the tile reaches past a
    // wrapping edge).
    int flagsAt(const GlTexture& t, int c, int r, uint8_t flag, bool all) const;

private:
    struct Mapping;
    bool axisTiles(const Mapping& m, bool screenX, int i, int& lo, int& hi) const;
    void count(const GlTexture& t);
    void fillOffsets(bool columns, bool alongRow);
};
