/*
 * Geometry and state queries for one recorded draw. screenPoint runs a vertex through the draw's
 * matrix and viewport as the vertex shader does, and screenPoints repeats it for every vertex.
 * footprint turns those points, or a clear's rectangles, into a bounding box of pixels counted
 * from the bottom, as OpenGL counts them. The remaining methods answer the planners' questions
 * from the stored state alone.
 */
#include "platform/GlDraw.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

// A clear stores four int32_t per rectangle in place of vertices, so 3 rectangles take 48 bytes
// whatever the stride.
size_t GlDraw::byteCount() const { return isClear() ? size_t(vertexCount) * 4 * sizeof(int32_t) : size_t(vertexCount) * stride; }

GLenumValue GlDraw::modeOf(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST: return GL_POINTS;
        case D3DPT_LINELIST: return GL_LINES;
        case D3DPT_LINESTRIP: return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        // Zero stands for a type with no OpenGL mode.
        default: return 0;
    }
}

bool GlDraw::screenPoint(const uint8_t* bytes, UINT k, float& sx, float& sy, float& w) const {
    // Only the first three floats of the vertex are read, so this works for any format that starts
    // with x, y, z.
    const auto* p = reinterpret_cast<const float*>(bytes + firstByte + size_t(k) * stride);
    const float* m = matrix;
    const float cx = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
    const float cy = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
    w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
    // Written as a negated comparison so that a NaN w also counts as behind the eye.
    if (!(w > 1e-6f)) return false;
    const D3DVIEWPORT9& vp = viewport;
    // The added 1/Width and subtracted 1/Height shift the point by half a pixel, as the vertex
    // shader does: on a 640-wide viewport, 1/640 scaled by 0.5 × 640 is 0.5 pixel.
    const float nx = cx / w + 1.0f / float(vp.Width), ny = cy / w - 1.0f / float(vp.Height);
    sx = float(vp.X) + (nx + 1.0f) * 0.5f * float(vp.Width);
    sy = float(vp.Y) + (1.0f - ny) * 0.5f * float(vp.Height);
    return std::isfinite(sx) && std::isfinite(sy);
}

bool GlDraw::screenPoints(const uint8_t* bytes, float* sx, float* sy, float* w) const {
    for (UINT k = 0; k < vertexCount; ++k)
        if (!screenPoint(bytes, k, sx[k], sy[k], w[k])) return false;
    return true;
}

GlRect GlDraw::footprint(const uint8_t* bytes, int backBufferHeight) const {
    const int H = backBufferHeight;
    if (isClear()) {
        if (vertexCount == 0) return {0, 0, 0, 0};
        // Starting from the extreme ints lets the first rectangle set all four bounds.
        GlRect a = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        const auto* r = reinterpret_cast<const int32_t*>(bytes + firstByte);
        for (UINT k = 0; k < vertexCount; ++k, r += 4)
            a = {std::min(a[0], r[0]), std::min(a[1], r[1]), std::max(a[2], r[0] + r[2]), std::max(a[3], r[1] + r[3])};
        return a;
    }
    const D3DVIEWPORT9& vp = viewport;
    // The viewport in bottom-up rows: with H = 600, Y = 100 and Height = 200, it spans rows 300 to
    // 500.
    const GlRect view = {int(vp.X), H - int(vp.Y) - int(vp.Height), int(vp.X + vp.Width), H - int(vp.Y)};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (UINT v = 0; v < vertexCount; ++v) {
        float sx, sy, w;
        // A vertex behind the eye could project anywhere, so the whole viewport is assumed.
        if (!screenPoint(bytes, v, sx, sy, w)) return view;
        x0 = std::min(x0, sx), y0 = std::min(y0, sy), x1 = std::max(x1, sx), y1 = std::max(y1, sy);
    }
    if (vertexCount == 0) return {0, 0, 0, 0};
    // A point or a line reaches beyond its vertices: a pixel of margin, and some more for those.
    const bool triangles = mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
    const float margin = triangles ? 1.0f : 2.0f;
    // (Clamped before the conversion: a vertex far off the screen stays within int.)
    auto pixel = [](float v) { return int(std::clamp(v, -1e6f, 1e6f)); };
    const int left = pixel(std::floor(x0 - margin)), right = pixel(std::ceil(x1 + margin));
    const int top = pixel(std::floor(y0 - margin)), bottom = pixel(std::ceil(y1 + margin));
    // Screen y counts down, so H − bottom becomes the lower edge and H − top the upper; each edge
    // is then clipped to the viewport.
    return {std::max(left, view[0]), std::max(H - bottom, view[1]), std::min(right, view[2]), std::min(H - top, view[3])};
}

bool GlDraw::keepsColoursWhenCut(const uint8_t* bytes) const {
    // If the stage ignores the vertex colour, interpolation cannot change a pixel.
    if (!readsDiffuse) return true;
    const auto* v = reinterpret_cast<const GlVertex*>(bytes + firstByte);
    for (UINT k = 1; k < vertexCount; ++k)
        if (v[k].color != v[0].color) return false;
    return true;
}

// Linear, and every filter listed after it in D3DTEXTUREFILTERTYPE (anisotropic among them),
// counts as linear.
bool GlDraw::filtersLinearly() const { return magFilter >= D3DTEXF_LINEAR || minFilter >= D3DTEXF_LINEAR; }

// Every address mode other than clamp counts as reaching the opposite edge.
bool GlDraw::filterWrapsU() const { return filtersLinearly() && addressU != D3DTADDRESS_CLAMP; }

bool GlDraw::filterWrapsV() const { return filtersLinearly() && addressV != D3DTADDRESS_CLAMP; }
