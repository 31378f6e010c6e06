// The device's tile grid: the tiles under a rectangle given from the bottom left, and the marked
// tiles of a table as bands of rectangles, which both the hidden-draw planner (its cuts) and the
// changed areas (a frame drawn in part) are made of.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/GlTileGrid.h"

namespace {

TEST(GlTileGrid, TilesUnderARectangleCountFromTheTopLeft) {
    GlTileGrid grid;
    grid.resize(16, 64, 40);  // 4 x 3 tiles, the last row 8 pixels high
    ASSERT_EQ(grid.columns(), 4);
    ASSERT_EQ(grid.rows(), 3);
    struct Case {
        std::array<int, 4> rect;  // x0, y0, x1, y1 from the bottom left
        int c0, r0, c1, r1;
    } cases[] = {
        {{0, 0, 16, 8}, 0, 2, 0, 2},     // the bottom-left corner: the short last row
        {{0, 24, 16, 40}, 0, 0, 0, 0},   // the top-left tile
        {{10, 9, 40, 30}, 0, 0, 2, 1},   // across tile edges
        {{0, 0, 64, 40}, 0, 0, 3, 2},    // all
        {{-8, -8, 80, 60}, 0, 0, 3, 2},  // beyond the back buffer: within the grid
    };
    for (const Case& c : cases) {
        const GlTileGrid::Range r = grid.tilesUnder(c.rect);
        EXPECT_EQ((std::vector<int>{r.c0, r.r0, r.c1, r.r1}), (std::vector<int>{c.c0, c.r0, c.c1, c.r1}))
            << c.rect[0] << "," << c.rect[1] << "," << c.rect[2] << "," << c.rect[3];
    }
}

// Rows with the same runs of marked cells make one band, each run one rectangle (top, bottom,
// first, last), bands from the top and runs from the left: the fewest rectangles for the rows as
// they come, none overlapping, every marked cell in one.
TEST(GlTileGrid, MarkedCellsBecomeBandsOfRectangles) {
    struct Case {
        std::vector<std::string> rows;  // '.' is 0
        char mark;                      // 0: any cell not 0
        std::vector<std::vector<int>> bands;
    } cases[] = {
        {{"....", "...."}, 0, {}},
        {{"####"}, 0, {{0, 0, 0, 3}}},
        {{".##.", ".##.", "#..#"}, 0, {{0, 1, 1, 2}, {2, 2, 0, 0}, {2, 2, 3, 3}}},
        // Equal rows apart from each other make bands apart.
        {{"#.", "..", "#."}, 0, {{0, 0, 0, 0}, {2, 2, 0, 0}}},
        // A row that differs only in cells not marked continues the band.
        {{"1122", "1133", "1122"}, '1', {{0, 2, 0, 1}}},
        {{"1122", "1133", "1122"}, '2', {{0, 0, 2, 3}, {2, 2, 2, 3}}},
        {{"1122", "1133", "1122"}, 0, {{0, 2, 0, 3}}},
        {{"#.#.#", "#.#.#", "#####"}, 0, {{0, 1, 0, 0}, {0, 1, 2, 2}, {0, 1, 4, 4}, {2, 2, 0, 4}}},
    };
    GlTileGrid grid;
    for (const Case& c : cases) {
        std::string cells;
        for (const std::string& row : c.rows)
            for (char cell : row) cells += cell == '.' ? '\0' : cell == '#' ? '\1' : cell;
        const int width = c.rows.empty() ? 0 : int(c.rows[0].size());
        std::vector<std::vector<int>> found;
        for (const GlTileGrid::Band& b : grid.bands(cells.data(), width, int(c.rows.size()), c.mark))
            found.push_back({b.top, b.bottom, b.first, b.last});
        EXPECT_EQ(found, c.bands) << c.rows[0] << " mark " << int(c.mark);
    }
}

}  // namespace
