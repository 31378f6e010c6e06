/*
 * Runs the engine's frame on top of QelMedia and draws the debug overlay. The console is created
 * in the start step after media starts, and deleted at stop step 3. frame() first settles the
 * engine mode. On a ticking frame it then times input, audio, the root context and the console
 * into profileMarks, draws and presents, and writes this frame's numbers into the frameHistory
 * rings at frameCount % HISTORY_LENGTH. The overlay reads those marks, the snapshot in
 * savedFrameStats and the rings. It turns them into text lines and stacked graphs, whose labels
 * are pushed apart into one column.
 */
#include "runtime/QelRuntime.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iterator>

#include "engine/ErrorManager.h"
#include "engine/Logger.h"
#include "engine/Product.h"
#include "engine/TimeKeeper.h"
#include "engine/Utilities.h"
#include "media/Camera.h"
#include "media/Context.h"
#include "media/FontGDI.h"
#include "media/MemoryImageFile.h"
#include "media/PointerDispatcher.h"
#include "media/QelGraphics.h"
#include "media/QelInput.h"
#include "media/Sound.h"
#include "media/SoundStream.h"
#include "media/Texture.h"
#include "media/TouchPoint.h"
#include "media/Vertex.h"
#include "media/VertexBuffer.h"
#include "platform/AudioLibrary.h"
#include "platform/D3DX9.h"
#include "runtime/Console.h"

namespace {

constexpr int KEY_F9 = 0x43;
constexpr int KEY_RSHIFT = 0x36;

// Paired with the delete in the stop step 3 handler of runtimeServices, which also clears the
// pointer.
void startRuntime(Qel& e) { e.pConsole = new Console(); }

}  // namespace

QelRuntime::QelRuntime(void* hAppInstance, SDL_Window* hWindowHandle)
    : QelMedia(hAppInstance, hWindowHandle, runtimeServices()) {
    // The input starts in touch mode with the pointer hidden; a player whose mouse rests over the
    // window (as after a restart for a change of language) sees the pointer where the mouse is.
    if (pQelInput) pQelInput->takeSystemMouse();
}

// Starts from the media layer's services and replaces two of them. The start step runs startMedia
// before startRuntime, so the console is made once media exists. Stop step 3 is handled here
// instead of being passed to stopMedia; every other step goes to stopMedia.
Qel::Services QelRuntime::runtimeServices() {
    Services s = mediaServices();
    s.startBeforeNetwork = [](Qel& e) {
        startMedia(e);
        startRuntime(e);
    };
    s.stop = [](Qel& e, int step) {
        if (step == 3) {
            delete e.pConsole;
            e.pConsole = nullptr;
        } else {
            stopMedia(e, step);
        }
    };
    return s;
}

// dynamic_cast gives null both when qel is null and when the engine object is not a QelRuntime.
QelRuntime* qelRuntime() { return dynamic_cast<QelRuntime*>(qel); }

