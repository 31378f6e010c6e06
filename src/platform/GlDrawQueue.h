#pragma once
// The device's recorded draws from the call to the screen. A draw (or a clear) waits in the queue
// until the frame is shown or read, or a texture is written: then the queue is planned and drawn
// (GlDevice::flushDraws) and its draws join the frame drawn so far. At Present that frame becomes
// the frame last shown, which a read between frames draws again where the target no longer holds
// it. Every recorded draw holds its texture until it is dropped.

#include <cstdint>
#include <vector>

#include "platform/GlDrawList.h"

class GlDrawQueue {
public:
    GlDrawList& queued() { return queue; }
    const GlDrawList& frame() const { return frameDraws; }
    const GlDrawList& shown() const { return shownDraws; }

    // Queues a draw with its vertices; it holds its texture from now on.
    void add(const GlDraw& d, const void* vertices, size_t size);
    // Keeps a copy of the queued draws as they were asked for, before planners change them, and
    // brings it back once they are drawn (a frame drawn in part is kept whole: a read between
    // frames draws it whole).
    void keepUnplanned();
    void restoreUnplanned();
    // The queued draws were drawn: they join the frame's.
    void queuedDrawn();
    // At the start of a scene: draws of a scene that was never shown are not kept any longer (a
    // caller that draws frames without showing them holds no memory or textures for them); the
    // frame's last clears stay, as they may begin the frame to come.
    void keepLastClears(UINT backBufferWidth, UINT backBufferHeight);
    // The frame drawn so far was shown.
    void frameShown();
    void dropQueued();
    void dropAll();
    // The frame's draws so far that were drawn (clears aside), as they were planned: each one's
    // mode, vertex count and stride, then its vertices' bytes.
    std::vector<uint8_t> frameDrawnVertices() const;

private:
    GlDrawList queue, frameDraws, shownDraws, unplanned;
};
