#pragma once
// Recorded draws in the order they were asked for, with the bytes of their vertices (or of a
// clear's rectangles) side by side: the device's queue, the frame drawn so far and the frame last
// shown are each one.

#include <cstdint>
#include <vector>

#include "platform/GlDraw.h"

struct GlDrawList {
    std::vector<GlDraw> draws;
    std::vector<uint8_t> bytes;

    // Adds a draw with its 'size' bytes of vertices.
    void add(GlDraw d, const void* vertices, size_t size);
    // Gives a draw of the list the triangles given as its vertices (placed after the others).
    void replaceVertices(GlDraw& d, const std::vector<GlVertex>& triangles);
    // A draw's vertices, for draws of GlVertex (valid until bytes are added).
    const GlVertex* vertices(const GlDraw& d) const { return reinterpret_cast<const GlVertex*>(bytes.data() + d.firstByte); }
    // Appends another list's draws and bytes (the textures they hold then held here).
    void append(const GlDrawList& other);
    void holdTextures();
    void releaseTextures();
    // Empties the list (without letting its textures go).
    void clear();
    void swap(GlDrawList& other);
};
