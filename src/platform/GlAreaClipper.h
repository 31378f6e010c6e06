#pragma once
// For a frame drawn in part: queued draws that touch no pixel outside the changed areas (those that
// changed, such as a moving sprite) are drawn once as they are; other draws of triangles that map
// to the screen without perspective are cut to the changed areas, each triangle clipped to each
// area it meets, on the screen. An affine map gives the same pixels from the clipped triangles in
// one draw as from the draw repeated within each area (as the other draws are drawn, GlReplay).
// Both kinds are then marked GlDraw::withinAreas.

#include <vector>

#include "platform/GlDrawList.h"

class GlChangedAreas;

class GlAreaClipper {
public:
    // Cuts the draws of the queue that can be cut ('areas': rectangles apart from each other, on a
    // back buffer of the height given, the changed areas that 'changes' found); a draw that meets
    // no area is left out.
    void clip(GlDrawList& queue, const std::vector<GlRect>& areas, const GlChangedAreas& changes, int backBufferHeight);

private:
    // A point of a clipped triangle: on the screen from the top left, and in the triangle, along
    // its sides from its first vertex to its second (a) and to its third (b).
    struct Point {
        float x, y, a, b;
    };
    bool mayClip(const GlDraw& d, const uint8_t* bytes);
    void clipTriangle(const GlVertex* v, UINT i0, UINT i1, UINT i2, const std::vector<GlRect>& areas, int backBufferHeight);
    void clipPolygon(float ax0, float ay0, float ax1, float ay1);
    static Point crossing(Point q, Point r, int edge, float bound);

    // Working memory: the vertices on the screen, the polygon being clipped, the draw's triangles.
    std::vector<float> sx, sy, w;
    std::vector<Point> polygon, next;
    std::vector<GlVertex> out;
};
