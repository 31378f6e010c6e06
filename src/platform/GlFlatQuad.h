#pragma once
// A quad of a strip of the engine's vertices that maps to the screen without perspective as a
// rectangle lined up with the screen's axes, its positions and texture coordinates making a
// parallelogram: what the hidden-draw planner can cut along screen tiles, and ask which texture
// tiles lie under a part of it.

#include "platform/GlDraw.h"
#include "platform/GlTileGrid.h"

class GlTexture;

struct GlFlatQuad {
    // How far past the texture coordinates of a screen rectangle's edges a sample in it may read:
    // a filtered sample reads the texels within half a texel of its point, and the pixel centres
    // lie half a pixel inside the rectangle's edges, which leaves room for rounding.
    static constexpr float FILTER_REACH = 0.51f;

    int first;             // its first vertex in the draw (a strip's quads share two)
    float x0, y0, x1, y1;  // its rectangle on the screen, in pixels from the top left
    bool aAlongX;          // the quad's first side (vertex 0 to 1) runs along x
    float ox, oy;          // its first vertex on the screen, along the first side's axis and the other's
    float ea, eb;          // the lengths of its sides along those axes (signed)
    int table = -1;        // its texture tiles' table among the planner's, when its cover map made one

    // The quad of a strip from vertex q ('sx', 'sy', 'w': the strip's vertices on the screen,
    // 'v': the strip's vertices); false when it is not flat.
    static bool find(const GlVertex* v, const float* sx, const float* sy, const float* w, int q, GlFlatQuad& quad);

    // The quad's own coordinates of a screen point: a along its first side, b along its second,
    // each from 0 to 1.
    void along(float x, float y, float& a, float& b) const;
    // A vertex at (a, b) of the quad, exact at its corners ('v': the draw's vertices).
    GlVertex vertexAt(const GlVertex* v, float a, float b) const;
    // The texture's tiles that a screen rectangle within the quad may read, FILTER_REACH around
    // for filtering; false when it reaches past the texture's edge where a filter wraps around.
    bool texelTiles(const GlDraw& d, const GlVertex* v, const GlTexture& t, float rx0, float ry0, float rx1, float ry1,
                    int& tc0, int& tr0, int& tc1, int& tr1) const;
    // The tiles of the grid the quad's rectangle touches, a pixel around, within the viewport;
    // false when none.
    bool screenTiles(const D3DVIEWPORT9& viewport, const GlTileGrid& grid, int& c0, int& r0, int& c1, int& r1) const;
};
