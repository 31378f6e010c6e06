#pragma once
// What the input service reads from the running engine: its frame count, clock, debug lock and
// settings (and, once graphics exist, the layout and viewport of the device); the mouse over its
// window.

#include "media/InputEnvironment.h"
#include "media/QelGraphics.h"

class EngineInputEnvironment : public InputEnvironment {
public:
    int getFrameCount() override;
    double getTime() override;
    double getTimeStep() override;
    bool isDebugLocked() override;
    MemoryIniFile* getConfig() override;
    float getLayoutWidth() override;
    float getLayoutHeight() override;
    // The device's viewport where the window shows it now: the presentation scales the back buffer
    // into the window's current client area, proportions kept, centred; so the pointer follows the
    // window's size whatever size it was placed with.
    void getViewport(float& left, float& top, float& right, float& bottom) override;
    bool getMouseInWindow(int& x, int& y) override;

    // The viewport (back-buffer pixels) in client pixels of a window of the client size that shows
    // a back buffer of the given size as the presentation does.
    static void viewportInClient(const QelGraphics::ViewportRect& viewport, int backBufferWidth, int backBufferHeight,
                                 int clientWidth, int clientHeight, float& left, float& top, float& right, float& bottom);
};