// A frame that changes the mode returns before any ticking or drawing, so each mode change costs a
// frame.
void QelRuntime::frame(Context* root) {
    const char16_t* fn = u"Qel::frame";
    // 1. Settle the engine mode; a frame that changes it does nothing else.
    switch (qelMode) {
        case MODE_OK: {
            const int32_t hr = testCooperativeLevel();
            if (hr != D3D_OK) {
                qelLog(fn, u"OK dxDevice->TestCooperativeLevel() returned %s.", ErrorManager::getDXErrorString(hr));
                changeQELmode(MODE_FROZEN);
                return;
            }
            if (!bWindowActive) {
                changeQELmode(MODE_PAUSED);
                return;
            }
            break;
        }
        case MODE_PAUSED: {
            const int32_t hr = testCooperativeLevel();
            if (hr != D3D_OK) {
                qelLog(fn, u"PAUSED dxDevice->TestCooperativeLevel() returned %s.", ErrorManager::getDXErrorString(hr));
                changeQELmode(MODE_FROZEN);
                return;
            }
            if (bWindowActive) {
                changeQELmode(MODE_OK);
                return;
            }
            // A paused frame that does not tick sleeps half a second here, then still draws the
            // root and presents below, without ticking.
            if (!bTickWhilePaused) sleep(500);
            break;
        }
        // Leaving MODE_FROZEN goes only to MODE_PAUSED; the next frame with focus moves on to
        // MODE_OK, so recovery takes at least two frames.
        default: {  // MODE_FROZEN
            if (!bWindowActive) {
                sleep(100);
                return;
            }
            const int32_t hr = testCooperativeLevel();
            // D3DERR_DEVICENOTRESET means the device can be restored now; any other failure waits
            // a second and asks again next frame.
            if (hr == D3D_OK || hr == D3DERR_DEVICENOTRESET) {
                if (restorePresentation()) {
                    // The window may stand elsewhere now, or be of another size, under a mouse
                    // that has not moved: the mouse's pointer is placed where the mouse now is.
                    if (pQelInput && pQelInput->inputMode == INPUTMODE_MOUSE) pQelInput->takeSystemMouse();
                    changeQELmode(MODE_PAUSED);
                } else {
                    qelLog(fn, u"restorePresentation() failed. Aborting...");
                    sleep(1000);
                }
                return;
            }
            qelLog(fn, u"FROZEN dxDevice->TestCooperativeLevel() returned %s.", ErrorManager::getDXErrorString(hr));
            sleep(1000);
            return;
        }
    }

    const bool ticking = qelMode == MODE_OK || (bTickWhilePaused && qelMode == MODE_PAUSED);
    // Cleared on every frame, ticking or not, so the stats counted while drawing are only this
    // frame's.
    for (int& s : frameStats) s = 0;
    double* t = profileMarks;
    if (ticking) {
        ++frameCount;
        if (pQelInput) pQelInput->poll();
        BASS_Update(100);
        // t[0] and t[1] are read back to back. The overlay's "misc" is t[0] minus the previous
        // frame's t[7]: the time from the end of the last timer wait to here.
        t[0] = gameTime();
        t[1] = gameTime();
        // On the first ticked frame, seeding from t[1] makes the first elapsed time just this
        // frame's work, not the time since start-up.
        if (lastFrameTime == 0.0) lastFrameTime = t[1];
        if (root) {
            root->tick(0, 0);
            if (pPointerDispatcher) pPointerDispatcher->update(root);
        }
        t[2] = gameTime();
        if (pConsole) pConsole->tick(0, 0);
        t[3] = gameTime();
    }
    IDirect3DDevice9* device = pQelGraphics ? pQelGraphics->dxDevice : nullptr;
    if (device) {
        device->BeginScene();
        pQelGraphics->resetViewport();
    }
    if (root) root->draw();
    if (ticking) {
        t[4] = gameTime();
        // elapsed spans from the last frame's end, including the timer wait; work spans only this
        // frame's tick and draw. For example, elapsed 0.020 s and work 0.005 s give frameRate 50
        // and unpacedRate 200.
        double elapsed = t[4] - lastFrameTime;
        double work = t[4] - t[1];
        lastFrameTime = t[4];
        totalWorkTime += work;
        // The 10 µs floor keeps the divisions finite, capping both rates at 100000.
        if (elapsed < 0.00001) elapsed = 0.00001;
        if (work < 0.00001) work = 0.00001;
        frameRate = 1.0 / elapsed;
        unpacedRate = 1.0 / work;
        // frameCount was already raised this frame, so the first ticked frame writes slot 1;
        // getHistory and the graphs index the same way.
        const int i = frameCount % HISTORY_LENGTH;
        // Truncated to whole milliseconds; 4.9 ms is stored as 4.
        frameHistory[HISTORY_WORK_MS][i] = static_cast<int>(work * 1000.0);
        frameHistory[HISTORY_TEXTURE_BYTES][i] = residentTextureBytes;
        frameHistory[HISTORY_IMAGE_BYTES][i] = residentImageBytes;
        frameHistory[HISTORY_SOUND_BYTES][i] = residentSoundBytes;
        frameHistory[HISTORY_STREAM_BYTES][i] = residentStreamBytes;
        // F9 newly down saves a screenshot, as ".tga" with right Shift held.
        if (pQelGraphics && pQelInput && pQelInput->wasKeyPressed(KEY_F9))
            pQelGraphics->saveScreenshot(root, getScreenshotPath(pQelInput->isKeyDown(KEY_RSHIFT)));
        // Taken before the console and overlay draw, so their own drawing is not counted in what
        // the overlay shows.
        for (int s = 0; s < STAT_COUNT; ++s) savedFrameStats[s] = frameStats[s];
        if (pConsole) pConsole->draw();
        if (debugLevel != 0) drawDebugOverlay();
    }
    if (device) device->EndScene();
    t[5] = gameTime();
    if (pQelGraphics) pQelGraphics->flip();
    if (ticking) {
        t[6] = gameTime();
        // Paces the loop; its time is the overlay's "timerwait" (t[7] - t[6]).
        frameTimer.wait();
        t[7] = gameTime();
    }
    // A typed character lasts one frame, whether or not the frame ticked.
    if (pQelInput) pQelInput->typedChar = 0;

    // Checked last, so a frame requesting a freeze still finishes drawing and presenting.
    if (bFreezeRequested) {
        // A request while already paused or frozen still ends in MODE_FROZEN.
        if (qelMode != MODE_FROZEN) changeQELmode(MODE_FROZEN);
        bFreezeRequested = false;
    }
}

