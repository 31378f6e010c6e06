#pragma once
// The frame comparison behind drawing in part. A frame drawn at once as it is shown, into a target
// that still holds the frame before it, needs drawing only where the two frames' draws differ:
// each draw gets a mark (what it draws, hashed, and the pixels it may touch), and the frame's
// marks are compared with those of the frame the target holds. The draws not in both frames in
// the same order make the changed areas: tiles of TILE x TILE pixels, as rectangles. Outside them
// every pixel is touched by the same draws in the same order in both frames, and keeps its colour.

#include <cstdint>
#include <vector>

#include "platform/GlDrawList.h"
#include "platform/GlTileGrid.h"

class GlChangedAreas {
public:
    // The side of the tiles that make the changed areas, in pixels: larger than the hidden-draw
    // planner's (whose tiles they are made of), so that a frame's changes make few rectangles.
    static constexpr int TILE = 16;

    // Marks the queued draws: they join the frame's marks.
    void mark(const GlDrawList& queued, int backBufferHeight);
    // At a flush: whether the draws about to be drawn may be drawn only within 'areas' (rectangles
    // apart from each other), given that drawing in part is 'wanted' (the frame is about to be
    // shown); only a frame's first flush may, into a target that holds the frame before it.
    bool drawInPart(bool wanted, int backBufferWidth, int backBufferHeight, std::vector<GlRect>& areas);
    // In a frame drawn in part: what its first clear covers, as the frame before's did. Neither
    // frame draws outside it; within it, outside 'areas', every pixel keeps its colour.
    const GlRect& firstClearArea() const { return frameMarks.front().area; }
    // Whether every tile under a rectangle of pixels changed, as the last drawInPart that chose to
    // draw in part found: a draw that touches no other pixels lies wholly within the areas.
    bool allChanged(const GlRect& rect) const;
    // The frame marked so far was shown; 'held': the target still holds it.
    void frameShown(bool held);
    // Whether the target holds the frame last shown, as it was shown (until the next frame draws).
    bool holdsFrameShown() const { return bLastMarksHeld; }
    // What the target holds is no longer known (another target, new storage, a reset).
    void forget();
    // The frame marked so far is dropped, and what the target holds is not known.
    void dropFrame();

private:
    // How far ahead in the frame before a draw of the frame is looked for, past draws that changed.
    static constexpr size_t LOOK_AHEAD = 32;
    // Drawing the frame whole costs less than drawing most of it in many parts: a frame is drawn
    // in part only within at most this many rectangles covering at most half of what it clears.
    // An area costs a draw that meets it (without lying within the areas) a few more triangles, or
    // a draw call where the draw cannot be cut (GlAreaClipper); a clear, nothing (GlReplay). The
    // falling snow of the menus changes some 130 small areas a frame, drawn in part at under a
    // third of the cost of the frame drawn whole: a few times as many still cost less than that.
    static constexpr size_t MAX_AREAS = 512;
    // A draw's mark: what it draws (its mode, states, vertices and texture contents, hashed) and
    // its footprint; a clear of every colour channel is marked as such.
    struct Mark {
        uint64_t hash;
        GlRect area;
        bool clearsAll;
        bool operator==(const Mark& other) const { return hash == other.hash && area == other.area && clearsAll == other.clearsAll; }
    };
    static Mark markOf(const GlDraw& d, const uint8_t* bytes, int backBufferHeight);
    bool framesComparable() const;
    void markChangedTiles();
    void changeTiles(const Mark& m);
    bool changedRectangles(std::vector<GlRect>& areas);

    // The frame's marks so far, and those of the frame the target holds (when bLastMarksHeld).
    std::vector<Mark> frameMarks, lastMarks;
    bool bLastMarksHeld = false;
    bool bFlushedThisFrame = false;  // some of the frame to be shown was drawn already
    int width = 0, height = 0;
    GlTileGrid grid;
    std::vector<char> changedTiles;  // working memory: for each tile, whether it changed
};
