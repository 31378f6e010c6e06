/*
 * Creates and runs the Direct3D 9 device the engine draws with, and fits the picture to the
 * screen. The constructor reads the settings, collects the adapter's modes into a sorted
 * video-mode list, creates the device and registers itself through a file-level pointer and
 * several engine hooks. The destructor removes those hooks only if they still point here. Each
 * presentation change runs buildPresentParameters, whose closest-match step chooses the back
 * buffer size, format and letterboxed viewport. It then runs restorePresentation, which resets the
 * device when asked, recomputes the scale and render state, places the window and notifies every
 * engine object. Screenshots copy the back buffer; for TGA, a white-on-black mask pass supplies
 * the alpha channel.
 */
#include "media/QelGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/BasicLinkIterator.h"
#include "media/Context.h"
#include "engine/ErrorManager.h"
#include "engine/FileManager.h"
#include "engine/Logger.h"
#include "engine/MemoryIniFile.h"
#include "engine/ObjectListEntry.h"
#include "engine/Product.h"
#include "engine/Qel.h"
#include "engine/SettingsReader.h"
#include "engine/Utilities.h"
#include "media/MemoryImageFile.h"
#include "media/PointerDispatcher.h"
#include "media/VertexBuffer.h"
#include "media/VideoMode.h"
#include "platform/D3DX9.h"
#include "platform/WindowPlacement.h"

QEL_IMPLEMENT_CLASS(QelGraphics, nullptr, nullptr)

namespace {

// Result names for the error reports, from the start of the program.
const bool resultNamesRegistered = (ErrorManager::resultNameLookup = &getD3DResultName, true);

// The one object that the hooks and onFatalError act on. It is set at the end of the constructor
// and cleared in the destructor when it still points to that object.
QelGraphics* liveGraphics = nullptr;

const char16_t* const section = u"QelGraphics";

// A requested screen size: negative for the desktop's, else pixels from the smallest mode offered
// (a smaller one would leave a window too small to show anything) up to what a back buffer can be.
// Both sides follow the one rule.
constexpr int MIN_VIDEO_MODE_SIDE = 240;
constexpr int MAX_VIDEO_MODE_SIDE = 16384;

int readVideoModeSide(SettingsReader& numbers, const char16_t* key) {
    // The default of -1 means the desktop's size. Any negative value is accepted with the same
    // meaning, and a positive value must lie between 240 and 16384.
    return numbers.readInt(key, -1,
                           {{std::numeric_limits<int>::min(), -1, u"the desktop's size"}, {MIN_VIDEO_MODE_SIDE, MAX_VIDEO_MODE_SIDE}});
}
// The texel alignment moves the picture by a fraction of a pixel; a pixel or more is no alignment,
// and a huge or non-finite one moves the picture off the screen.
constexpr double MAX_TEXEL_ALIGNMENT = 1.0;

// Writes a missing key with its default, so the file lists every setting after the first run. A
// null config simply returns the default.
bool readBool(MemoryIniFile* config, const char16_t* key, bool defaultValue) {
    if (!config) return defaultValue;
    if (!config->hasKey(section, key)) config->setBool(defaultValue, section, key);
    return config->getBool(section, key);
}

// A failed call reported as a failed assertion whose error text is the result's name.
[[noreturn]] void fatalResult(HRESULT hr, const char16_t* statement, int line) {
    // Every report names the constructor as its function, since the constructor is the only
    // caller.
    ErrorManager::error(u"Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", ErrorManager::getDXErrorString(hr),
                        statement, u"QelGraphics::QelGraphics", getFileName(utf8ToWide(__FILE__)), line);
}

// Debug features stay locked without an engine.
bool debugLocked() { return !qel || qel->bDebugLocked; }

// The frame loop's device test and restore go to the device.
int32_t testLiveDevice() { return liveGraphics && liveGraphics->dxDevice ? liveGraphics->dxDevice->TestCooperativeLevel() : D3D_OK; }
// With no live graphics object, both hooks report success, so the frame loop never waits on a
// device that does not exist.
bool restoreLivePresentation() { return !liveGraphics || liveGraphics->restorePresentation(true); }

// The pointer dispatcher's outlines: a line strip in world space, untextured.
void drawLineStrip(const PointerDispatcher::OutlineVertex* vertices, int count) {
    // A strip needs at least two vertices. With fewer, or with no device, nothing is drawn.
    if (!liveGraphics || !liveGraphics->dxDevice || count < 2) return;
    VertexBuffer strip(count);
    for (int i = 0; i < count; ++i) {
        const auto& v = vertices[i];
        // Copies each outline vertex field by field into the engine's vertex layout before the
        // upload.
        strip.vertexData[i] = Vertex{v.x, v.y, v.z, v.colour, v.u, v.v};
    }
    strip.upload();
    D3DXMATRIX identity;
    // Resets the world transform, because the outline coordinates are already in world space and a
    // previous draw's transform would move them.
    D3DXMatrixIdentity(&identity);
    liveGraphics->dxDevice->SetTransform(D3DTS_WORLD, &identity);
    strip.draw(nullptr, 2, 0, -1);
}

const char16_t* onOff(bool fullScreen) { return fullScreen ? u"fullscreen" : u"windowed"; }

}  // namespace

