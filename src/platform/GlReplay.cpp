#include "platform/GlReplay.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

#include "platform/GlStates.h"

namespace {

// Scissors 'box' to each area in turn, calling draw() for each that it meets; once for the box
// itself without areas.
template <class Draw>
void withinAreas(const GlRect& box, const std::vector<GlRect>* areas, Draw&& draw) {
    if (!areas) {
        glScissor(box[0], box[1], box[2] - box[0], box[3] - box[1]);
        draw();
        return;
    }
    for (const GlRect& a : *areas) {
        const int x0 = std::max(a[0], box[0]), y0 = std::max(a[1], box[1]);
        const int x1 = std::min(a[2], box[2]), y1 = std::min(a[3], box[3]);
        if (x1 <= x0 || y1 <= y0) continue;
        glScissor(x0, y0, x1 - x0, y1 - y0);
        draw();
    }
}

}  // namespace

void GlReplay::init() {
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenSamplers(1, &sampler);
    glBindSampler(0, sampler);
}

void GlReplay::release() {
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (sampler) glDeleteSamplers(1, &sampler);
    if (scratchBuffer) glDeleteBuffers(1, &scratchBuffer);
    if (clearBuffer) glDeleteBuffers(1, &clearBuffer);
}

void GlReplay::draw(const GlDrawList& list, int backBufferHeight, const std::vector<GlRect>* areas) {
    currentProgram = 0;
    glBindVertexArray(vertexArray);
    if (!scratchBuffer) glGenBuffers(1, &scratchBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, scratchBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.bytes.size()), list.bytes.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glActiveTexture(GL_TEXTURE0);
    for (const GlDraw& d : list.draws) {
        if (d.skip) continue;
        if (d.isClear() && areas) clearWithinAreas(d, list.bytes.data(), *areas);
        else if (d.isClear()) clear(d, list.bytes.data());
        else drawOne(d, list.bytes.data(), backBufferHeight, areas);
    }
}

void GlReplay::clear(const GlDraw& d, const uint8_t* bytes) {
    setGlClear(d.factor, d.colorWrite);
    const auto* r = reinterpret_cast<const int32_t*>(bytes + d.firstByte);
    for (UINT k = 0; k < d.vertexCount; ++k, r += 4) clearGlRectangle(r[0], r[1], r[2], r[3]);
}

// A clear within the areas of a frame drawn in part: the parts of its rectangles within them, as
// one draw of triangles of its colour without blending, which writes what the clear writes (a
// clear within a scissor costs the driver a draw of its own: one per area would cost one each).
void GlReplay::clearWithinAreas(const GlDraw& d, const uint8_t* bytes, const std::vector<GlRect>& areas) {
    const GlPrograms::Program* p = programs.programFor(GlPrograms::key(false, D3DTOP_DISABLE, 0, 0, D3DTOP_DISABLE, 0, 0, 0));
    const GlRect box = clearTrianglesWithin(d, bytes, areas);
    if (clearTriangles.empty() || !p) return;
    glViewport(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    setGlBlending(false, D3DBLEND_ONE, D3DBLEND_ZERO);
    setGlCulling(D3DCULL_NONE);
    setGlColorWrite(d.colorWrite);
    if (p->name != currentProgram) glUseProgram(currentProgram = p->name);
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(p->uniforms[GlPrograms::U_MATRIX], 1, GL_TRUE, identity);
    glUniform2f(p->uniforms[GlPrograms::U_PIXEL_OFFSET], 0.0f, 0.0f);
    if (!clearBuffer) glGenBuffers(1, &clearBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, clearBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(clearTriangles.size() * sizeof(GlVertex)), clearTriangles.data(), GL_STREAM_DRAW);
    setVertexLayout(sizeof(GlVertex), 0);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(clearTriangles.size()));
    glBindBuffer(GL_ARRAY_BUFFER, scratchBuffer);
}

