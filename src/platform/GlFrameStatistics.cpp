/*
 * Fragment counting uses one pipeline-statistics query object, made on first use. beginFrame
 * starts it unless it is already running. endFrame ends it, waits for its count and adds it to
 * totals that are printed and reset every FRAMES_PER_SUMMARY frames. init must run first: until it
 * does, both flags stay false and every other call does nothing.
 */
#include "platform/GlFrameStatistics.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

void GlFrameStatistics::init() {
    const char* stats = std::getenv("VESK_DRAW_STATS");
    // A set but empty variable counts as unset.
    bReporting = stats && *stats;
    bCounting = bReporting && epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
    if (bReporting && !bCounting) std::fprintf(stderr, "GlDevice: the driver cannot count fragments\n");
}

void GlFrameStatistics::release() {
    if (fragmentQuery) glDeleteQueries(1, &fragmentQuery);
}

void GlFrameStatistics::beginFrame() {
    if (!bCounting || bQueryRunning) return;
    if (!fragmentQuery) glGenQueries(1, &fragmentQuery);
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, fragmentQuery);
    bQueryRunning = true;
}

void GlFrameStatistics::endFrame(int framesDrawnInPart, const D3DVIEWPORT9& viewport) {
    if (!bCounting) return;
    GLint64 frameFragments = 0;
    if (bQueryRunning) {
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        // GL_QUERY_RESULT waits until the frame's draws have finished, so the count is exact but
        // the CPU stalls for it.
        glGetQueryObjecti64v(fragmentQuery, GL_QUERY_RESULT, &frameFragments);
        bQueryRunning = false;
    }
    // A frame presented with no query running records 0, not -1.
    lastFrameFragments = frameFragments;
    fragments += frameFragments;
    viewportPixels += uint64_t(viewport.Width) * viewport.Height;
    if (++frames < FRAMES_PER_SUMMARY) return;
    printSummary(framesDrawnInPart, viewport);
    frames = 0;
    // framesDrawnInPart is a running total, so the next summary reports its increase since this
    // one.
    partFramesBefore = framesDrawnInPart;
    fragments = 0;
    viewportPixels = 0;
}

void GlFrameStatistics::fullSizeFrameShown() {
    if (!bReporting || bFullSizeShown) return;
    bFullSizeShown = true;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "GlDevice: first full-size frame shown at %lld.%06ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    std::fflush(stderr);
}

void GlFrameStatistics::printSummary(int framesDrawnInPart, const D3DVIEWPORT9& viewport) {
    std::fprintf(stderr, "GlDevice: %d frames (%d drawn in part), %.0f fragments shaded per frame, viewport %ux%u, %.3f per viewport pixel\n",
                 frames, framesDrawnInPart - partFramesBefore, double(fragments) / frames, unsigned(viewport.Width), unsigned(viewport.Height),
                 viewportPixels ? double(fragments) / double(viewportPixels) : 0.0);
    std::fflush(stderr);
}