QelGraphics::QelGraphics(HWND window, MemoryIniFile* config) : hWindow(window), pConfig(config) {
    (void)resultNamesRegistered;
    const char16_t* fn = u"QelGraphics::QelGraphics";
    qelLog(fn, u"Starting...");

    // The layout's fixed size of 800x480. layoutAspect below is 480 / 800 = 0.6, and the
    // closest-match step relies on it.
    layoutWidth = 800;
    layoutHeight = 480;
    SettingsReader numbers(config, section);
    videoModeWidth = readVideoModeSide(numbers, u"videoModeWidth");
    videoModeHeight = readVideoModeSide(numbers, u"videoModeHeight");
    texelAlignment.x = float(numbers.readDouble(u"texelAlignment.x", 0.5, -MAX_TEXEL_ALIGNMENT, MAX_TEXEL_ALIGNMENT));
    texelAlignment.y = float(numbers.readDouble(u"texelAlignment.y", -0.5, -MAX_TEXEL_ALIGNMENT, MAX_TEXEL_ALIGNMENT));
    texelAlignment.z = float(numbers.readDouble(u"texelAlignment.z", 0.0, -MAX_TEXEL_ALIGNMENT, MAX_TEXEL_ALIGNMENT));
    // Boolean settings default to fullscreen, bilinear filtering, hardware T&L, font cache,
    // simulated 256x256 textures and letterboxing on, and vsync off.
    bFullScreen = readBool(config, u"bFullScreen", true);
    bBilinearFilter = readBool(config, u"bBilinearFilter", true);
    bUseHardwareTL = readBool(config, u"bUseHardwareTL", true);
    bUseVSync = readBool(config, u"bUseVSync", false);
    bEnableFontCache = readBool(config, u"bEnableFontCache", true);
    bSimulate256x256TextureHW = readBool(config, u"bSimulate256x256TextureHW", true);
    bAllowLetterbox = readBool(config, u"bAllowLetterbox", true);

    // The -safe switch overrides the file with an 800x600 window. The override only lasts for this
    // run, unless saveSettings later writes it.
    if (hasCommandLineParameter(u"-safe")) {
        videoModeWidth = 800;
        videoModeHeight = 600;
        bFullScreen = false;
    }
    layoutAspect = float(layoutHeight) / float(layoutWidth);

    dxD3D = createDirect3D(D3D_SDK_VERSION);
    if (!dxD3D) ErrorManager::error(u"Could not create DirectX object. Make sure you have DirectX 9.0c (or later) installed.");
    // Fails unless the default adapter offers a hardware device. The caps read here also decide
    // hardware T&L below.
    if (dxFailed(dxD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)))
        ErrorManager::error(u"Cannot find Direct3D hardware acceleration on your primary display device.");

    dumpAdapterInfo();
    dumpDeviceCaps();

    videoModes = new QelBase();
    qelLog(fn, u"Supported adapter modes:");
    const D3DFORMAT listed[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    // Lists every mode of the four formats. addVideoMode drops duplicates, so a size offered in
    // several formats or refresh rates appears once.
    for (D3DFORMAT format : listed) {
        UINT count = dxD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode;
            if (dxFailed(dxD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode))) continue;
            qelLog(fn, u" %dx%d %s @ %d Hz.", int(mode.Width), int(mode.Height), D3DFORMAT2string(mode.Format), int(mode.RefreshRate));
            addVideoMode(int(mode.Width), int(mode.Height));
        }
    }
    // Two extra small sizes are offered only when debug is unlocked.
    if (!debugLocked()) {
        addVideoMode(320, 240);
        addVideoMode(480, 360);
    }
    qelLog(fn, u"Sorted adapter modes:");
    for (BasicLink* child = videoModes->firstChild; child; child = child->next)
        qelLog(fn, u" %s", static_cast<VideoMode*>(child)->getModeText());

    // Hardware vertex processing requires both the setting and the device's T&L capability.
    bool bAllowTL = bUseHardwareTL && (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    qelLog(fn, bAllowTL ? u"Using hardware T&L." : u"Hardware T&L is not available (or disabled).");

    D3DDISPLAYMODE desktopMode;
    HRESULT hr = dxD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode);
    if (dxFailed(hr)) fatalResult(hr, u"dxD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode)", __LINE__);
    qelLog(fn, u"Desktop resolution is %dx%d %s @ %d Hz.", int(desktopMode.Width), int(desktopMode.Height),
           D3DFORMAT2string(desktopMode.Format), int(desktopMode.RefreshRate));
    desktopWidth = int(desktopMode.Width);
    desktopHeight = int(desktopMode.Height);
    desktopFormat = desktopMode.Format;

    // A negative size, meaning the desktop's, becomes the desktop's size only now, after the
    // desktop mode has been read.
    if (videoModeWidth < 0) videoModeWidth = desktopWidth;
    if (videoModeHeight < 0) videoModeHeight = desktopHeight;
    // When the work area is unavailable, the whole desktop stands in for it.
    if (!platform::getWorkArea(&workArea)) workArea = RECT{0, 0, desktopWidth, desktopHeight};

    // Fills d3dpp, which may change bFullScreen and the mode size to what the adapter can do,
    // before the device is created with those parameters.
    buildPresentParameters();
    hr = dxD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWindow,
                             bAllowTL ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING, &d3dpp, &dxDevice);
    if (dxFailed(hr))
        fatalResult(hr,
                    u"dxD3D->CreateDevice( D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, qel->hWindowHandle, bAllowTL ? "
                    u"D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING, &d3dpp, &dxDevice)",
                    __LINE__);
    // The creation parameters are the first known-good request, which tryReset falls back to if a
    // later change fails.
    lastWorking = Request{videoModeWidth, videoModeHeight, bFullScreen};
    bHaveLastWorking = true;
    qelLog(fn, u"Available texture memory: %u", dxDevice->GetAvailableTextureMem());

    // Only has an effect in fullscreen, where it loads a linear gamma ramp.
    resetGammaRamp();
    // Without a reset, this sets the scale, render state and window for the device just created.
    restorePresentation(false);
    // The hooks are installed last, so nothing reaches this object before it is complete.
    liveGraphics = this;
    if (qel) qel->crashGraphicsHook = &QelGraphics::onFatalError;
    Qel::deviceTestHook = &testLiveDevice;
    Qel::restorePresentationHook = &restoreLivePresentation;
    PointerDispatcher::lineStripDrawer = &drawLineStrip;
    qelLog(fn, u"Started.");
}

QelGraphics::~QelGraphics() {
    // Leaves fullscreen through a windowed reset before the device is released.
    if (bFullScreen && dxDevice) {
        bFullScreen = false;
        restorePresentation(true);
    }
    if (liveGraphics == this) {
        liveGraphics = nullptr;
        // Each hook is cleared only if it still points to this file's function, so a hook replaced
        // by other code is left alone.
        if (qel && qel->crashGraphicsHook == &QelGraphics::onFatalError) qel->crashGraphicsHook = nullptr;
        if (Qel::deviceTestHook == &testLiveDevice) Qel::deviceTestHook = nullptr;
        if (Qel::restorePresentationHook == &restoreLivePresentation) Qel::restorePresentationHook = nullptr;
        if (PointerDispatcher::lineStripDrawer == &drawLineStrip) PointerDispatcher::lineStripDrawer = nullptr;
    }
    if (dxDevice) {
        dxDevice->Release();
        dxDevice = nullptr;
    }
    if (dxD3D) {
        dxD3D->Release();
        dxD3D = nullptr;
    }
    // Deletes the video-mode list together with the VideoMode children it owns.
    delete videoModes;
    videoModes = nullptr;
}

void QelGraphics::onFatalError() {
    // Not again from inside itself (a restore that reports a fatal error); a later fatal path of
    // the process, once this one is over, saves its own picture.
    static bool bInside = false;
    // The static flag blocks re-entry from a fatal error raised inside the restore below. It is
    // cleared afterwards, so a later fatal error can save its own picture.
    if (bInside || !liveGraphics) return;
    bInside = true;
    liveGraphics->saveScreenshot(nullptr, getCrashScreenshotPath());
    // Switches a fullscreen device back to a window after the screenshot, so the error report can
    // be seen on the desktop.
    if (liveGraphics->bFullScreen && liveGraphics->dxDevice) {
        liveGraphics->bFullScreen = false;
        liveGraphics->restorePresentation(true);
    }
    bInside = false;
}

