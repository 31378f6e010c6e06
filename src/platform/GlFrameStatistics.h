#pragma once
// What the device's frames cost, counted when VESK_DRAW_STATS is set (and the driver can count):
// the fragments shaded in each frame presented (the driver's pipeline statistics), and every 50
// frames a summary on standard error (frames drawn in part, fragments per frame and per viewport
// pixel), which the whole-program benchmarks read; and once, the wall-clock time at which the
// first frame was shown at the presentation's full size (the start-up benchmark reads it).

#include <cstdint>

#include "platform/D3D9.h"

class GlFrameStatistics {
public:
    // Reads VESK_DRAW_STATS (with the device's context current).
    void init();
    void release();
    // Counting starts at the frame's first draw and ends as it is presented.
    void beginFrame();
    void endFrame(int framesDrawnInPart, const D3DVIEWPORT9& viewport);
    // A frame was shown in the window at the presentation's size (drawn straight into the
    // window's back buffer).
    void fullSizeFrameShown();

    // Fragments shaded in the last frame presented; -1 when the driver cannot count them or
    // counting is off.
    int64_t lastFrameFragments = -1;

private:
    static constexpr int FRAMES_PER_SUMMARY = 50;
    void printSummary(int framesDrawnInPart, const D3DVIEWPORT9& viewport);

    bool bReporting = false;  // VESK_DRAW_STATS is set
    bool bCounting = false;   // and the driver counts fragments
    bool bFullSizeShown = false;
    uint32_t fragmentQuery = 0;
    bool bQueryRunning = false;
    int frames = 0, partFramesBefore = 0;
    int64_t fragments = 0;
    uint64_t viewportPixels = 0;
};
