#include "platform/GlTarget.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>

#include "platform/GlStates.h"
#include "platform/GlxBackBuffer.h"

namespace {

constexpr D3DCOLOR BLACK = 0xFF000000;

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

bool GlTarget::bind(const D3DVIEWPORT9& viewport) {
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
        // The window's back buffer keeps nothing between frames for sure.
        clearOutsideViewport(viewport, chosen != target);
    }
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

void GlTarget::clearOutsideViewport(const D3DVIEWPORT9& viewport, bool whole) {
    const int W = width, H = height;
    const int x = int(viewport.X), y = H - int(viewport.Y) - int(viewport.Height);
    const int w = int(viewport.Width), h = int(viewport.Height);
    if (!whole && x == 0 && y == 0 && w == W && h == H) return;
    setGlClear(BLACK, 0xF);
    auto band = [](int bx, int by, int bw, int bh) {
        if (bw > 0 && bh > 0) clearGlRectangle(bx, by, bw, bh);
    };
    if (whole) {
        band(0, 0, W, H);
    } else {
        band(0, 0, W, y);
        band(0, y + h, W, H - y - h);
        band(0, y, x, h);
        band(x + w, y, W - x - w, h);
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

std::vector<D3DCOLOR> GlTarget::read() const {
    const size_t w = size_t(width), h = size_t(height);
    std::vector<D3DCOLOR> bottomUp(w * h), pixels(w * h);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    for (size_t row = 0; row < h; ++row)
        std::memcpy(pixels.data() + row * w, bottomUp.data() + (h - 1 - row) * w, w * sizeof(D3DCOLOR));
    return pixels;
}