void QelGraphics::buildPresentParameters() {
    // Runs first because it may turn fullscreen off and replace the mode size. The fields below
    // read the adjusted values.
    calcClosestMatchParameters(bFullScreen, videoModeWidth, videoModeHeight);
    // Starts from a zeroed struct, so fields not set here keep their defaults.
    d3dpp = D3DPRESENT_PARAMETERS();
    d3dpp.BackBufferWidth = UINT(backBufferWidth);
    d3dpp.BackBufferHeight = UINT(backBufferHeight);
    d3dpp.BackBufferFormat = backBufferFormat;
    d3dpp.BackBufferCount = 1;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.Windowed = bFullScreen ? 0 : 1;
    // The vsync setting applies only in fullscreen. A window always uses the default interval.
    if (bFullScreen)
        d3dpp.PresentationInterval = bUseVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    else
        d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    backBufferBits = D3DFORMAT2bits(backBufferFormat);
}

// Applied after each reset and each settings change, because a reset loses the device's render
// state.
void QelGraphics::setGlobalRenderState() {
    IDirect3DDevice9* d = dxDevice;
    d->SetRenderState(D3DRS_LIGHTING, 0);
    d->SetRenderState(D3DRS_DITHERENABLE, 0);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ALPHAREF, 0);
    // The alpha test with reference 0 and GREATER drops texels whose alpha is exactly 0. Blending
    // handles partly transparent ones.
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // In the screenshot mask pass, the colour is the white texture factor instead of texture times
    // factor, so everything drawn comes out white while alpha is still modulated.
    if (bScreenshotPass) {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    } else {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    }
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    DWORD filter = bBilinearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, filter);
    // One vertex format for all drawing: position, diffuse colour and one texture coordinate.
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);

    DWORD passes = 0;
    // Only logged. A failed validation does not stop the program.
    HRESULT hr = d->ValidateDevice(&passes);
    qelLog(u"QelGraphics::setGlobalRenderState", u"Device validation: %s (%s, %d passes required).",
           dxSucceeded(hr) ? u"PASSED" : u"FAILED", ErrorManager::getDXErrorString(hr), int(passes));
}

void QelGraphics::resetViewport() {
    D3DVIEWPORT9 whole{0, 0, DWORD(backBufferWidth), DWORD(backBufferHeight), 0.0f, 1.0f};
    // Clears the whole back buffer, letterbox bars included, before narrowing the viewport: black
    // normally, opaque red when debug is unlocked.
    dxDevice->SetViewport(&whole);
    dxDevice->Clear(0, nullptr, D3DCLEAR_TARGET, debugLocked() ? 0xFF000000 : 0xFFFF0000, 1.0f, 0);
    D3DVIEWPORT9 inner{DWORD(viewport.left), DWORD(viewport.top), DWORD(viewport.right - viewport.left),
                       DWORD(viewport.bottom - viewport.top), 0.0f, 1.0f};
    dxDevice->SetViewport(&inner);
}

void QelGraphics::flip() {
    HRESULT hr = dxDevice->Present(nullptr, nullptr, nullptr, nullptr);
    // A failed Present is only logged. The frame loop's device test handles a lost device.
    if (hr != D3D_OK) qelLog(u"QelGraphics::flip", u"Present failed with code %s.", ErrorManager::getDXErrorString(hr));
}

bool QelGraphics::tryReset() {
    // The first attempt uses the current request.
    buildPresentParameters();
    HRESULT hr = dxDevice->Reset(&d3dpp);
    qelLog(u"QelGraphics::restorePresentation", u"dxDevice->Reset() returned %s.", ErrorManager::getDXErrorString(hr));
    if (dxSucceeded(hr)) return true;
    // A lost device refuses every reset until it can be reset again, so fallbacks would be
    // pointless.
    if (hr == D3DERR_DEVICELOST) return false;  // nothing works until the device can be reset

    // These parameters do not work: go back to the last request that did, then to a window of
    // the layout's size, rather than staying frozen for good.
    Request fallbacks[2];
    int n = 0;
    Request windowed{layoutWidth, layoutHeight, false};
    if (bHaveLastWorking) fallbacks[n++] = lastWorking;
    fallbacks[n++] = windowed;
    for (int i = 0; i < n; ++i) {
        const Request& r = fallbacks[i];
        // A fallback equal to the request that just failed is skipped. If the last working request
        // is already a window of the layout's size, only one attempt is made.
        if (r.width == videoModeWidth && r.height == videoModeHeight && r.bFullScreen == bFullScreen) continue;
        qelLog(u"QelGraphics::restorePresentation", u"Falling back to %dx%d %s.", r.width, r.height, onOff(r.bFullScreen));
        // Each fallback replaces the requested mode, so a success leaves the settings describing
        // what actually runs.
        videoModeWidth = r.width;
        videoModeHeight = r.height;
        bFullScreen = r.bFullScreen;
        buildPresentParameters();
        hr = dxDevice->Reset(&d3dpp);
        qelLog(u"QelGraphics::restorePresentation", u"dxDevice->Reset() returned %s.", ErrorManager::getDXErrorString(hr));
        if (dxSucceeded(hr)) return true;
        if (hr == D3DERR_DEVICELOST) return false;
    }
    return false;
}

bool QelGraphics::restorePresentation(bool bReset) {
    if (bReset) {
        // Only a successful reset is recorded as the last working request.
        if (!tryReset()) return false;
        lastWorking = Request{videoModeWidth, videoModeHeight, bFullScreen};
        bHaveLastWorking = true;
    }
    // The scale follows the viewport width against the layout width. With a layout of 800: a
    // viewport of 640 gives r = 0.8, so the scale is half of 800/640 = 0.625 across; 1000 gives r
    // = 1.25, scale 0.8; 1600 gives r = 2, scale 1.
    float r = float(viewportWidth) / float(layoutWidth);
    Vector3 s(float(layoutWidth) / float(viewportWidth), float(layoutHeight) / float(viewportHeight), 1.0f);
    if (r < 0.85f)
        presentationScale = s * 0.5f;
    else if (r >= 1.5f)
        presentationScale = Vector3(1.0f, 1.0f, 1.0f);
    else
        presentationScale = s;
    // The render state has to be applied again after every reset.
    setGlobalRenderState();
    adjustWindow();
    if (bReset) {
        qelLog(u"QelGraphics::restorePresentation", u"Notifying %d objects.", Qel::objectList.countChildren());
        // Only after a reset are the engine's objects told to rebuild what the reset lost.
        BasicLinkIterator::forEach(&Qel::objectList, 0,
                                   [](BasicLink* entry) { static_cast<ObjectListEntry*>(entry)->object->onRestorePresentation(); });
    }
    return true;
}

void QelGraphics::adjustWindow() {
    RECT client;
    if (bFullScreen) {
        client = RECT{0, 0, backBufferWidth, backBufferHeight};
    } else {
        // A window's client area is centred using the work area's width and height.
        client.left = ((workArea.right - workArea.left) - backBufferWidth) / 2;
        client.top = ((workArea.bottom - workArea.top) - backBufferHeight) / 2;
        client.right = client.left + backBufferWidth;
        client.bottom = client.top + backBufferHeight;
    }
    windowClientRect = client;
    platform::placeWindow(hWindow, bFullScreen, client);
}

void QelGraphics::resetGammaRamp() {
    if (!bFullScreen) return;
    D3DGAMMARAMP ramp;
    // A linear ramp, i * 256, from 0 up to 65280 at i = 255.
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i * 256);
    dxDevice->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

