/*
 * Acts as the Direct3D 9 factory object on SDL and OpenGL. Direct3DCreate9 builds it and starts
 * SDL's video subsystem. It reports the default adapter's identity, the modes of display 0 matched
 * to Direct3D formats, and a fixed capability set, and it creates the GlDevice. Only the default
 * adapter and the HAL device type are accepted. A spare context made on the main window to read
 * the renderer strings is handed to the device later created on that window; otherwise this object
 * deletes it when destroyed.
 */
#include "platform/GlDirect3D.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/GlDevice.h"
#include "platform/Window.h"

// Gives null when SDL's video subsystem cannot start or there is no display, after releasing the
// half-made object.
IDirect3D9* Direct3DCreate9(UINT) {
    auto* d3d = new GlDirect3D();
    if (!d3d->init()) {
        d3d->Release();
        return nullptr;
    }
    return d3d;
}

GlDirect3D::GlDirect3D() = default;

// The spare context is unbound first when it is current, then deleted. The video subsystem is quit
// only when init started it, which balances SDL's count of subsystem starts.
GlDirect3D::~GlDirect3D() {
    if (spareContext) {
        if (SDL_GL_GetCurrentContext() == spareContext) SDL_GL_MakeCurrent(spareWindow, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(spareContext));
    }
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlDirect3D::init() {
    videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return videoStarted && SDL_GetNumVideoDisplays() > 0;
}

ULONG GlDirect3D::Release() {
    ULONG left = --refCount;
    if (left == 0) delete this;
    return left;
}

// The identifier is zeroed first, so Description and DriverVersion stay empty when no context can
// be had. Driver then reads just "OpenGL".
HRESULT GlDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
    if (!identifier || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER9();
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    std::snprintf(identifier->DeviceName, sizeof(identifier->DeviceName), "%s", videoDriver ? videoDriver : "");

    // The renderer strings need a context: a device's, or one made on the program's window for
    // the device to come (the program asks before it makes its device).
    if (!SDL_GL_GetCurrentContext() && !spareContext) {
        SDL_Window* window = platform::getMainWindow();
        if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
            GlDevice::setContextAttributes();
            // The context is kept in spareContext so that CreateDevice can pass it to the device
            // made on this window.
            spareContext = SDL_GL_CreateContext(window);
            if (spareContext) spareWindow = window;
        }
    }
    std::snprintf(identifier->Driver, sizeof(identifier->Driver), "OpenGL");
    if (!SDL_GL_GetCurrentContext()) return D3D_OK;  // no window to ask yet
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? reinterpret_cast<const char*>(s) : "";
    };
    std::snprintf(identifier->Driver, sizeof(identifier->Driver), "OpenGL %s", text(GL_VERSION));
    std::snprintf(identifier->Description, sizeof(identifier->Description), "%s (%s)", text(GL_RENDERER), text(GL_VENDOR));
    int major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // The major version goes in the top 16 bits and the minor in the next 16; for example, 3.3
    // gives 0x0003000300000000.
    identifier->DriverVersion = (int64_t(major) << 48) | (int64_t(minor) << 32);
    return D3D_OK;
}

// Mapping an unlisted format that has at least 24 bits per pixel to X8R8G8B8 lets such desktop
// modes still count as 32-bit modes. Narrower unlisted formats give D3DFMT_UNKNOWN.
D3DFORMAT GlDirect3D::formatFromSdl(uint32_t sdlFormat) {
    switch (sdlFormat) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_RGB24:
            return D3DFMT_X8R8G8B8;
        case SDL_PIXELFORMAT_ARGB8888:
            return D3DFMT_A8R8G8B8;
        case SDL_PIXELFORMAT_RGB565:
            return D3DFMT_R5G6B5;
        case SDL_PIXELFORMAT_RGB555:
            return D3DFMT_X1R5G5B5;
        default:
            return SDL_BITSPERPIXEL(sdlFormat) >= 24 ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN;
    }
}

// Counts the modes of display 0 whose format maps to the one asked for. EnumAdapterModes walks the
// same list with the same filter, so indices 0 to count-1 there pick these modes in order.
UINT GlDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    if (adapter != D3DADAPTER_DEFAULT) return 0;
    int n = SDL_GetNumDisplayModes(0);
    UINT count = 0;
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && formatFromSdl(mode.format) == format) ++count;
    }
    return count;
}

