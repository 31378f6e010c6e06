#pragma once
// The frame's drawing target, and showing it. When the window's drawable has the presentation
// size, the frame is drawn straight into the window's back buffer, whose bands outside the
// viewport are made black before each frame draws (clearBands), as the framebuffer object's border
// is; otherwise into a framebuffer object of exactly the presentation size, scaled into the window
// at Present with its proportions kept, black bands around it. The target is chosen afresh at its
// first use after each Present; the framebuffer object has memory only while frames go through it.

#include <cstdint>
#include <vector>

#include "platform/D3D9.h"
#include "platform/GlDraw.h"

class GlTarget {
public:
    explicit GlTarget(SDL_Window* window) : window(window) {}
    // Names the framebuffer object and takes the drawable's size as settled (a new context has
    // the window's size); with the device's context current.
    void init();
    void release();
    // New presentation parameters: the next frame chooses its target afresh.
    void reset(UINT backBufferWidth, UINT backBufferHeight);
    // Binds the target, choosing it first when it is not chosen; true when what the target holds
    // is no longer known (another target, or new storage).
    bool bind();
    // Before the frame's first drawing into the window's back buffer, which holds nothing for sure
    // between frames: its bands outside the viewport become black, but within 'kept' (what a frame
    // drawn in part keeps of the frame before). Once per frame; nothing for the framebuffer object.
    void clearBands(const D3DVIEWPORT9& viewport, const GlRect* kept = nullptr);
    // Drawing other than the frame's own went into the bands (the frame last shown drawn again to
    // be read): they are cleared again before the frame draws.
    void bandsDrawnOver() { bBandsDue = bTargetChosen && target == 0; }
    // Binds the chosen target again after other bindings.
    void rebind() const;
    // Whether the chosen target is the window's back buffer.
    bool isWindow() const { return target == 0; }
    // Shows the frame drawn into the window's back buffer: without a wait for the display it is
    // copied into the window where the driver can, and the back buffer keeps it (true); otherwise
    // the buffers are swapped.
    bool showWindowBackBuffer();
    // Shows the frame drawn into the framebuffer object: scaled into the window, proportions kept.
    void showFramebuffer();
    // The target's pixels, top row first, into 'into' (its storage kept where it is large enough).
    void read(std::vector<D3DCOLOR>& into) const;

private:
    void makeFramebufferStorage();
    void dropFramebufferStorage();

    SDL_Window* window;
    int width = 0, height = 0;  // the presentation's
    uint32_t framebuffer = 0, colorTexture = 0;
    uint32_t target = 0;  // the chosen target: 0 for the window's back buffer, or framebuffer
    bool bTargetChosen = false;
    bool bFramebufferReady = false;  // the framebuffer object has its storage
    bool bBandsDue = false;          // the window's back buffer was chosen, its bands not cleared yet
    // The driver takes a new window size at the next swap: when the window's size has changed,
    // an empty black frame is swapped before the frame is drawn, so that the frame is drawn
    // straight into a back buffer of the new size (the program's first frame after the window is
    // placed, say), not through the framebuffer object at the old one.
    void takeWindowSize();
    // The size last seen, and whether the back buffer surely has it (until the first swap after a
    // frame went through the framebuffer object at another size).
    int settledWidth = 0, settledHeight = 0;
    bool bSizeSettled = false;
};