void QelGraphics::changePresentationParameters(int width, int height, bool newFullScreen, bool newAllowLetterbox,
                                               bool newBilinearFilter, bool newUseVSync) {
    // A negative size keeps the current one.
    if (width < 0) width = videoModeWidth;
    if (height < 0) height = videoModeHeight;
    // Letterboxing, vsync, fullscreen and size need a device restart, which is requested from the
    // engine through bFreezeRequested. A change to bilinear filtering alone is applied at once by
    // setting the render state again.
    bool restart = newAllowLetterbox != bAllowLetterbox || newUseVSync != bUseVSync || newFullScreen != bFullScreen ||
                   width != videoModeWidth || height != videoModeHeight;
    videoModeWidth = width;
    videoModeHeight = height;
    bFullScreen = newFullScreen;
    bAllowLetterbox = newAllowLetterbox;
    bBilinearFilter = newBilinearFilter;
    bUseVSync = newUseVSync;
    if (restart) {
        qelLog(u"QelGraphics::changePresentationParameters", u"Restarting to apply configuration.");
        if (qel) qel->bFreezeRequested = true;
    } else {
        setGlobalRenderState();
    }
}

void QelGraphics::saveSettings() {
    // Without a config, nothing is written. Fields that are not listed here stay as they are in
    // the file.
    if (!pConfig) return;
    pConfig->setInt(videoModeWidth, section, u"videoModeWidth");
    pConfig->setInt(videoModeHeight, section, u"videoModeHeight");
    pConfig->setBool(bFullScreen, section, u"bFullScreen");
    pConfig->setBool(bBilinearFilter, section, u"bBilinearFilter");
    pConfig->setBool(bUseVSync, section, u"bUseVSync");
    pConfig->setBool(bAllowLetterbox, section, u"bAllowLetterbox");
    pConfig->setDouble(texelAlignment.x, section, u"texelAlignment.x");
    pConfig->setDouble(texelAlignment.y, section, u"texelAlignment.y");
    pConfig->setDouble(texelAlignment.z, section, u"texelAlignment.z");
}

// Video modes, closest match and letterboxing.

void QelGraphics::addVideoMode(int width, int height) {
    // Keeps the list sorted by width and then height, and drops exact duplicates. The new mode
    // goes after the last mode that sorts before it, or first when there is none. Adding 800x480
    // to 640x480, 800x600 places it between the two.
    BasicLink* after = nullptr;
    for (BasicLink* child = videoModes->firstChild; child; child = child->next) {
        auto* mode = static_cast<VideoMode*>(child);
        if (mode->width == width && mode->height == height) return;
        if (mode->width < width || (mode->width == width && mode->height < height)) after = child;
    }
    auto* mode = new VideoMode(width, height);
    if (after)
        videoModes->insertChildAfter(mode, after);
    else
        videoModes->prependChild(mode);
}

void QelGraphics::calcClosestMatchParameters(bool fullScreen, int width, int height) {
    const char16_t* fn = u"QelGraphics::calcClosestMatchParameters";
    qelLog(fn, u"Requested mode %dx%d, %s %s (%dbpp).", width, height, onOff(fullScreen), D3DFORMAT2string(D3DFMT_X8R8G8B8),
           D3DFORMAT2bits(D3DFMT_X8R8G8B8));

    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool found = false;
    // The first candidate format that the adapter lists any mode for becomes the back buffer
    // format.
    const D3DFORMAT candidates[] = {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    for (D3DFORMAT candidate : candidates) {
        qelLog(fn, u"Checking for video format %s.", D3DFORMAT2string(candidate));
        UINT count = dxD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, candidate);
        for (UINT i = 0; i < count && !found; ++i) {
            D3DDISPLAYMODE mode;
            if (dxSucceeded(dxD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, candidate, i, &mode)) && mode.Format == candidate) {
                qelLog(fn, u"Found.");
                format = candidate;
                found = true;
            }
        }
        if (found) break;
    }
    // With no format found, fullscreen is impossible, so the request becomes a window.
    if (!found) {
        qelLog(fn, u"No suitable format found, trying windowed.");
        fullScreen = false;
    }

    int W = 0, H = 0;
    if (fullScreen) {
        int bestW = 0, bestH = 0;
        // Because the list is sorted, the last mode that fits in both sides is the largest fit.
        // With 640x480, 800x600 and 1024x768 offered, a request of 900x700 gets 800x600.
        for (BasicLink* child = videoModes->firstChild; child; child = child->next) {
            auto* mode = static_cast<VideoMode*>(child);
            if (mode->width <= width && mode->height <= height) {
                bestW = mode->width;
                bestH = mode->height;
            }
        }
        // When nothing fits, the smallest offered mode is used instead.
        if (bestW == 0 && bestH == 0 && videoModes->firstChild) {
            bestW = static_cast<VideoMode*>(videoModes->firstChild)->width;
            bestH = static_cast<VideoMode*>(videoModes->firstChild)->height;
        }
        // Fatal when the list is empty.
        QEL_ASSERT(u"QelGraphics::calcClosestMatchParameters", bestW != 0 && bestH != 0);
        width = W = bestW;
        height = H = bestH;
    } else {
        format = desktopFormat;
        qelLog(fn, u"Running windowed, forcing desktop video mode %s.", D3DFORMAT2string(format));
        W = width;
        // A window takes the requested width and a height of width times layoutAspect: 800 gives
        // 800x480.
        H = int(double(layoutAspect) * width);
        // Leaves 20 pixels across and 40 down for the window frame within the work area.
        int availW = workArea.right - workArea.left - 20;
        int availH = workArea.bottom - workArea.top - 40;
        qelLog(fn, u"Limiting resolution to %dx%d, available space (%d,%d)-(%d,%d).", availW, availH, workArea.left, workArea.top,
               workArea.right, workArea.bottom);
        // Scales down to fit the available width and then the available height, keeping the ratio.
        if (width > availW && width > 0) {
            double k = double(availW) / double(width);
            W = int(double(width) * k);
            H = int(double(H) * k);
        }
        if (H > availH && H > 0) {
            double k = double(availH) / double(H);
            W = int(double(W) * k);
            H = int(double(H) * k);
        }
        // Rounds both sides down to even numbers.
        W &= ~1;
        H &= ~1;
        // A window needs a back buffer of at least one pixel pair.
        if (W < 2) W = 2;
        if (H < 2) H = 2;
    }
    qelLog(fn, u"Best mode found %dx%d (window %dx%d), %s %s (%dbpp).", width, height, W, H, onOff(fullScreen),
           D3DFORMAT2string(format), D3DFORMAT2bits(format));

    ViewportRect v{0, 0, H, W};
    double windowAspect = double(H) / double(W);
    double fovAspect = double(layoutWidth) / double(layoutHeight);
    qelLog(fn, u"Window aspect ratio = %.6lf, fov aspect ratio = %.6lf", double(W) / double(H), fovAspect);
    // Within 0.2 of the layout's ratio counts as matching. 1920x1080 gives 1.778 against 1.667, so
    // no bars are added.
    bool bCloseEnough = std::fabs(double(W) / double(H) - fovAspect) < 0.2;
    qelLog(fn, u"bCloseEnough=%d", bCloseEnough ? 1 : 0);
    // A window wider than the layout gets side bars, otherwise top and bottom bars, both centred.
    // 1024x768 gives a height of int(0.6 * 1024) = 614 and top = (768 - 614) / 2 = 77. 3000x1000
    // gives a width of 1666 and left = 667.
    if (!bCloseEnough && bAllowLetterbox) {
        if (double(layoutAspect) > windowAspect) {
            qelLog(fn, u"Pillarboxing.");
            int vw = std::max(2, int(double(H) / double(layoutAspect)) & ~1);
            v.left = (W - vw) / 2;
            v.right = v.left + vw;
        } else {
            qelLog(fn, u"Letterboxing.");
            int vh = std::min(H, std::max(2, int(double(layoutAspect) * double(W)) & ~1));
            v.top = (H - vh) / 2;
            v.bottom = v.top + vh;
        }
    }
    qelLog(fn, u"Viewport %dx%d (%d,%d)-(%d,%d)", v.right - v.left, v.bottom - v.top, v.left, v.top, v.right, v.bottom);

    // All derived state is stored together at the end, so the back buffer, viewport and mode
    // fields always agree with each other.
    backBufferFormat = format;
    bFullScreen = fullScreen;
    videoModeWidth = width;
    videoModeHeight = height;
    viewport = v;
    backBufferWidth = W;
    backBufferHeight = H;
    viewportWidth = v.right - v.left;
    viewportHeight = v.bottom - v.top;
    // Height over width, like layoutAspect.
    viewportAspect = float(viewportHeight) / float(viewportWidth);
}

