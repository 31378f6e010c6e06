#pragma once
// A draw (or a clear) as the OpenGL device records it: what was asked for and every state it is to
// be drawn with, so that it can wait in the device's queue, be planned, and be drawn later and
// again. Its vertices live in the list that holds it (GlDrawList). Also the engine's vertex format,
// and the rectangles of pixels that the device's planners pass around.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/D3D9.h"

using GLenumValue = unsigned int;
class GlTexture;

// A vertex of the engine's format (position, colour, one pair of texture coordinates): the only
// format whose draws the device cuts.
struct GlVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GlVertex) == 24);

// A rectangle of back-buffer pixels as x0, y0, x1, y1 from the bottom left, as OpenGL counts (x1
// and y1 excluded; empty when x1 <= x0 or y1 <= y0).
using GlRect = std::array<int, 4>;

struct GlDraw {
    // The mode of a recorded clear: its "vertices" are its rectangles, each x, y, width and height
    // from the bottom left as four int32_t; its colour is 'factor'.
    static constexpr GLenumValue CLEAR_MODE = 0xFFFFFFFFu;

    GLenumValue mode;  // OpenGL's primitive mode, or CLEAR_MODE
    UINT vertexCount, stride;
    size_t firstByte;                // of its vertices in its list's bytes
    IDirect3DBaseTexture9* texture;  // held while recorded; null when untextured
    GlTexture* glTexture;            // the same texture as the device's own kind, or null
    // blend: blending was on (D3DRS_ALPHABLENDENABLE).
    // opaque: all it shows is opaque texels, so it goes without blending and alpha test.
    // mayGoOpaque: its opaque texels come out as they are with its blending and alpha test, so the
    //   parts of it that show only such texels may go without either.
    // invisibleZero: a texel of alpha 0 leaves the target as it was (blended away or failing the
    //   alpha test), so its transparent parts may be left out.
    // skip: a planner left it out.
    bool blend, opaque, mayGoOpaque, invisibleZero, skip;
    DWORD srcBlend, destBlend, cull, colorWrite;
    DWORD alphaFunc;  // the alpha test's function; 0 for none
    DWORD alphaRef, factor;  // factor: the texture factor, or a clear's colour
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;  // texture stage 0
    DWORD addressU, addressV, magFilter, minFilter;
    bool readsDiffuse;  // stage 0 reads the vertex colour (an untextured draw shows it)
    // Its vertices were cut to the areas of a frame drawn in part: it is drawn once, not once per area.
    bool withinAreas;
    float matrix[16];  // world x view x projection, row vectors as Direct3D's
    D3DVIEWPORT9 viewport;

    bool isClear() const { return mode == CLEAR_MODE; }
    // The number of bytes its vertices (or rectangles) take.
    size_t byteCount() const;
    // OpenGL's mode for a Direct3D primitive type.
    static GLenumValue modeOf(D3DPRIMITIVETYPE type);

    // The pixels it may touch ('bytes': its list's), within its viewport; a clear's are its
    // rectangles. The whole viewport when a vertex lies behind the eye.
    GlRect footprint(const uint8_t* bytes, int backBufferHeight) const;
    // Where vertex k lands on the back buffer, in pixels from its top-left corner (as the vertex
    // shader puts it), and its clip w; false when it lies behind the eye.
    bool screenPoint(const uint8_t* bytes, UINT k, float& sx, float& sy, float& w) const;
    // The same for every vertex, into arrays of vertexCount; false at the first behind the eye.
    bool screenPoints(const uint8_t* bytes, float* sx, float* sy, float* w) const;
    // Whether its pixels keep their colour when its triangles are cut into others: the stage does
    // not read the vertex colour, or every vertex has the same one (none to interpolate). For
    // draws of GlVertex only.
    bool keepsColoursWhenCut(const uint8_t* bytes) const;
    // Whether a sample may read texels on either side of its point (a linear filter), and so, with
    // a repeating or mirrored address mode, those at the opposite edge of the texture.
    bool filtersLinearly() const;
    bool filterWrapsU() const;
    bool filterWrapsV() const;
};
