#pragma once
// Replay of recorded draws: each draw (or clear) of a list drawn into the bound target with the
// states it was recorded with, through its fragment program (GlPrograms), all of its vertices
// given to OpenGL at once. Given the areas of a frame drawn in part, each draw is drawn only where
// it meets them: a draw cut to them already or lying within them (GlDraw::withinAreas) once, any
// other once per area it meets; a clear as one draw of its rectangles' parts within them. Every
// draw of the device goes through here.

#include <cstdint>
#include <vector>

#include "platform/GlDrawList.h"
#include "platform/GlPrograms.h"

class GlReplay {
public:
    explicit GlReplay(GlPrograms& programs) : programs(programs) {}
    // Makes the vertex array and the sampler (with the device's context current).
    void init();
    void release();
    // Draws the draws of a list not left out ('areas': rectangles apart from each other).
    void draw(const GlDrawList& list, int backBufferHeight, const std::vector<GlRect>* areas = nullptr);

private:
    void clear(const GlDraw& d, const uint8_t* bytes);
    void clearWithinAreas(const GlDraw& d, const uint8_t* bytes, const std::vector<GlRect>& areas);
    GlRect clearTrianglesWithin(const GlDraw& d, const uint8_t* bytes, const std::vector<GlRect>& areas);
    void drawOne(const GlDraw& d, const uint8_t* bytes, int backBufferHeight, const std::vector<GlRect>* areas);
    void setUniforms(const GlPrograms::Program& p, const GlDraw& d);
    // Where the vertex attributes lie in the bound buffer: vertices of the engine's format from
    // 'firstByte' on, each 'stride' bytes apart.
    static void setVertexLayout(size_t stride, size_t firstByte);

    GlPrograms& programs;
    // The list's vertices go into the scratch buffer; a clear's triangles into their own.
    uint32_t vertexArray = 0, sampler = 0, scratchBuffer = 0, clearBuffer = 0;
    uint32_t currentProgram = 0;  // while a list is drawn
    // Working memory of clearWithinAreas: the parts of a clear's rectangles, their triangles.
    std::vector<GlRect> clearParts;
    std::vector<GlVertex> clearTriangles;
};