Vector3 QelGraphics::windowToLayout(float x, float y, float z) const {
    // Layout y grows upwards: the viewport's bottom edge is layout y 0.
    return Vector3(remapClamped(0.0f, float(layoutWidth), float(viewport.left), float(viewport.right), x),
                   remapClamped(0.0f, float(layoutHeight), float(viewport.bottom), float(viewport.top), y), z);
}

// Diagnostics.

void QelGraphics::dumpAdapterInfo() {
    const char16_t* fn = u"QelGraphics::dumpAdapterInfo";
    // Both name buffers are terminated in their last byte before logging.
    D3DADAPTER_IDENTIFIER9 id;  // starts zeroed, so a failed query logs empty fields
    dxD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id);
    id.Driver[sizeof(id.Driver) - 1] = 0;
    id.Description[sizeof(id.Description) - 1] = 0;
    qelLog(fn, u"Adapter information:");
    qelLog(fn, u"%s: %s", u"Driver", utf8ToWide(id.Driver));
    qelLog(fn, u"%s: %s", u"Description", utf8ToWide(id.Description));
    // Splits the 64-bit driver version into four 16-bit parts, high word first.
    uint32_t high = uint32_t(uint64_t(id.DriverVersion) >> 32), low = uint32_t(uint64_t(id.DriverVersion));
    uint32_t parts[4] = {high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF};
    qelLog(fn, u"%s: Product(0x%04x), Version(0x%04x), SubVersion(0x%04x), Build(0x%04x)", u"DriverVersion (hex)", parts[0],
           parts[1], parts[2], parts[3]);
    qelLog(fn, u"%s: Product(%d), Version(%d), SubVersion(%d), Build(%d)", u"DriverVersion (decimal)", int(parts[0]),
           int(parts[1]), int(parts[2]), int(parts[3]));
    qelLog(fn, u"%s: 0x%lx", u"VendorId", id.VendorId);
    qelLog(fn, u"%s: 0x%lx", u"DeviceId", id.DeviceId);
    qelLog(fn, u"%s: 0x%lx", u"SubSysId", id.SubSysId);
    qelLog(fn, u"%s: 0x%lx", u"Revision", id.Revision);
    const GUID& g = id.DeviceIdentifier;
    qelLog(fn, u"%s: %08lx-%04x-%04x-%02x%02x%02x%02x%02x%02x%02x%02x", u"DeviceIdentifier", g.Data1, uint32_t(g.Data2),
           uint32_t(g.Data3), uint32_t(g.Data4[0]), uint32_t(g.Data4[1]), uint32_t(g.Data4[2]), uint32_t(g.Data4[3]),
           uint32_t(g.Data4[4]), uint32_t(g.Data4[5]), uint32_t(g.Data4[6]), uint32_t(g.Data4[7]));
    qelLog(fn, u"WHQLLevel: 0x%lx", id.WHQLLevel);
}

namespace {

struct Flag {
    const char16_t* name;
    DWORD bit;
};

template <class... Args>
void capsLine(WStringView fmt, const Args&... args) {
    // Logs through the engine's logger when there is one, and otherwise does nothing.
    if (qel && qel->pLogger) qel->pLogger->log(fmt, args...);
}

// Builds one line listing the supported flags, each as prefix plus name, and writes a second line
// for the unsupported ones only if there are any.
void flagsLine(const char16_t* field, DWORD value, const char16_t* prefix, std::initializer_list<Flag> flags) {
    WString supported, unsupported;
    for (const Flag& f : flags) {
        WString& text = (value & f.bit) ? supported : unsupported;
        text += u" ";
        text += prefix;
        text += f.name;
    }
    capsLine(u"\t%s:%s", field, supported);
    if (!unsupported.empty()) capsLine(u"\t%s %s", u"(unsupported)", unsupported);
}

const std::initializer_list<Flag> compareFlags = {{u"ALWAYS", 0x80}, {u"EQUAL", 0x4},    {u"GREATER", 0x10},
                                                  {u"GREATEREQUAL", 0x40}, {u"LESS", 0x2}, {u"LESSEQUAL", 0x8},
                                                  {u"NEVER", 0x1},  {u"NOTEQUAL", 0x20}};
const std::initializer_list<Flag> blendFlags = {
    {u"BOTHINVSRCALPHA", 0x1000}, {u"BOTHSRCALPHA", 0x800}, {u"DESTALPHA", 0x40}, {u"DESTCOLOR", 0x100},
    {u"INVDESTALPHA", 0x80},      {u"INVDESTCOLOR", 0x200}, {u"INVSRCALPHA", 0x20}, {u"INVSRCCOLOR", 0x8},
    {u"ONE", 0x2},                {u"SRCALPHA", 0x10},      {u"SRCALPHASAT", 0x400}, {u"SRCCOLOR", 0x4},
    {u"ZERO", 0x1}};
const std::initializer_list<Flag> filterFlags = {{u"MAGFANISOTROPIC", 0x4000000}, {u"MAGFLINEAR", 0x2000000},
                                                 {u"MAGFPOINT", 0x1000000},       {u"MINFANISOTROPIC", 0x400},
                                                 {u"MINFLINEAR", 0x200},          {u"MINFPOINT", 0x100},
                                                 {u"MIPFLINEAR", 0x20000},        {u"MIPFPOINT", 0x10000}};
const std::initializer_list<Flag> addressFlags = {{u"BORDER", 0x8}, {u"CLAMP", 0x4},       {u"INDEPENDENTUV", 0x10},
                                                  {u"MIRROR", 0x2}, {u"MIRRORONCE", 0x20}, {u"WRAP", 0x1}};

}  // namespace

