#pragma once
// The Direct3D object on SDL video and OpenGL 3.3: the default adapter is display 0, its modes
// are SDL's display modes, and its devices are GlDevice objects rendering into an SDL window
// created with SDL_WINDOW_OPENGL. The adapter's driver and renderer are read from an OpenGL
// context: the current one (a device's), or else one made on the program's window, which the
// device made on that window then takes over (no second context, no window of its own).

#include "platform/D3D9.h"

class GlDirect3D : public IDirect3D9 {
public:
    GlDirect3D();
    ~GlDirect3D() override;
    // False when SDL video could not be started.
    bool init();

    ULONG AddRef() override { return ++refCount; }
    ULONG Release() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

    // The capabilities reported for the OpenGL device.
    static D3DCAPS9 makeCaps();
    // The Direct3D format of an SDL pixel format (D3DFMT_UNKNOWN when none fits).
    static D3DFORMAT formatFromSdl(uint32_t sdlFormat);

private:
    // A context made on the program's window for the adapter's strings, until a device takes it.
    void* spareContext = nullptr;
    SDL_Window* spareWindow = nullptr;
    bool videoStarted = false;
    ULONG refCount = 1;
};
