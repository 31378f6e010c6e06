#include "platform/GlTarget.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/GlStates.h"
#include "platform/GlxBackBuffer.h"

namespace {

constexpr D3DCOLOR BLACK = 0xFF000000;

void clearRectangle(int x0, int y0, int x1, int y1) {
    if (x1 > x0 && y1 > y0) clearGlRectangle(x0, y0, x1 - x0, y1 - y0);
}

// Clears 'r' but where it meets 'kept': the rows below and above 'kept', and beside it.
void clearApart(const GlRect& r, const GlRect& kept) {
    const int y0 = std::max(r[1], kept[1]), y1 = std::min(r[3], kept[3]);
    clearRectangle(r[0], r[1], r[2], std::min(r[3], kept[1]));
    clearRectangle(r[0], std::max(r[1], kept[3]), r[2], r[3]);
    clearRectangle(r[0], y0, std::min(r[2], kept[0]), y1);
    clearRectangle(std::max(r[0], kept[2]), y0, r[2], y1);
}

}  // namespace

void GlTarget::init() {
    SDL_GL_GetDrawableSize(window, &settledWidth, &settledHeight);
    bSizeSettled = true;
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &colorTexture);
}

void GlTarget::release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colorTexture) glDeleteTextures(1, &colorTexture);
}

void GlTarget::reset(UINT backBufferWidth, UINT backBufferHeight) {
    width = int(backBufferWidth);
    height = int(backBufferHeight);
    if (bFramebufferReady) dropFramebufferStorage();
    target = framebuffer;
    bTargetChosen = false;
}

void GlTarget::dropFramebufferStorage() {
    glDeleteTextures(1, &colorTexture);
    glGenTextures(1, &colorTexture);
    bFramebufferReady = false;
}

void GlTarget::makeFramebufferStorage() {
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    setGlClear(BLACK, 0xF);
    clearGlRectangle(0, 0, width, height);
    bFramebufferReady = true;
}

bool GlTarget::bind() {
    if (bTargetChosen) {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        return false;
    }
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    bool contentsLost = false;
    if (windowWidth != settledWidth || windowHeight != settledHeight) {
        takeWindowSize();
        settledWidth = windowWidth;
        settledHeight = windowHeight;
        bSizeSettled = true;
        contentsLost = true;
    }
    const bool direct = bSizeSettled && windowWidth == width && windowHeight == height;
    const GLuint chosen = direct ? 0 : framebuffer;
    // The framebuffer object's memory goes while the window has the presentation size.
    if (direct && bFramebufferReady) dropFramebufferStorage();
    if (!direct && !bFramebufferReady) {
        makeFramebufferStorage();
        contentsLost = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, chosen);
    if (chosen != target) contentsLost = true;
    if (direct) {
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        // What another target held is lost: the window's back buffer starts black all over.
        if (chosen != target) {
            setGlClear(BLACK, 0xF);
            clearGlRectangle(0, 0, width, height);
        }
    }
    bBandsDue = direct && chosen == target;
    target = chosen;
    bTargetChosen = true;
    return contentsLost;
}

void GlTarget::takeWindowSize() {
    // The back buffer, still of the size last seen, is shown black: a swap makes the driver take
    // the window's size for the frames after it (a window is black until its first frame anyway).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    setGlClear(BLACK, 0xF);
    clearGlRectangle(0, 0, settledWidth, settledHeight);
    SDL_GL_SwapWindow(window);
}

void GlTarget::rebind() const {
    if (bTargetChosen) glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void GlTarget::clearBands(const D3DVIEWPORT9& viewport, const GlRect* kept) {
    if (!bBandsDue) return;
    bBandsDue = false;
    const int W = width, H = height;
    const int x0 = int(viewport.X), y0 = H - int(viewport.Y) - int(viewport.Height);
    const int x1 = x0 + int(viewport.Width), y1 = y0 + int(viewport.Height);
    if (x0 == 0 && y0 == 0 && x1 == W && y1 == H) return;
    setGlClear(BLACK, 0xF);
    const GlRect bands[] = {{0, 0, W, y0}, {0, y1, W, H}, {0, y0, x0, y1}, {x1, y0, W, y1}};
    for (const GlRect& band : bands) {
        if (kept) clearApart(band, *kept);
        else clearRectangle(band[0], band[1], band[2], band[3]);
    }
}

bool GlTarget::showWindowBackBuffer() {
    const bool kept = SDL_GL_GetSwapInterval() == 0 && copyBackBufferToWindow(width, height);
    if (!kept) SDL_GL_SwapWindow(window);
    bSizeSettled = true;
    bTargetChosen = false;
    return kept;
}

void GlTarget::showFramebuffer() {
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    // The whole back buffer, scaled into the window with its proportions kept.
    int destWidth = windowWidth, destHeight = windowHeight;
    if (int64_t(windowWidth) * height > int64_t(windowHeight) * width)
        destWidth = int(int64_t(windowHeight) * width / height);
    else
        destHeight = int(int64_t(windowWidth) * height / width);
    const int destX = (windowWidth - destWidth) / 2, destY = (windowHeight - destHeight) / 2;

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    setGlClear(BLACK, 0xF);
    clearGlRectangle(0, 0, windowWidth, windowHeight);
    // (The scissor test applies to a copy too.)
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    const bool sameSize = destWidth == width && destHeight == height;
    glBlitFramebuffer(0, 0, width, height, destX, destY, destX + destWidth, destY + destHeight, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    glEnable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(window);
    bSizeSettled = windowWidth == settledWidth && windowHeight == settledHeight;
    bTargetChosen = false;
}

void GlTarget::read(std::vector<D3DCOLOR>& into) const {
    const size_t w = size_t(width), h = size_t(height);
    // Into the caller's storage as it is (a reader that keeps its buffer from frame to frame asks
    // for no new memory), then turned the right way up: OpenGL gives the bottom row first.
    into.resize(w * h);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, into.data());
    for (size_t top = 0, bottom = h; top + 1 < bottom; ++top) {
        --bottom;
        std::swap_ranges(into.begin() + ptrdiff_t(top * w), into.begin() + ptrdiff_t((top + 1) * w),
                         into.begin() + ptrdiff_t(bottom * w));
    }
}