void QelGraphics::dumpDeviceCaps() {
    const D3DCAPS9& c = caps;
    WString deviceType;
    // A device type other than these three logs an empty value.
    if (c.DeviceType == 1) deviceType = u" D3DDEVTYPE_HAL";
    if (c.DeviceType == 2) deviceType = u" D3DDEVTYPE_REF";
    if (c.DeviceType == 3) deviceType = u" D3DDEVTYPE_SW";
    capsLine(u"\t%s:%s", u"DeviceType", deviceType);
    capsLine(u"\t%s: %u", u"AdapterOrdinal", uint32_t(c.AdapterOrdinal));
    flagsLine(u"Caps", c.Caps, u"D3DCAPS_", {{u"READ_SCANLINE", 0x20000}});
    flagsLine(u"Caps2", c.Caps2, u"D3DCAPS2_", {{u"CANCALIBRATEGAMMA", 0x100000}, {u"FULLSCREENGAMMA", 0x20000}});
    flagsLine(u"PresentationIntervals", c.PresentationIntervals, u"D3DPRESENT_INTERVAL_",
              {{u"IMMEDIATE", 0x80000000u}, {u"ONE", 1}, {u"TWO", 2}, {u"THREE", 4}, {u"FOUR", 8}});
    flagsLine(u"CursorCaps", c.CursorCaps, u"D3DCURSORCAPS_", {{u"COLOR", 1}, {u"LOWRES", 2}});
    flagsLine(u"DevCaps", c.DevCaps, u"D3DDEVCAPS_",
              {{u"CANBLTSYSTONONLOCAL", 0x20000}, {u"CANRENDERAFTERFLIP", 0x800}, {u"DRAWPRIMTLVERTEX", 0x400},
               {u"EXECUTESYSTEMMEMORY", 0x10}, {u"EXECUTEVIDEOMEMORY", 0x20}, {u"HWRASTERIZATION", 0x80000},
               {u"HWTRANSFORMANDLIGHT", 0x10000}, {u"NPATCHES", 0x1000000}, {u"PUREDEVICE", 0x100000},
               {u"QUINTICRTPATCHES", 0x200000}, {u"RTPATCHES", 0x400000}, {u"RTPATCHHANDLEZERO", 0x800000},
               {u"SEPARATETEXTUREMEMORIES", 0x4000}, {u"TEXTURENONLOCALVIDMEM", 0x1000}, {u"TEXTURESYSTEMMEMORY", 0x100},
               {u"TEXTUREVIDEOMEMORY", 0x200}, {u"TLVERTEXSYSTEMMEMORY", 0x40}, {u"TLVERTEXVIDEOMEMORY", 0x80}});
    flagsLine(u"PrimitiveMiscCaps", c.PrimitiveMiscCaps, u"D3DPMISCCAPS_",
              {{u"BLENDOP", 0x800}, {u"CLIPPLANESCALEDPOINTS", 0x100}, {u"CLIPTLVERTS", 0x200}, {u"COLORWRITEENABLE", 0x80},
               {u"CULLCCW", 0x40}, {u"CULLCW", 0x20}, {u"CULLNONE", 0x10}, {u"MASKZ", 0x2}, {u"TSSARGTEMP", 0x400}});
    flagsLine(u"RasterCaps", c.RasterCaps, u"D3DPRASTERCAPS_",
              {{u"ANISOTROPY", 0x20000}, {u"COLORPERSPECTIVE", 0x400000}, {u"DITHER", 0x1}, {u"FOGRANGE", 0x10000},
               {u"FOGTABLE", 0x100}, {u"FOGVERTEX", 0x80}, {u"MIPMAPLODBIAS", 0x2000}, {u"WBUFFER", 0x40000},
               {u"WFOG", 0x100000}, {u"ZBUFFERLESSHSR", 0x8000}, {u"ZFOG", 0x200000}, {u"ZTEST", 0x10}});
    flagsLine(u"ZCmpCaps", c.ZCmpCaps, u"D3DPCMPCAPS_", compareFlags);
    flagsLine(u"SrcBlendCaps", c.SrcBlendCaps, u"D3DPBLENDCAPS_", blendFlags);
    flagsLine(u"DestBlendCaps", c.DestBlendCaps, u"D3DPBLENDCAPS_", blendFlags);
    flagsLine(u"AlphaCmpCaps", c.AlphaCmpCaps, u"D3DPCMPCAPS_", compareFlags);
    flagsLine(u"ShadeCaps", c.ShadeCaps, u"D3DPSHADECAPS_",
              {{u"ALPHAGOURAUDBLEND", 0x4000}, {u"COLORGOURAUDRGB", 0x8}, {u"FOGGOURAUD", 0x80000}, {u"SPECULARGOURAUDRGB", 0x200}});
    flagsLine(u"TextureCaps", c.TextureCaps, u"D3DPTEXTURECAPS_",
              {{u"ALPHA", 0x4}, {u"ALPHAPALETTE", 0x80}, {u"CUBEMAP", 0x800}, {u"CUBEMAP_POW2", 0x20000}, {u"MIPCUBEMAP", 0x10000},
               {u"MIPMAP", 0x4000}, {u"MIPVOLUMEMAP", 0x8000}, {u"NONPOW2CONDITIONAL", 0x100}, {u"PERSPECTIVE", 0x1},
               {u"POW2", 0x2}, {u"PROJECTED", 0x400}, {u"SQUAREONLY", 0x20}, {u"TEXREPEATNOTSCALEDBYSIZE", 0x40},
               {u"VOLUMEMAP", 0x2000}, {u"VOLUMEMAP_POW2", 0x40000}});
    flagsLine(u"TextureFilterCaps", c.TextureFilterCaps, u"D3DPTFILTERCAPS_", filterFlags);
    flagsLine(u"CubeTextureFilterCaps", c.CubeTextureFilterCaps, u"D3DPTFILTERCAPS_", filterFlags);
    flagsLine(u"VolumeTextureFilterCaps", c.VolumeTextureFilterCaps, u"D3DPTFILTERCAPS_", filterFlags);
    flagsLine(u"TextureAddressCaps", c.TextureAddressCaps, u"D3DPTADDRESSCAPS_", addressFlags);
    flagsLine(u"VolumeTextureAddressCaps", c.VolumeTextureAddressCaps, u"D3DPTADDRESSCAPS_", addressFlags);
    flagsLine(u"LineCaps", c.LineCaps, u"D3DLINECAPS_",
              {{u"ALPHACMP", 0x8}, {u"BLEND", 0x4}, {u"FOG", 0x10}, {u"TEXTURE", 0x1}, {u"ZTEST", 0x2}});
    capsLine(u"\t%s: %u", u"MaxTextureWidth", c.MaxTextureWidth);
    capsLine(u"\t%s: %u", u"MaxTextureHeight", c.MaxTextureHeight);
    capsLine(u"\t%s: %u", u"MaxVolumeExtent", c.MaxVolumeExtent);
    capsLine(u"\t%s: %u", u"MaxTextureRepeat", c.MaxTextureRepeat);
    capsLine(u"\t%s: %u", u"MaxTextureAspectRatio", c.MaxTextureAspectRatio);
    capsLine(u"\t%s: %u", u"MaxAnisotropy", c.MaxAnisotropy);
    capsLine(u"\t%s: %f", u"MaxVertexW", double(c.MaxVertexW));
    capsLine(u"\t%s: %f", u"GuardBandLeft", double(c.GuardBandLeft));
    capsLine(u"\t%s: %f", u"GuardBandTop", double(c.GuardBandTop));
    capsLine(u"\t%s: %f", u"GuardBandRight", double(c.GuardBandRight));
    capsLine(u"\t%s: %f", u"GuardBandBottom", double(c.GuardBandBottom));
    capsLine(u"\t%s: %f", u"ExtentsAdjust", double(c.ExtentsAdjust));
    flagsLine(u"StencilCaps", c.StencilCaps, u"D3DSTENCILCAPS_",
              {{u"DECR", 0x80}, {u"DECRSAT", 0x10}, {u"INCR", 0x40}, {u"INCRSAT", 0x8}, {u"INVERT", 0x20}, {u"KEEP", 0x1},
               {u"REPLACE", 0x4}, {u"ZERO", 0x2}});
    flagsLine(u"FVFCaps", c.FVFCaps, u"D3DFVFCAPS_", {{u"DONOTSTRIPELEMENTS", 0x80000}, {u"PSIZE", 0x100000}});
    // The low 16 bits of FVFCaps are a count, not flags, so they are logged as a number.
    capsLine(u"\t%s: %u", u"FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK", c.FVFCaps & 0xFFFF);
    flagsLine(u"TextureOpCaps", c.TextureOpCaps, u"D3DTEXOPCAPS_",
              {{u"ADD", 0x40}, {u"ADDSIGNED", 0x80}, {u"ADDSIGNED2X", 0x100}, {u"ADDSMOOTH", 0x400},
               {u"BLENDCURRENTALPHA", 0x8000}, {u"BLENDDIFFUSEALPHA", 0x800}, {u"BLENDFACTORALPHA", 0x2000},
               {u"BLENDTEXTUREALPHA", 0x1000}, {u"BLENDTEXTUREALPHAPM", 0x4000}, {u"BUMPENVMAP", 0x200000},
               {u"BUMPENVMAPLUMINANCE", 0x400000}, {u"DISABLE", 0x1}, {u"DOTPRODUCT3", 0x800000}, {u"LERP", 0x2000000},
               {u"MODULATE", 0x8}, {u"MODULATE2X", 0x10}, {u"MODULATE4X", 0x20}, {u"MODULATEALPHA_ADDCOLOR", 0x20000},
               {u"MODULATECOLOR_ADDALPHA", 0x40000}, {u"MODULATEINVALPHA_ADDCOLOR", 0x80000},
               {u"MODULATEINVCOLOR_ADDALPHA", 0x100000}, {u"MULTIPLYADD", 0x1000000}, {u"PREMODULATE", 0x10000},
               {u"SELECTARG1", 0x2}, {u"SELECTARG2", 0x4}, {u"SUBTRACT", 0x200}});
    capsLine(u"\t%s: %u", u"MaxTextureBlendStages", c.MaxTextureBlendStages);
    capsLine(u"\t%s: %u", u"MaxSimultaneousTextures", c.MaxSimultaneousTextures);
    flagsLine(u"VertexProcessingCaps", c.VertexProcessingCaps, u"D3DVTXPCAPS_",
              {{u"DIRECTIONALLIGHTS", 0x8}, {u"LOCALVIEWER", 0x20}, {u"MATERIALSOURCE7", 0x2}, {u"POSITIONALLIGHTS", 0x10},
               {u"TEXGEN", 0x1}, {u"TWEENING", 0x40}});
    capsLine(u"\t%s: %u", u"MaxActiveLights", c.MaxActiveLights);
    capsLine(u"\t%s: %u", u"MaxUserClipPlanes", c.MaxUserClipPlanes);
    capsLine(u"\t%s: %u", u"MaxVertexBlendMatrices", c.MaxVertexBlendMatrices);
    capsLine(u"\t%s: %u", u"MaxVertexBlendMatrixIndex", c.MaxVertexBlendMatrixIndex);
    capsLine(u"\t%s: %f", u"MaxPointSize", double(c.MaxPointSize));
    capsLine(u"\t%s: %u", u"MaxPrimitiveCount", c.MaxPrimitiveCount);
    capsLine(u"\t%s: %u", u"MaxVertexIndex", c.MaxVertexIndex);
    capsLine(u"\t%s: %u", u"MaxStreams", c.MaxStreams);
    capsLine(u"\t%s: %u", u"MaxStreamStride", c.MaxStreamStride);
    capsLine(u"\t%s: 0x%x", u"VertexShaderVersion", c.VertexShaderVersion);
    capsLine(u"\t%s: %u", u"MaxVertexShaderConst", c.MaxVertexShaderConst);
    capsLine(u"\t%s: 0x%x", u"PixelShaderVersion", c.PixelShaderVersion);
    capsLine(u"\t%s: %f", u"PixelShader1xMaxValue", double(c.PixelShader1xMaxValue));
}

