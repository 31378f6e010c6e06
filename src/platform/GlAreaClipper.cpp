#include "platform/GlAreaClipper.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/GlChangedAreas.h"

void GlAreaClipper::clip(GlDrawList& queue, const std::vector<GlRect>& areas, const GlChangedAreas& changes, int backBufferHeight) {
    for (GlDraw& d : queue.draws) {
        if (d.skip || d.withinAreas || d.isClear()) continue;
        if (changes.allChanged(d.footprint(queue.bytes.data(), backBufferHeight))) {
            d.withinAreas = true;
            continue;
        }
        if (!mayClip(d, queue.bytes.data())) continue;
        const GlVertex* v = queue.vertices(d);
        out.clear();
        const UINT triangles = d.mode == GL_TRIANGLES ? d.vertexCount / 3 : d.vertexCount - 2;
        for (UINT t = 0; t < triangles; ++t) {
            if (d.mode == GL_TRIANGLES) clipTriangle(v, 3 * t, 3 * t + 1, 3 * t + 2, areas, backBufferHeight);
            else if (d.mode == GL_TRIANGLE_FAN) clipTriangle(v, 0, t + 1, t + 2, areas, backBufferHeight);
            else clipTriangle(v, t, t + 1, t + 2, areas, backBufferHeight);
        }
        if (out.empty()) {
            d.skip = true;
            continue;
        }
        queue.replaceVertices(d, out);
        d.withinAreas = true;
    }
}

// Whether a draw (drawn, not cut yet) is one of triangles of the engine's vertices, without culling
// (a clipped triangle could turn), whose pixels keep their colours when cut, mapped to the screen
// without perspective (the same w at every vertex); its vertices' screen points are then in sx, sy.
bool GlAreaClipper::mayClip(const GlDraw& d, const uint8_t* bytes) {
    if (d.stride != sizeof(GlVertex) || d.cull != D3DCULL_NONE) return false;
    if (d.mode != GL_TRIANGLES && d.mode != GL_TRIANGLE_STRIP && d.mode != GL_TRIANGLE_FAN) return false;
    if (d.vertexCount < 3 || !d.keepsColoursWhenCut(bytes)) return false;
    if (sx.size() < d.vertexCount) sx.resize(d.vertexCount), sy.resize(d.vertexCount), w.resize(d.vertexCount);
    if (!d.screenPoints(bytes, sx.data(), sy.data(), w.data())) return false;
    for (UINT k = 0; k < d.vertexCount; ++k)
        if (!(std::fabs(w[k] - w[0]) <= std::fabs(w[0]) * 1e-6f)) return false;
    return true;
}

// Adds the parts of triangle (i0, i1, i2) within each area it meets to 'out', as triangles.
void GlAreaClipper::clipTriangle(const GlVertex* v, UINT i0, UINT i1, UINT i2, const std::vector<GlRect>& areas, int H) {
    const float tx0 = std::min({sx[i0], sx[i1], sx[i2]}), tx1 = std::max({sx[i0], sx[i1], sx[i2]});
    const float ty0 = std::min({sy[i0], sy[i1], sy[i2]}), ty1 = std::max({sy[i0], sy[i1], sy[i2]});
    auto vertexAt = [&](const Point& q) {
        auto mix = [&](float f0, float f1, float f2) { return f0 + q.a * (f1 - f0) + q.b * (f2 - f0); };
        GlVertex o = v[i0];
        o.x = mix(v[i0].x, v[i1].x, v[i2].x), o.y = mix(v[i0].y, v[i1].y, v[i2].y), o.z = mix(v[i0].z, v[i1].z, v[i2].z);
        o.u = mix(v[i0].u, v[i1].u, v[i2].u), o.v = mix(v[i0].v, v[i1].v, v[i2].v);
        return o;
    };
    for (const GlRect& area : areas) {
        const float ax0 = float(area[0]), ax1 = float(area[2]), ay0 = float(H - area[3]), ay1 = float(H - area[1]);
        if (tx1 <= ax0 || tx0 >= ax1 || ty1 <= ay0 || ty0 >= ay1) continue;
        polygon = {{sx[i0], sy[i0], 0, 0}, {sx[i1], sy[i1], 1, 0}, {sx[i2], sy[i2], 0, 1}};
        clipPolygon(ax0, ay0, ax1, ay1);
        if (polygon.size() < 3) continue;
        for (size_t k = 1; k + 1 < polygon.size(); ++k)
            out.insert(out.end(), {vertexAt(polygon[0]), vertexAt(polygon[k]), vertexAt(polygon[k + 1])});
    }
}

// Clips the polygon against each edge of the rectangle in turn (left, right, top, bottom).
void GlAreaClipper::clipPolygon(float ax0, float ay0, float ax1, float ay1) {
    for (int edge = 0; edge < 4 && !polygon.empty(); ++edge) {
        const float bound = edge == 0 ? ax0 : edge == 1 ? ax1 : edge == 2 ? ay0 : ay1;
        auto inside = [&](const Point& q) {
            switch (edge) {
                case 0: return q.x >= bound;
                case 1: return q.x <= bound;
                case 2: return q.y >= bound;
                default: return q.y <= bound;
            }
        };
        next.clear();
        for (size_t k = 0; k < polygon.size(); ++k) {
            const Point& q = polygon[k];
            const Point& r = polygon[(k + 1) % polygon.size()];
            const bool qIn = inside(q), rIn = inside(r);
            if (qIn) next.push_back(q);
            if (qIn != rIn) next.push_back(crossing(q, r, edge, bound));
        }
        polygon.swap(next);
    }
}

// Where segment q-r crosses an edge of the area. It is found from the segment's ends in one order
// whichever way the segment runs, so that triangles sharing a side cut it at the very same point.
GlAreaClipper::Point GlAreaClipper::crossing(Point q, Point r, int edge, float bound) {
    if (r.x < q.x || (r.x == q.x && r.y < q.y)) std::swap(q, r);
    const bool alongX = edge < 2;
    const float from = alongX ? q.x : q.y, to = alongX ? r.x : r.y;
    const float f = (bound - from) / (to - from);
    Point m{q.x + f * (r.x - q.x), q.y + f * (r.y - q.y), q.a + f * (r.a - q.a), q.b + f * (r.b - q.b)};
    (alongX ? m.x : m.y) = bound;
    return m;
}