WString QelRuntime::getScreenshotPath(bool bTga) {
    // The game time with three decimals keeps apart two shots taken within the same second.
    return format(u"%s%s %s %.3lf.%s", getUserDataFolder(), getProductName(),
                  formatTimeStamp(static_cast<int64_t>(std::time(nullptr))), gameTime(), bTga ? u"tga" : u"bmp");
}

// Fails on an age of frameCount or more: with frameCount 3 ages 0 to 2 give frames 3, 2 and 1, and
// frame 0 was never written. It also fails on ages that the ring has overwritten.
bool QelRuntime::getHistory(int ring, int age, int& value) const {
    if (ring < 0 || ring >= HISTORY_COUNT || age < 0 || age >= HISTORY_LENGTH || age >= frameCount) return false;
    const int frameNumber = frameCount - age;
    value = frameHistory[ring][frameNumber % HISTORY_LENGTH];
    return true;
}

std::vector<WString> QelRuntime::getDebugOverlayLines() {
    std::vector<WString> lines;
    const double* t = profileMarks;
    auto ms = [](double seconds) { return static_cast<int>(seconds * 1000.0); };
    if (debugLevel & 1) {
        // The average covers every ticked frame since the engine object was made, not a recent
        // window.
        const double average = frameCount > 0 ? totalWorkTime * 1000.0 / frameCount : 0.0;
        lines.push_back(format(u"frame: fps=%.1lf(forced=%.1lf), avg=%.1lfms, accuracy=%.1lfms, audio=%.2lf%%", unpacedRate,
                               frameRate, average, frameTimer.accuracy * 1000.0,
                               static_cast<double>(BASS_GetCPU())));
    }
    if (debugLevel & 2) {
        lines.push_back(format(u"global clock: %.3lf , delta %.3lf", frameTimer.frameTime, getFrameDelta()));
        // The segments are tick (t[2]-t[1]), console (t[3]-t[2]), render of the root (t[4]-t[3]),
        // hud (t[5]-t[4]), present, timerwait and misc. Each is truncated to whole milliseconds.
        lines.push_back(format(
            u"tick(%2dms), console(%2dms), render(%2dms), hud(%2dms), present(%2dms), timerwait(%2dms), misc(%2dms)",
            ms(t[2] - t[1]), ms(t[3] - t[2]), ms(t[4] - t[3]), ms(t[5] - t[4]), ms(t[6] - t[5]), ms(t[7] - t[6]),
            ms(t[0] - t[7])));
        const int* s = savedFrameStats;
        lines.push_back(format(u"%d/%d renderables, %d vertices, %d vbuffer writes, %d update visuals, %d invXforms, %d collisions",
                               s[STAT_RENDERABLES_DRAWN], s[STAT_RENDERABLES_CONSIDERED], s[STAT_VERTICES],
                               s[STAT_VBUFFER_WRITES], s[STAT_XFORM_UPDATES], s[STAT_INVERSE_XFORMS], s[STAT_COLLISIONS]));
        // Texels used are turned into kilobytes at 4 bytes each; the other figures are byte totals
        // divided by 1024.
        lines.push_back(format(u"resident: %dK textures (%d used: %dK), %dK memoryimagefiles, %dK sounds, %dK streams, %dK memoryfiles.",
                               residentTextureBytes / 1024, s[STAT_TEXTURES_USED], s[STAT_TEXELS_USED] * 4 / 1024,
                               residentImageBytes / 1024, residentSoundBytes / 1024, residentStreamBytes / 1024,
                               residentMemoryFileBytes / 1024));
        if (pQelInput) appendInputLines(lines);
    }
    return lines;
}