WString QelGraphics::D3DFORMAT2string(D3DFORMAT format) {
    struct Name {
        D3DFORMAT format;
        const char16_t* name;
    };
    static const Name names[] = {
        {D3DFMT_UNKNOWN, u"D3DFMT_UNKNOWN"},       {D3DFMT_R8G8B8, u"D3DFMT_R8G8B8"},
        {D3DFMT_A8R8G8B8, u"D3DFMT_A8R8G8B8"},     {D3DFMT_X8R8G8B8, u"D3DFMT_X8R8G8B8"},
        {D3DFMT_R5G6B5, u"D3DFMT_R5G6B5"},         {D3DFMT_X1R5G5B5, u"D3DFMT_X1R5G5B5"},
        {D3DFMT_A1R5G5B5, u"D3DFMT_A1R5G5B5"},     {D3DFMT_A4R4G4B4, u"D3DFMT_A4R4G4B4"},
        {D3DFMT_R3G3B2, u"D3DFMT_R3G3B2"},         {D3DFMT_A8, u"D3DFMT_A8"},
        {D3DFMT_A8R3G3B2, u"D3DFMT_A8R3G3B2"},     {D3DFMT_X4R4G4B4, u"D3DFMT_X4R4G4B4"},
        {D3DFMT_A2B10G10R10, u"D3DFMT_A2B10G10R10"}, {D3DFMT_G16R16, u"D3DFMT_G16R16"},
        {D3DFMT_A8P8, u"D3DFMT_A8P8"},             {D3DFMT_P8, u"D3DFMT_P8"},
        {D3DFMT_L8, u"D3DFMT_L8"},                 {D3DFMT_A8L8, u"D3DFMT_A8L8"},
        {D3DFMT_A4L4, u"D3DFMT_A4L4"},             {D3DFMT_V8U8, u"D3DFMT_V8U8"},
        {D3DFMT_L6V5U5, u"D3DFMT_L6V5U5"},         {D3DFMT_X8L8V8U8, u"D3DFMT_X8L8V8U8"},
        {D3DFMT_Q8W8V8U8, u"D3DFMT_Q8W8V8U8"},     {D3DFMT_V16U16, u"D3DFMT_V16U16"},
        {D3DFMT_A2W10V10U10, u"D3DFMT_A2W10V10U10"}, {D3DFMT_UYVY, u"D3DFMT_UYVY"},
        {D3DFMT_YUY2, u"D3DFMT_YUY2"},             {D3DFMT_DXT1, u"D3DFMT_DXT1"},
        {D3DFMT_DXT2, u"D3DFMT_DXT2"},             {D3DFMT_DXT3, u"D3DFMT_DXT3"},
        {D3DFMT_DXT4, u"D3DFMT_DXT4"},             {D3DFMT_DXT5, u"D3DFMT_DXT5"},
        {D3DFMT_D16_LOCKABLE, u"D3DFMT_D16_LOCKABLE"}, {D3DFMT_D32, u"D3DFMT_D32"},
        {D3DFMT_D15S1, u"D3DFMT_D15S1"},           {D3DFMT_D24S8, u"D3DFMT_D24S8"},
        {D3DFMT_D16, u"D3DFMT_D16"},               {D3DFMT_D24X8, u"D3DFMT_D24X8"},
        {D3DFMT_D24X4S4, u"D3DFMT_D24X4S4"},       {D3DFMT_VERTEXDATA, u"D3DFMT_VERTEXDATA"},
        {D3DFMT_INDEX16, u"D3DFMT_INDEX16"},       {D3DFMT_INDEX32, u"D3DFMT_INDEX32"},
    };
    // A linear search. A format not in the table is logged by its number.
    for (const Name& n : names)
        if (n.format == format) return n.name;
    return ::format(u"unknown(%d)", int(format));
}

