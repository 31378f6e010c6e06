/*
 * Keeps draws and their vertex bytes in one growing buffer, each draw holding its offset into it.
 * Merging another list shifts that list's offsets. Texture references change only through
 * holdTextures and releaseTextures.
 */
#include "platform/GlDrawList.h"

#include <epoxy/gl.h>

void GlDrawList::add(GlDraw d, const void* vertices, size_t size) {
    d.firstByte = bytes.size();
    const auto* from = static_cast<const uint8_t*>(vertices);
    bytes.insert(bytes.end(), from, from + size);
    draws.push_back(d);
}

void GlDrawList::replaceVertices(GlDraw& d, const std::vector<GlVertex>& triangles) {
    // The old vertices stay in bytes unused, and the new ones go at the end, so the other draws'
    // offsets stay valid.
    d.firstByte = bytes.size();
    const auto* from = reinterpret_cast<const uint8_t*>(triangles.data());
    bytes.insert(bytes.end(), from, from + triangles.size() * sizeof(GlVertex));
    d.vertexCount = UINT(triangles.size());
    d.mode = GL_TRIANGLES;
}

void GlDrawList::append(const GlDrawList& other) {
    for (GlDraw d : other.draws) {
        // Offsets shift by this list's size before its bytes grow, which is where the other list's
        // bytes will land.
        d.firstByte += bytes.size();
        draws.push_back(d);
    }
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
}

void GlDrawList::holdTextures() {
    for (GlDraw& d : draws)
        if (d.texture) d.texture->AddRef();
}

void GlDrawList::releaseTextures() {
    for (GlDraw& d : draws)
        if (d.texture) d.texture->Release();
}

void GlDrawList::clear() {
    draws.clear();
    bytes.clear();
}

void GlDrawList::swap(GlDrawList& other) {
    draws.swap(other.draws);
    bytes.swap(other.bytes);
}