// For each of the first four buttons, the touch flags of touch i stand beside mouse edges derived
// from this poll and the previous one. MDOWN is down now and up before; MUP is the reverse.
void QelRuntime::appendInputLines(std::vector<WString>& lines) {
    QelInput& input = *pQelInput;
    lines.push_back(format(u"inputMode %d. mouse: %.3lf,%.3lf,%.3lf", input.inputMode, static_cast<double>(input.pointer.x),
                           static_cast<double>(input.pointer.y), static_cast<double>(input.pointer.z)));
    auto flag = [](bool set, const char16_t* text) { return WString(set ? text : u""); };
    for (int i = 0; i < 4; ++i) {
        const TouchPoint* touch = input.getTouch(i);
        const bool down = input.mouseButtons[i] != 0;
        const bool wasDown = input.prevMouseButtons[i] != 0;
        lines.push_back(format(u"button: %s %s %s | %s %s %s", flag(touch && touch->bPressed, u"DOWN"),
                               flag(touch && touch->bHeld, u"PRESSED"), flag(touch && touch->bReleased, u"UP"),
                               flag(down && !wasDown, u"MDOWN"), flag(down, u"MPRESSED"), flag(!down && wasDown, u"MUP")));
    }
    for (int n = 0; n < INPUT_MAX_JOYSTICKS; ++n) {
        const Vector3 analogue = input.getJoystickAnalogue(n);
        const Vector3 pad = input.getJoystickPad(n);
        WString presses = u"buttonPresses: ";
        // The key index of joystick n's button j is INPUT_JOYSTICK_BASE + INPUT_JOYSTICK_KEYS * n
        // + INPUT_JOYSTICK_BUTTONS + j; only buttons held now are listed.
        for (int j = 0; j < 32; ++j)
            if (input.isKeyDown(INPUT_JOYSTICK_BASE + INPUT_JOYSTICK_KEYS * n + INPUT_JOYSTICK_BUTTONS + j))
                presses += format(u"%d ", j);
        lines.push_back(format(u"joystick %d: analogue=(%.3lf,%.3lf) pad=(%.3lf,%.3lf) %s", n, static_cast<double>(analogue.x),
                               static_cast<double>(analogue.y), static_cast<double>(pad.x), static_cast<double>(pad.y),
                               presses));
    }
    int k = 0;
    // Every node of touchList is read as a TouchPoint; k numbers them in list order.
    for (BasicLink* l = input.touchList.firstChild; l; l = l->next, ++k) {
        const TouchPoint* touch = static_cast<const TouchPoint*>(l);
        // A contact has no use count of its own; "handled" shows whether an object has claimed it.
        lines.push_back(format(u"touch:%d tag:%08x state:%d pos:%.1lf, %.1lf %s usage:%d handled:%x", k, touch->tag,
                               touch->state, static_cast<double>(touch->layoutPos.x), static_cast<double>(touch->layoutPos.y),
                               flag(touch->bDragging, u"DRAG"), 0, touch->pHandler ? 1 : 0));
    }
}