int QelGraphics::D3DFORMAT2bits(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2B10G10R10:
            return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_X4R4G4B4:
            return 16;
        // Unlisted formats give 0 bits after logging the format.
        default:
            qelLog(u"QelGraphics::D3DFORMAT2bits", u"Unhandled pixel format: %s", D3DFORMAT2string(format));
            return 0;
    }
}

// Screenshots: the back buffer copied into an image and written as TGA (with the mask pass for
// its alpha), BMP or JPG.

MemoryImageFile* QelGraphics::captureBackBuffer() {
    // The image is at least 1x1 and starts zeroed. Whenever the back buffer cannot be read, the
    // caller gets this blank image. The caller owns the result and must delete it.
    auto* image = new MemoryImageFile(std::max(1, backBufferWidth), std::max(1, backBufferHeight));
    image->bHasAlpha = true;
    std::memset(image->pImageData, 0, size_t(image->width) * size_t(image->height) * sizeof(UColor));
    if (!dxDevice) return image;
    UINT w = 0, h = 0;
    std::vector<D3DCOLOR> pixels;
    if (dxFailed(dxDevice->GetBackBufferPixels(&w, &h, &pixels))) return image;
    // Copies only the overlap of the two sizes, so a back buffer larger than the image is cropped.
    const size_t rows = std::min<size_t>(h, size_t(image->height));
    const size_t columns = std::min<size_t>(w, size_t(image->width));
    // If fewer pixels come back than the reported size needs, the image is left blank.
    if (pixels.size() < size_t(w) * size_t(h)) return image;
    for (size_t y = 0; y < rows; ++y)
        std::memcpy(image->pImageData + y * size_t(image->width), pixels.data() + y * size_t(w), columns * sizeof(UColor));
    return image;
}

void QelGraphics::saveScreenshot(Context* drawRoot, WStringView fileName) {
    if (!dxD3D || !dxDevice) return;
    MemoryImageFile* picture = captureBackBuffer();
    // The extension is found by a substring search, so ".tga" anywhere in the name selects TGA.
    if (fileName.find(u".tga") != WStringView::npos) {
        // The mask: the scene again in white on black. Inside the frame's own scene a second
        // BeginScene is refused; the draw then joins that scene, which is not closed here.
        bScreenshotPass = true;
        setGlobalRenderState();
        // The mask draws on black, so every pixel the scene does not cover gets alpha 0.
        dxDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        const bool bOwnScene = dxSucceeded(dxDevice->BeginScene());
        if (drawRoot) drawRoot->draw();
        // Normal drawing resumes before the mask is captured, so the next draw uses the normal
        // state.
        bScreenshotPass = false;
        setGlobalRenderState();
        MemoryImageFile* mask = captureBackBuffer();
        // The frame goes on to be shown: draw the scene back over the mask.
        if (drawRoot) {
            resetViewport();
            drawRoot->draw();
        }
        if (bOwnScene) dxDevice->EndScene();

        const size_t count = size_t(mask->width) * size_t(mask->height);
        for (size_t i = 0; i < count && i < size_t(picture->width) * size_t(picture->height); ++i) {
            // The mask's red channel becomes the picture's alpha.
            const uint32_t a = (mask->pImageData[i] >> 16) & 0xFF;
            UColor& p = picture->pImageData[i];
            p = (p & 0x00FFFFFFu) | a << 24;
            // Partly covered pixels are divided by their coverage. For a = 128, a colour of 64
            // becomes int(64 * 255 / 128) = 127, and results are capped at 255. Alpha 0 and 255
            // keep their colour.
            if (a >= 1 && a <= 254) {
                const float f = 1.0f / (float(a) / 255.0f);
                uint32_t out = a << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    const float c = f * float((p >> shift) & 0xFF);
                    out |= uint32_t(std::min(255.0f, float(int(c)))) << shift;
                }
                p = out;
            }
        }
        delete mask;
    }
    WString reason = u"not a picture name";
    bool saved = false;
    // Saves by extension. An unknown one is reported with the reason "not a picture name".
    if (fileName.find(u".tga") != WStringView::npos) saved = picture->saveTGA(fileName, &reason);
    else if (fileName.find(u".bmp") != WStringView::npos) saved = picture->saveBMP(fileName, &reason);
    else if (fileName.find(u".jpg") != WStringView::npos) saved = picture->saveJPG(60, fileName, &reason);
    delete picture;
    if (saved) qelLog(u"QelGraphics::saveScreenshot", u"Saved '%s'.", fileName);
    else FileManager::reportFileProblem(u"QelGraphics::saveScreenshot", fileName, format(u"Could not save the screenshot '%s' (%s).", fileName, reason));
}
