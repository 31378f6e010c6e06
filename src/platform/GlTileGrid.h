#pragma once
// The back buffer as a grid of square tiles, counted from its top left (the hidden-draw planner's
// and the changed areas'): the tiles a rectangle of pixels touches, and the one place where runs of
// marked tiles become rectangles.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/GlDraw.h"

class GlTileGrid {
public:
    // Tiles of 'tile' pixels over a back buffer width x height.
    void resize(int tile, int width, int height);
    int tile() const { return size; }
    int columns() const { return columnCount; }
    int rows() const { return rowCount; }

    // Tiles from column c0 and row r0 to column c1 and row r1, inclusive (none when c1 < c0).
    struct Range {
        int c0, r0, c1, r1;
    };
    // The tiles a rectangle touches, within the grid.
    Range tilesUnder(const GlRect& rect) const;

    // Rows top to bottom of a table of cells, each with the same runs of marked cells from column
    // first to column last (inclusive).
    struct Band {
        int top, bottom, first, last;
    };
    // The marked cells of a table of width x height (row by row) as bands, each run of a band one
    // rectangle: rows with the same runs of marked cells make one band. A cell is marked when it
    // equals 'mark', or, with mark 0, when it is not 0. Bands from the top, runs from the left.
    const std::vector<Band>& bands(const char* cells, int width, int height, char mark = 0);

private:
    void findRuns(const char* row, int width, char mark);

    int size = 1, columnCount = 0, rowCount = 0, backBufferHeight = 0;
    // bands's working memory, kept so that it allocates nothing once grown.
    std::vector<std::pair<int, int>> runs, lastRuns;
    std::vector<Band> found;
};
