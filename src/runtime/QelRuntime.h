#pragma once
// The engine object of the running program: QelMedia with the console, the frame loop with its
// engine modes and the debug overlay. The shell makes it; qelRuntime() reaches it.

#include <cstdint>
#include <vector>

#include "engine/Text.h"
#include "media/QelMedia.h"

class Context;
struct WorldRect;

class QelRuntime : public QelMedia {
public:
    explicit QelRuntime(void* hAppInstance = nullptr, SDL_Window* hWindowHandle = nullptr);

    // One frame of the engine with the application's root context (may be null).
    void frame(Context* root);

    // Where the F9 key saves the picture: the user-data folder, the product name, the UTC time
    // stamp and the game time, as ".tga" or ".bmp".
    WString getScreenshotPath(bool bTga);
    // The history entry of the ticked frame 'age' frames before the newest (0 = newest); false
    // when that frame was never recorded (before the first frame or beyond the ring).
    bool getHistory(int ring, int age, int& value) const;
    // The debug overlay's text lines for the bits 1 and 2 of debugLevel that the engine core
    // fills.
    std::vector<WString> getDebugOverlayLines();
    // Draws the overlay's lines in white from the top-left corner of the console camera's view
    // downward, one font line apart.
    void drawDebugOverlay();
    // The alignment flag of text that ends at its point.
    static constexpr int OVERLAY_ALIGN_RIGHT = 0x8;
    // Text of the overlay in a colour at a world point, depth 0, hanging down from it; with
    // OVERLAY_ALIGN_RIGHT it ends at the point, otherwise it starts there.
    void drawOverlayText(float x, float y, uint32_t color, const WString& text, int flags = 0);
    // The frame-time and resident-memory graphs along the bottom right of the view.
    void drawDebugGraphs(const WorldRect& seen);
    // A label of a graph: where the top of its text should be (the text hangs down from it), its
    // colour and text.
    struct GraphLabel {
        float top;
        uint32_t color;
        WString text;
    };
    // Draws the graphs' labels ending at x, each as near where it should be as the others and the
    // view allow: none over another, each whole inside the view.
    void drawGraphLabels(const WorldRect& seen, float x, std::vector<GraphLabel> labels);
    // The overlay's input lines: pointer, touch and mouse buttons, joysticks and touch points.
    void appendInputLines(std::vector<WString>& lines);

private:
    static Services runtimeServices();
};

// The engine object as a QelRuntime; null when there is none or it is an engine object of a lower
// floor.
QelRuntime* qelRuntime();
