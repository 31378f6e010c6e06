/*
 * Finds the tiles a pixel rectangle touches and turns a table of marked cells into rectangles.
 * bands walks the rows once, finding runs only where a row differs from the one above, and returns
 * its own vector, which the next call overwrites.
 */
#include "platform/GlTileGrid.h"

#include <algorithm>
#include <cstring>

void GlTileGrid::resize(int tile, int width, int height) {
    size = tile;
    columnCount = (width + tile - 1) / tile;
    rowCount = (height + tile - 1) / tile;
    backBufferHeight = height;
}

GlTileGrid::Range GlTileGrid::tilesUnder(const GlRect& a) const {
    // The rectangle's y counts from the bottom, so H - a[3] gives its top tile row: with H = 100,
    // T = 16 and y from 10 to 40, rows 3 to 5.
    const int T = size, H = backBufferHeight;
    return {std::max(0, a[0] / T), std::max(0, (H - a[3]) / T), std::min(columnCount - 1, (a[2] - 1) / T),
            std::min(rowCount - 1, (H - a[1] - 1) / T)};
}

const std::vector<GlTileGrid::Band>& GlTileGrid::bands(const char* cells, int width, int height, char mark) {
    found.clear();
    lastRuns.clear();
    int top = 0;
    // Row 'height' has no runs: it ends the last band.
    for (int r = 0; r <= height; ++r) {
        const char* row = cells + size_t(r) * size_t(width);
        const bool within = r > 0 && r < height;
        // A row equal to the one above has the same runs, so finding them is skipped.
        if (within && std::memcmp(row, row - width, size_t(width)) == 0) continue;
        runs.clear();
        if (r < height) findRuns(row, width, mark);
        if (within && runs == lastRuns) continue;
        // The runs changed, so the rows from top to r - 1 close as one band per run; at row 0
        // lastRuns is empty and nothing closes.
        for (const auto& [first, last] : lastRuns) found.push_back({top, r - 1, first, last});
        top = r;
        lastRuns.swap(runs);
    }
    return found;
}

void GlTileGrid::findRuns(const char* row, int width, char mark) {
    auto marked = [mark](char cell) { return mark ? cell == mark : cell != 0; };
    for (int c = 0; c < width; ++c) {
        if (!marked(row[c])) continue;
        int last = c;
        while (last + 1 < width && marked(row[last + 1])) ++last;
        runs.emplace_back(c, last);
        // The scan resumes after the run's last cell; the loop's ++c then passes the unmarked cell
        // that ended it.
        c = last;
    }
}