HRESULT GlDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT modeIndex, D3DDISPLAYMODE* displayMode) {
    if (adapter != D3DADAPTER_DEFAULT || !displayMode) return D3DERR_INVALIDCALL;
    int n = SDL_GetNumDisplayModes(0);
    UINT count = 0;
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || formatFromSdl(mode.format) != format) continue;
        // The post-increment compares before counting, so modeIndex 0 picks the first matching
        // mode, 1 the second, and so on.
        if (count++ == modeIndex) {
            displayMode->Width = UINT(mode.w);
            displayMode->Height = UINT(mode.h);
            displayMode->RefreshRate = UINT(mode.refresh_rate);
            displayMode->Format = format;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT GlDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
    if (adapter != D3DADAPTER_DEFAULT || !displayMode) return D3DERR_INVALIDCALL;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return D3DERR_NOTAVAILABLE;
    displayMode->Width = UINT(mode.w);
    displayMode->Height = UINT(mode.h);
    displayMode->RefreshRate = UINT(mode.refresh_rate);
    D3DFORMAT format = formatFromSdl(mode.format);
    // A desktop format that cannot be mapped is reported as X8R8G8B8 rather than unknown.
    displayMode->Format = format == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : format;
    return D3D_OK;
}

// The caps are the same whatever the driver is: one texture stage and one texture, one stream with
// a stride of up to 255 bytes, no stencil, and 8192-texel textures.
D3DCAPS9 GlDirect3D::makeCaps() {
    D3DCAPS9 c;
    c.DeviceType = D3DDEVTYPE_HAL;
    c.Caps2 = 0x00020000;  // FULLSCREENGAMMA
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c.DevCaps = 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x2000 | 0x8000 | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                0x80000;
    c.PrimitiveMiscCaps = 0x2 | 0x10 | 0x20 | 0x40 | 0x80 | 0x800;
    c.RasterCaps = 0x1 | 0x10 | 0x2000 | 0x8000 | 0x20000;
    c.ZCmpCaps = c.AlphaCmpCaps = 0xFF;
    c.SrcBlendCaps = c.DestBlendCaps = 0x7FF;
    c.ShadeCaps = 0x8 | 0x200 | 0x4000;
    c.TextureCaps = 0x1 | 0x4 | 0x800 | 0x4000 | 0x10000;
    c.TextureFilterCaps = c.CubeTextureFilterCaps = 0x100 | 0x200 | 0x10000 | 0x20000 | 0x1000000 | 0x2000000;
    c.TextureAddressCaps = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
    c.LineCaps = 0x1 | 0x4 | 0x8;
    c.MaxTextureWidth = c.MaxTextureHeight = 8192;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 8192;
    c.MaxAnisotropy = 1;
    c.MaxVertexW = 1e10f;
    c.GuardBandLeft = c.GuardBandTop = -32768.0f;
    c.GuardBandRight = c.GuardBandBottom = 32768.0f;
    c.StencilCaps = 0;
    c.FVFCaps = 1;
    c.TextureOpCaps = 0x1 | 0x2 | 0x4 | 0x8;
    c.MaxTextureBlendStages = 1;
    c.MaxSimultaneousTextures = 1;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 255;
    c.MaxPointSize = 1.0f;
    c.VertexShaderVersion = 0xFFFE0300;
    c.PixelShaderVersion = 0xFFFF0300;
    return c;
}

HRESULT GlDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    // Any other adapter or device type, or a null caps pointer, is reported as not available
    // rather than as an invalid call.
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || !caps) return D3DERR_NOTAVAILABLE;
    *caps = makeCaps();
    return D3D_OK;
}

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD, D3DPRESENT_PARAMETERS* params,
                                 IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || !params) return D3DERR_INVALIDCALL;
    // The device draws into hDeviceWindow when it is given, and into the focus window otherwise.
    HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    if (!window) return D3DERR_INVALIDCALL;
    void* context = nullptr;
    // The swap moves the spare context into the device and leaves spareContext null, so the
    // destructor no longer deletes it. A spare context made on another window stays with this
    // object.
    if (spareContext && spareWindow == window) std::swap(context, spareContext);
    auto* created = new GlDevice(window, context);
    HRESULT hr = created->init(*params);
    // When init fails, the new device is released and *device stays null.
    if (dxFailed(hr)) {
        created->Release();
        return hr;
    }
    *device = created;
    return D3D_OK;
}
