#include "platform/GlDrawQueue.h"

#include <iterator>

void GlDrawQueue::add(const GlDraw& d, const void* vertices, size_t size) {
    if (d.texture) d.texture->AddRef();
    queue.add(d, vertices, size);
}

void GlDrawQueue::keepUnplanned() {
    unplanned.draws = queue.draws;
    unplanned.bytes = queue.bytes;
}

void GlDrawQueue::restoreUnplanned() {
    // Each draw kept holds its texture; the planned ones, parts a planner added among them, let
    // theirs go.
    unplanned.holdTextures();
    queue.releaseTextures();
    queue.swap(unplanned);
    unplanned.clear();
}

void GlDrawQueue::queuedDrawn() {
    frameDraws.append(queue);
    queue.clear();
}

void GlDrawQueue::keepLastClears(UINT backBufferWidth, UINT backBufferHeight) {
    GlDrawList kept;
    for (GlDraw& d : frameDraws.draws) {
        if (!d.isClear()) {
            if (d.texture) d.texture->Release();
            continue;
        }
        kept.add(d, frameDraws.bytes.data() + d.firstByte, d.byteCount());
    }
    // Only the clears since the last one of the whole back buffer matter, and only the last 16 of
    // those (a caller that clears again and again without showing a frame holds no more).
    constexpr size_t MOST_CLEARS_KEPT = 16;
    size_t first = 0;
    for (size_t i = 0; i < kept.draws.size(); ++i) {
        const GlDraw& d = kept.draws[i];
        const auto* r = reinterpret_cast<const int32_t*>(kept.bytes.data() + d.firstByte);
        if (d.vertexCount == 1 && r[0] == 0 && r[1] == 0 && UINT(r[2]) == backBufferWidth && UINT(r[3]) == backBufferHeight &&
            (d.colorWrite & 0xF) == 0xF)
            first = i;
    }
    if (kept.draws.size() > first + MOST_CLEARS_KEPT) first = kept.draws.size() - MOST_CLEARS_KEPT;
    frameDraws.draws.assign(kept.draws.begin() + std::ptrdiff_t(first), kept.draws.end());
    frameDraws.bytes.swap(kept.bytes);
}

void GlDrawQueue::frameShown() {
    shownDraws.releaseTextures();
    shownDraws.swap(frameDraws);
    frameDraws.clear();
}

void GlDrawQueue::dropQueued() {
    queue.releaseTextures();
    queue.clear();
}

void GlDrawQueue::dropAll() {
    dropQueued();
    frameDraws.releaseTextures();
    shownDraws.releaseTextures();
    frameDraws.clear();
    shownDraws.clear();
}

std::vector<uint8_t> GlDrawQueue::frameDrawnVertices() const {
    std::vector<uint8_t> out;
    for (const GlDraw& d : frameDraws.draws) {
        if (d.skip || d.isClear()) continue;
        const uint32_t head[3] = {d.mode, d.vertexCount, d.stride};
        const auto* h = reinterpret_cast<const uint8_t*>(head);
        out.insert(out.end(), h, h + sizeof(head));
        const auto from = frameDraws.bytes.begin() + std::ptrdiff_t(d.firstByte);
        out.insert(out.end(), from, from + std::ptrdiff_t(size_t(d.vertexCount) * d.stride));
    }
    return out;
}