void QelRuntime::drawDebugOverlay() {
    // The lines are stored even when there is no camera or font to draw them with.
    debugOverlayLines = getDebugOverlayLines();
    Camera* camera = pConsole ? pConsole->pCamera : nullptr;
    if (!camera || !pFontGDI) return;
    camera->render();
    const WorldRect seen = camera->getVisibleRect(0.0f);
    const float lineHeight = static_cast<float>(pFontGDI->pixelHeight);
    float y = seen.top;
    for (const WString& line : debugOverlayLines) {
        drawOverlayText(seen.left, y, 0xFFFFFFFFu, line);
        // World y grows upward, so each following line goes one font height lower.
        y -= lineHeight;
    }
    if (debugLevel & 4) drawDebugGraphs(seen);
}

// A set overlayTextHook takes every overlay text in place of the font, including graph labels.
void QelRuntime::drawOverlayText(float x, float y, uint32_t color, const WString& text, int flags) {
    if (overlayTextHook)
        overlayTextHook(x, y, 0.0f, color, flags, text);
    else if (pFontGDI)
        pFontGDI->drawText(x, y, 0.0f, color, flags, text);
}

namespace {

// Draws the points as one untextured line strip from a temporary buffer with the identity world
// transform (the labels' text leaves its own behind); nothing without a device.
void drawLineStrip(const std::vector<Vertex>& points) {
    // A single point makes no line; fewer than two draw nothing.
    if (points.size() < 2 || !qel->pQelGraphics || !qel->pQelGraphics->dxDevice) return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    qel->pQelGraphics->dxDevice->SetTransform(D3DTS_WORLD, &identity);
    // Sized to the points exactly and uploaded before drawing.
    VertexBuffer strip(static_cast<int>(points.size()));
    std::copy(points.begin(), points.end(), strip.vertexData);
    strip.upload();
    strip.draw(nullptr, 2, 0, -1);
}

}  // namespace

