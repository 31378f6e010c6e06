/*
 * Builds a textured strip from vertex pairs and bends it along a circular arc as long as the
 * strip. fitToTexture sizes the strip and writes texture coordinates, then rebuildVertices places
 * the pairs, flat or on the arc, and uploads them. warp and unwarp map points between the flat and
 * bent shapes, and the frame variants use the bend saved by the first setTarget of the current
 * frame.
 */
#include "ui/AnimatedQuad.h"

#include <algorithm>
#include <cmath>

#include "engine/Qel.h"
#include "media/Texture.h"
#include "media/Vertex.h"

namespace {
constexpr float PI = 3.14159265358979f;
// Bends of smaller magnitude count as flat in the vertex build, in the point mappings and in
// setTarget.
constexpr float FLAT = 0.001f;
int frameCount() { return qel ? qel->frameCount : 0; }
}  // namespace

AnimatedQuad::AnimatedQuad() = default;

void AnimatedQuad::setSegments(int n) {
    segments = std::max(n, 2);
    // The buffer is sized before fitToTexture, which writes all 2 * segments vertices.
    vertexBuffer.resize(2 * segments);
    for (int i = 0; i < 2 * segments; ++i) vertexBuffer.vertexData[i] = Vertex{0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f};
    fitToTexture();
}

void AnimatedQuad::fitToTexture() {
    const float texW = pTexture ? float(pTexture->width) : 0.0f;
    const float texH = pTexture ? float(pTexture->height) : 0.0f;
    // The region's span times the texture's size: u 0..1 on a 256x64 texture gives 256 by 64, and
    // no texture gives 0.
    const float uExtent = std::fabs(texRight - texLeft) * texW;
    const float vExtent = std::fabs(texTop - texBottom) * texH;
    width = bVertical ? vExtent : uExtent;
    height = bVertical ? uExtent : vExtent;
    halfLength = width / 2.0f;
    halfThickness = height / 2.0f;
    const int n = segments;
    Vertex* v = vertexBuffer.vertexData;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n - 1);
        if (bVertical) {
            const float vv = texTop + (texBottom - texTop) * t;
            v[2 * i].u = texLeft;
            v[2 * i].v = vv;
            v[2 * i + 1].u = texRight;
            v[2 * i + 1].v = vv;
        } else {
            // Pair 0 is the right end (x = +halfLength in rebuildVertices), so it takes texRight;
            // even vertices are the upper ones and take texTop.
            const float u = texRight + (texLeft - texRight) * t;
            v[2 * i].u = u;
            v[2 * i].v = texTop;
            v[2 * i + 1].u = u;
            v[2 * i + 1].v = texBottom;
        }
    }
    rebuildVertices();
}

void AnimatedQuad::rebuildVertices() {
    const int n = segments;
    Vertex* v = vertexBuffer.vertexData;
    const bool flat = std::fabs(bend) < FLAT;
    // The arc's length, radius * bend, then equals width; a negative bend gives a negative radius
    // and curls the other way.
    if (!flat) radius = width / bend;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(n - 1);
        if (flat) {
            const float x = halfLength - 2.0f * halfLength * t;
            v[2 * i].x = x;
            v[2 * i].y = halfThickness;
            v[2 * i + 1].x = x;
            v[2 * i + 1].y = -halfThickness;
        } else {
            // At t = 1, a = -pi/2 puts the last pair at the flat left end, so that end stays fixed
            // while the strip curls about (-halfLength, radius); with bend = pi the first pair
            // reaches y = 2 * radius +/- halfThickness, the height getCorner allows.
            const float a = bend * (1.0f - t) - PI / 2.0f;
            const float d0 = radius - halfThickness, d1 = radius + halfThickness;
            v[2 * i].x = d0 * std::cos(a) - halfLength;
            v[2 * i].y = radius + d0 * std::sin(a);
            v[2 * i + 1].x = d1 * std::cos(a) - halfLength;
            v[2 * i + 1].y = radius + d1 * std::sin(a);
        }
        v[2 * i].z = v[2 * i + 1].z = 0.0f;
    }
    vertexBuffer.upload();
}

Vector3 AnimatedQuad::warp(const Vector3& p, float bendAngle, float arcRadius) const {
    if (std::fabs(bendAngle) < FLAT || width < 0.0001f) return p;
    // s is 1 - t of rebuildVertices, so a point on a vertex maps to where that vertex is drawn.
    const float s = (p.x + halfLength) / (2.0f * halfLength);
    const float a = bendAngle * s - PI / 2.0f;
    const float d = arcRadius - p.y;
    return Vector3(d * std::cos(a) - halfLength, arcRadius + d * std::sin(a), 0.0f);
}

Vector3 AnimatedQuad::unwarp(const Vector3& p, float bendAngle, float arcRadius) const {
    if (std::fabs(bendAngle) < FLAT || width < 0.0001f) return p;
    const float dx = p.x + halfLength, dy = p.y - arcRadius;
    const float angle = std::atan2(dy, dx);
    const float r = std::sqrt(dx * dx + dy * dy);
    float s, y;
    if (bendAngle > 0) {
        s = (angle + PI / 2.0f) / bendAngle;
        y = arcRadius - r;
    } else {
        // A negative bend means a negative radius: atan2 sees the point turned by pi, and the
        // distance has the opposite sign.
        s = (angle - PI / 2.0f) / bendAngle;
        y = arcRadius + r;
    }
    return Vector3(-halfLength + 2.0f * halfLength * s, y, 0.0f);
}

Vector3 AnimatedQuad::warpPoint(const Vector3& p) { return warp(p, bend, radius); }
Vector3 AnimatedQuad::unwarpPoint(const Vector3& p) { return unwarp(p, bend, radius); }
Vector3 AnimatedQuad::warpPointFrame(const Vector3& p) { return warp(p, previousBend, previousRadius); }

Vector3 AnimatedQuad::unwarpPointFrame(const Vector3& p) {
    // Without a setTarget this frame the saved bend is older, and the current bend is still the
    // frame's shape.
    if (bendFrame != frameCount()) return unwarpPoint(p);
    return unwarp(p, previousBend, previousRadius);
}

Vector3 AnimatedQuad::getCorner() { return Vector3(-halfLength, halfThickness + 2.0f * width / PI, 0.0f); }

void AnimatedQuad::setTarget(float angle) {
    if (std::fabs(angle) < FLAT) angle = 0.0f;
    // Only the first call in a frame saves the shape; bendFrame starts at -1, so the very first
    // call always saves.
    if (frameCount() != bendFrame) {
        previousBend = bend;
        previousRadius = radius;
        bendFrame = frameCount();
    }
    if (angle == bend) return;
    bend = angle;
    rebuildVertices();
}

void AnimatedQuad::addFrame(Quad* source) {
    // fitToTexture reads the texture's size, so the texture is set first.
    pTexture = source->pTexture;
    fitToTexture();
    setSourceRect(source->sourceRect.left, source->sourceRect.top, source->sourceRect.bottom, source->sourceRect.right);
}
