/*
 * Feeds the input service from the running engine whenever the global qel exists, and otherwise
 * from the values this object stores itself. Layout sizes and the viewport come from the graphics
 * service once it exists. The viewport is mapped from back-buffer pixels into the window's present
 * client pixels, so pointer positions match what the window shows.
 */
#include "media/EngineInputEnvironment.h"

#include "engine/Qel.h"
#include "engine/TimeKeeper.h"
#include "media/QelGraphics.h"
#include "platform/Cursor.h"
#include "platform/WindowPlacement.h"

int EngineInputEnvironment::getFrameCount() { return qel ? qel->frameCount : frameCount; }

double EngineInputEnvironment::getTime() { return qel && qel->pTimeKeeper ? qel->pTimeKeeper->getTime() : time; }

// The step is the difference between the frame timer's last two frame times, not a reading of the
// TimeKeeper.
double EngineInputEnvironment::getTimeStep() { return qel ? qel->frameTimer.frameTime - qel->frameTimer.previousFrameTime : timeStep; }

bool EngineInputEnvironment::isDebugLocked() { return qel ? qel->bDebugLocked : bDebugLocked; }

MemoryIniFile* EngineInputEnvironment::getConfig() { return qel ? qel->pConfig : pConfig; }

namespace {
QelGraphics* graphics() { return qel ? qel->pQelGraphics : nullptr; }
}  // namespace

float EngineInputEnvironment::getLayoutWidth() { return graphics() ? static_cast<float>(graphics()->layoutWidth) : layoutWidth; }

float EngineInputEnvironment::getLayoutHeight() { return graphics() ? static_cast<float>(graphics()->layoutHeight) : layoutHeight; }

void EngineInputEnvironment::getViewport(float& left, float& top, float& right, float& bottom) {
    const QelGraphics* g = graphics();
    if (!g) {
        InputEnvironment::getViewport(left, top, right, bottom);
        return;
    }
    // The client size starts as the back buffer's size. If getClientSize leaves it unchanged, the
    // scale below is 1 and the margins are 0.
    int clientWidth = g->backBufferWidth, clientHeight = g->backBufferHeight;
    platform::getClientSize(g->hWindow, clientWidth, clientHeight);
    viewportInClient(g->viewport, g->backBufferWidth, g->backBufferHeight, clientWidth, clientHeight, left, top, right, bottom);
}

bool EngineInputEnvironment::getMouseInWindow(int& x, int& y) {
    return platform::getMouseInWindow(qel ? qel->hWindowHandle : nullptr, x, y);
}

void EngineInputEnvironment::viewportInClient(const QelGraphics::ViewportRect& v, int backBufferWidth, int backBufferHeight,
                                              int clientWidth, int clientHeight, float& left, float& top, float& right,
                                              float& bottom) {
    left = float(v.left);
    top = float(v.top);
    right = float(v.right);
    bottom = float(v.bottom);
    // A zero or negative size leaves the viewport in back-buffer pixels, which also avoids
    // dividing by zero below.
    if (backBufferWidth <= 0 || backBufferHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return;
    // The back buffer's place in the client, in whole pixels as the presentation copies it.
    int64_t shownWidth = clientWidth, shownHeight = clientHeight;
    // Compares aspect ratios by cross-multiplying in 64 bits. A relatively wider client keeps its
    // full height and gets side margins; otherwise it keeps its full width. Example: an 800x600
    // buffer in a 1000x600 client gives 600000 > 480000, so shownWidth = 600*800/600 = 800 and x0
    // = 100.
    if (int64_t(clientWidth) * backBufferHeight > int64_t(clientHeight) * backBufferWidth)
        shownWidth = int64_t(clientHeight) * backBufferWidth / backBufferHeight;
    else
        shownHeight = int64_t(clientWidth) * backBufferHeight / backBufferWidth;
    // An odd pixel of the margin goes to the right and to the top, as the presentation's copy has it.
    const float x0 = float((clientWidth - shownWidth) / 2);
    // The top margin is the whole margin minus its lower half. For a vertical margin of 5, y0 = 5
    // - 2 = 3. For a horizontal margin of 5, x0 = 5 / 2 = 2.
    const float y0 = float(clientHeight - shownHeight - (clientHeight - shownHeight) / 2);
    // Both edges of each axis are scaled from back-buffer to shown pixels and then shifted by that
    // axis's margin.
    const float sx = float(shownWidth) / float(backBufferWidth), sy = float(shownHeight) / float(backBufferHeight);
    left = x0 + left * sx;
    right = x0 + right * sx;
    top = y0 + top * sy;
    bottom = y0 + bottom * sy;
}
