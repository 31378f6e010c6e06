#include "platform/GlReplay.h"

#include <epoxy/gl.h>

#include <algorithm>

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
        if (d.isClear()) clear(d, list.bytes.data(), areas);
        else drawOne(d, list.bytes.data(), backBufferHeight, areas);
    }
}

void GlReplay::clear(const GlDraw& d, const uint8_t* bytes, const std::vector<GlRect>* areas) {
    setGlClear(d.factor, d.colorWrite);
    const auto* r = reinterpret_cast<const int32_t*>(bytes + d.firstByte);
    for (UINT k = 0; k < d.vertexCount; ++k, r += 4)
        withinAreas({r[0], r[1], r[0] + r[2], r[1] + r[3]}, areas, [] { glClear(GL_COLOR_BUFFER_BIT); });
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
    auto offset = [&](size_t field) { return reinterpret_cast<const void*>(d.firstByte + field); };
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, GLsizei(d.stride), offset(0));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(d.stride), offset(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, GLsizei(d.stride), offset(16));
    const GlPrograms::Program* p = programs.programFor(GlPrograms::keyOf(d));
    if (!p) return;
    if (p->name != currentProgram) glUseProgram(currentProgram = p->name);
    setUniforms(*p, d);
    glBindTexture(GL_TEXTURE_2D, d.texture ? d.texture->getGlTextureName() : 0);
    if (areas && d.withinAreas) glDrawArrays(d.mode, 0, GLsizei(d.vertexCount));
    else withinAreas(box, areas, [&] { glDrawArrays(d.mode, 0, GLsizei(d.vertexCount)); });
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