// The parts of a clear's rectangles within the areas as triangles of its colour, into
// clearTriangles; their bounding box, over which they are given in normalised device coordinates,
// at depth 0 (half way in Direct3D's clip depth). The parts' edges lie half a pixel from the pixel
// centres, so that rounding cannot take a pixel in or out.
GlRect GlReplay::clearTrianglesWithin(const GlDraw& d, const uint8_t* bytes, const std::vector<GlRect>& areas) {
    clearParts.clear();
    clearTriangles.clear();
    GlRect box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const auto* r = reinterpret_cast<const int32_t*>(bytes + d.firstByte);
    for (UINT k = 0; k < d.vertexCount; ++k, r += 4)
        for (const GlRect& a : areas) {
            const GlRect part = {std::max(a[0], r[0]), std::max(a[1], r[1]), std::min(a[2], r[0] + r[2]), std::min(a[3], r[1] + r[3])};
            if (part[2] <= part[0] || part[3] <= part[1]) continue;
            clearParts.push_back(part);
            box = {std::min(box[0], part[0]), std::min(box[1], part[1]), std::max(box[2], part[2]), std::max(box[3], part[3])};
        }
    if (clearParts.empty()) return box;
    const float kx = 2.0f / float(box[2] - box[0]), ky = 2.0f / float(box[3] - box[1]);
    for (const GlRect& part : clearParts) {
        const float x0 = float(part[0] - box[0]) * kx - 1.0f, x1 = float(part[2] - box[0]) * kx - 1.0f;
        const float y0 = float(part[1] - box[1]) * ky - 1.0f, y1 = float(part[3] - box[1]) * ky - 1.0f;
        const GlVertex a{x0, y0, 0.5f, d.factor, 0, 0}, b{x1, y0, 0.5f, d.factor, 0, 0};
        const GlVertex c{x0, y1, 0.5f, d.factor, 0, 0}, e{x1, y1, 0.5f, d.factor, 0, 0};
        clearTriangles.insert(clearTriangles.end(), {a, b, c, c, b, e});
    }
    return box;
}

void GlReplay::drawOne(const GlDraw& d, const uint8_t* bytes, int backBufferHeight, const std::vector<GlRect>* areas) {
    const D3DVIEWPORT9& vp = d.viewport;
    const GLint y = GLint(backBufferHeight) - GLint(vp.Y) - GLint(vp.Height);
    glViewport(GLint(vp.X), y, GLsizei(vp.Width), GLsizei(vp.Height));
    // Drawn in part: only where the draw meets the areas.
    GlRect box = {GLint(vp.X), y, GLint(vp.X + vp.Width), y + GLint(vp.Height)};
    if (areas && d.withinAreas) {
        glScissor(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    } else if (areas) {
        box = d.footprint(bytes, backBufferHeight);
        if (box[2] <= box[0] || box[3] <= box[1]) return;
    }
    setGlBlending(d.blend && !d.opaque, d.srcBlend, d.destBlend);
    setGlCulling(d.cull);
    setGlColorWrite(d.colorWrite);
    setGlSampler(sampler, d.addressU, d.addressV, d.magFilter, d.minFilter);
    setVertexLayout(d.stride, d.firstByte);
    const GlPrograms::Program* p = programs.programFor(GlPrograms::keyOf(d));
    if (!p) return;
    if (p->name != currentProgram) glUseProgram(currentProgram = p->name);
    setUniforms(*p, d);
    glBindTexture(GL_TEXTURE_2D, d.texture ? d.texture->getGlTextureName() : 0);
    if (areas && d.withinAreas) glDrawArrays(d.mode, 0, GLsizei(d.vertexCount));
    else withinAreas(box, areas, [&] { glDrawArrays(d.mode, 0, GLsizei(d.vertexCount)); });
}

void GlReplay::setVertexLayout(size_t stride, size_t firstByte) {
    auto offset = [&](size_t field) { return reinterpret_cast<const void*>(firstByte + field); };
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), offset(0));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), offset(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), offset(16));
}

void GlReplay::setUniforms(const GlPrograms::Program& p, const GlDraw& d) {
    const D3DVIEWPORT9& vp = d.viewport;
    glUniformMatrix4fv(p.uniforms[GlPrograms::U_MATRIX], 1, GL_TRUE, d.matrix);
    glUniform2f(p.uniforms[GlPrograms::U_PIXEL_OFFSET], 1.0f / float(vp.Width), -1.0f / float(vp.Height));
    float factor[4];
    GlPrograms::factorUniform(d, factor);
    glUniform4f(p.uniforms[GlPrograms::U_TEXTURE_FACTOR], factor[0], factor[1], factor[2], factor[3]);
    glUniform1f(p.uniforms[GlPrograms::U_ALPHA_REF], float(d.alphaRef));
}