// Graphs grow leftward from the view's bottom-right corner, one world unit per frame of age. Their
// heights are in world units from the bottom edge.
void QelRuntime::drawDebugGraphs(const WorldRect& seen) {
    const float x0 = seen.right, y0 = seen.bottom;
    const float lineHeight = pFontGDI ? static_cast<float>(pFontGDI->pixelHeight) : 0.0f;
    // The ring entry of the frame 'age' frames before the newest.
    auto sample = [this](int ring, int age) {
        // The double modulo keeps the index non-negative before the ring has filled. With
        // frameCount 2, age 5 and a length of 100, -3 % 100 is -3, and that becomes 97.
        const int i = ((frameCount - age) % HISTORY_LENGTH + HISTORY_LENGTH) % HISTORY_LENGTH;
        return frameHistory[ring][i];
    };
    // Each label wants the top of its text at its point; they are drawn after every graph, over
    // the lines.
    std::vector<GraphLabel> labels;

    // Frame time in milliseconds against the frame period.
    std::vector<Vertex> points(HISTORY_LENGTH);
    for (int i = 0; i < HISTORY_LENGTH; ++i)
        points[i] = Vertex{x0 - static_cast<float>(i), y0 + static_cast<float>(sample(HISTORY_WORK_MS, i)), 0.0f, 0xFFFF0000u, 0, 0};
    drawLineStrip(points);
    labels.push_back({points[0].y, 0xFFFF0000u, format(u"%.0lfms", static_cast<double>(sample(HISTORY_WORK_MS, 0)))});
    // The frame period in milliseconds is drawn as a half-transparent level line across the
    // graph's width.
    const float target = y0 + static_cast<float>(frameTimer.period * 1000.0);
    drawLineStrip({Vertex{x0 - static_cast<float>(HISTORY_LENGTH), target, 0.0f, 0x80FF0000u, 0, 0},
                   Vertex{x0, target, 0.0f, 0x80FF0000u, 0, 0}});

    // Resident memory in megabytes, the series stacked on each other.
    struct Series {
        int ring;
        const char16_t* name;
        uint32_t color;
    };
    static const Series series[] = {{HISTORY_TEXTURE_BYTES, u"tex", 0x8000FF00u},
                                    {HISTORY_IMAGE_BYTES, u"image", 0x8000FF00u},
                                    {HISTORY_STREAM_BYTES, u"stream", 0x8000FF00u},
                                    {HISTORY_SOUND_BYTES, u"sfx", 0xFF00FF00u}};
    constexpr double megabyte = 1.0 / 1048576.0;
    double total = 0.0;
    for (const Series& s : series) total += sample(s.ring, 0) * megabyte;
    // Halved until the stack fits under the top of the view (a view with no height gives up).
    double scale = 16.0;
    while (y0 + total * scale > seen.top && scale > 1e-6) scale /= 2.0;
    // Each series is added onto the running sums, so every line is drawn on top of the ones before
    // it; points is reused for each line.
    std::vector<double> stacked(HISTORY_LENGTH, 0.0);
    for (const Series& s : series) {
        for (int i = 0; i < HISTORY_LENGTH; ++i) {
            stacked[i] += sample(s.ring, i) * megabyte;
            points[i] = Vertex{x0 - static_cast<float>(i), static_cast<float>(y0 + stacked[i] * scale), 0.0f, s.color, 0, 0};
        }
        drawLineStrip(points);
        labels.push_back({points[0].y, s.color, format(u"%s %.1lf", s.name, sample(s.ring, 0) * megabyte)});
    }
    // The stacked total stands on the last series' point, above that series' own label.
    labels.push_back({points[0].y + lineHeight, series[std::size(series) - 1].color, format(u"%.1lfMB", stacked[0])});
    drawGraphLabels(seen, x0, labels);
}

// labels is taken by value; only this copy's tops are moved before drawing.
void QelRuntime::drawGraphLabels(const WorldRect& seen, float x, std::vector<GraphLabel> labels) {
    const float lineHeight = pFontGDI ? static_cast<float>(pFontGDI->pixelHeight) : 0.0f;
    // One column along the view's right edge, in the order of the points from the top (of two
    // labels at one height, the one drawn later above): each label at its point unless the one
    // above it is there, then no higher than the view's upper edge and no lower than keeps it
    // whole above the lower edge (the letterbox bars lie beyond the edges).
    std::vector<size_t> order(labels.size());
    // The indices are filled in reverse, so the stable sort puts the later of two equal tops
    // first, higher in the column.
    for (size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return labels[a].top > labels[b].top; });
    // Top-down pass: each label is held at or below the one above it less a line. The first is
    // held at or below the view's top.
    float limit = seen.top;
    for (size_t i : order) {
        labels[i].top = std::min(labels[i].top, limit);
        limit = labels[i].top - lineHeight;
    }
    // Bottom-up pass: each label is raised to leave a full line above the bottom, and above the
    // label below it. With a top of 100, a bottom of 0, a line of 10 and tops 5 and 3, the first
    // pass gives 5 and -5. The second raises them to 10 and 20.
    limit = seen.bottom + lineHeight;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        labels[*it].top = std::max(labels[*it].top, limit);
        limit = labels[*it].top + lineHeight;
    }
    for (const GraphLabel& label : labels) drawOverlayText(x, label.top, label.color, label.text, OVERLAY_ALIGN_RIGHT);
}
