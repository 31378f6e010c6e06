#pragma once
// The Direct3D 9 device on OpenGL 3.3 core: the front that keeps Direct3D's states as the engine
// sets them, records each draw and clear with them, and presents frames. A textured quad is cut to
// its texels that can show as it is recorded (GlQuadTrimmer). Drawing is deferred: a recorded draw
// waits in a queue (GlDrawQueue) until the frame is shown or read, or a texture is written; then
// the queue is planned (draws hidden behind later ones left out, GlHiddenDraws; a frame drawn only
// where it changed, GlChangedAreas and GlAreaClipper) and drawn with the states each draw was
// recorded with (GlReplay, through fragment programs specialised for texture stage 0 and the
// alpha test, GlPrograms). The frame goes to the window's back buffer, or to a framebuffer object
// scaled into the window (GlTarget). The scissor follows the viewport; Direct3D's pixel centres
// and clip depth are kept.
//
// Device loss never comes from OpenGL itself: the device reports it while its full-screen window
// is minimised, and tests can force a loss or make resets fail.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/D3D9.h"
#include "platform/GlAreaClipper.h"
#include "platform/GlChangedAreas.h"
#include "platform/GlDrawQueue.h"
#include "platform/GlFrameStatistics.h"
#include "platform/GlHiddenDraws.h"
#include "platform/GlPrograms.h"
#include "platform/GlReplay.h"
#include "platform/GlTarget.h"

class GlTexture;
class GlVertexBuffer;

class GlDevice : public IDirect3DDevice9 {
public:
    // 'context': one made on the window already (to read the driver's name), which the device
    // takes over; otherwise the device makes its own.
    explicit GlDevice(SDL_Window* window, void* context = nullptr);
    ~GlDevice() override;
    // Creates the context (unless given), shaders and back buffer; D3DERR_NOTAVAILABLE when
    // OpenGL 3.3 is missing.
    HRESULT init(const D3DPRESENT_PARAMETERS& params);
    void* glContext() const { return context; }
    // Asks SDL for an OpenGL 3.3 core context (before a window or context is created).
    static void setContextAttributes();
    void makeCurrent();
    void forgetVertexBuffer(GlVertexBuffer* buffer);
    void forgetTexture(GlTexture* texture);
    // A texture is about to be written: the draws waiting in the queue are drawn with it as it
    // is, and a read between frames still gives the frame last shown as it was shown.
    void textureWriting(const GlTexture* texture);

    ULONG AddRef() override { return ++refCount; }
    ULONG Release() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    UINT GetAvailableTextureMem() override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND overrideWindow, const void* dirtyRegion) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void* sharedHandle) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT ValidateDevice(DWORD* numPasses) override;
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
    HRESULT GetBackBufferPixels(UINT* width, UINT* height, std::vector<D3DCOLOR>* pixels) override;

    // Test hooks: a forced loss lasts until endForcedLoss, then the device waits for a reset;
    // the next n resets fail with D3DERR_INVALIDCALL.
    void forceLoss();
    void endForcedLoss();
    void failNextResets(int n) { failingResets = n; }
    int resetCount = 0;
    // Frames copied from the framebuffer object into the window.
    int presentCopies = 0;
    // Texel trimming (GlQuadTrimmer): textured quads cut to the texels that can show, left out
    // because none can, and drawn without blending because all they show is opaque. bCutQuads off
    // draws every quad as given.
    bool bCutQuads = true;
    int quadsCut = 0, quadsLeftOut = 0, quadsOpaque = 0;
    // The hidden-draw planner (GlHiddenDraws): queued draws wholly hidden behind later opaque
    // ones left out, quads cut to their screen tiles that show, and a blended draw's tiles that
    // show only opaque texels drawn apart without blending. bSkipHidden off draws every queued draw
    // as it came; bDrawOpaquePartsApart off keeps the opaque tiles in the blended draw.
    bool bSkipHidden = true;
    bool bDrawOpaquePartsApart = true;
    int drawsHidden = 0, quadsCutHidden = 0, drawsPartedOpaque = 0;
    // Draws the queued draws now (atPresent: they end the frame about to be shown).
    void flushDraws(bool atPresent = false);
    // Drawing in part (GlChangedAreas): a frame drawn at once as it is shown, into a target that
    // still holds the frame before it (the window's back buffer when it was copied into the window
    // rather than swapped or when the driver says it holds that frame, or the framebuffer object),
    // is drawn only where the two frames' draws differ; the rest of the target is kept as it is.
    // bRedrawChangesOnly off draws every frame whole; the device starts with it off when the
    // environment sets VESK_DRAW_WHOLE (the benchmarks compare the two ways).
    bool bRedrawChangesOnly = true;
    int framesDrawnInPart = 0;
    // The frame in the drawing target as it stands, top row first as GetBackBufferPixels gives
    // it, without drawing it again (a test hook: after Present, what the target kept of the frame
    // shown).
    std::vector<D3DCOLOR> readTargetPixels();
    // The frame's draws so far that were drawn (clears aside), as they were planned: each one's
    // mode, vertex count and stride, then its vertices' bytes.
    std::vector<uint8_t> frameDrawnVertices() const { return draws.frameDrawnVertices(); }

    // Number of vertices a draw of 'count' primitives of a type reads (0 for an unknown type).
    static UINT verticesForPrimitives(D3DPRIMITIVETYPE type, UINT count);

    // Number of fragment programs built so far.
    size_t fragmentProgramCount() const { return programs.count(); }

private:
    HRESULT applyPresentation(const D3DPRESENT_PARAMETERS& params);
    void setDefaultStates();
    void setIdentityTransforms();
    bool isLostNow();
    // Binds the frame's drawing target, choosing it at the first use after a Present.
    void bindTarget();
    // A draw as asked for, with the states it is to be drawn with ('source': its vertices).
    GlDraw recordedDraw(D3DPRIMITIVETYPE type, UINT vertexCount, IDirect3DBaseTexture9* drawnTexture, GlTexture* glTexture,
                        const uint8_t* source, bool opaque) const;
    void addPlanCounts(const GlHiddenDraws::Counts& counts);
    void dropFrames();
    // Where the frame last shown can still be read until the next frame draws.
    enum class Shown { NOTHING, IN_WINDOW, IN_FRAMEBUFFER };
    // The frame drawn so far becomes the frame last shown; 'kept' when the target still holds it.
    void frameShown(Shown where, bool kept);
    void setShown(Shown where);
    // The frame last shown, as it was shown: as kept, or as the target holds it, or drawn again.
    void shownFramePixels(std::vector<D3DCOLOR>& into);

    SDL_Window* window;
    void* context = nullptr;
    ULONG refCount = 1;
    D3DPRESENT_PARAMETERS present;
    Shown shown = Shown::NOTHING;
    // The pixels of the frame last shown, kept only when a texture it drew from is written while
    // the target does not hold the frame (a read between frames would draw it with the new
    // texels); empty otherwise.
    std::vector<D3DCOLOR> shownPixels;

    GlPrograms programs;
    GlReplay replay{programs};
    GlTarget target{window};
    GlDrawQueue draws;
    GlHiddenDraws hiddenDraws;
    GlChangedAreas changes;
    GlAreaClipper clipper;
    std::vector<GlRect> changedAreas;  // where the frame being drawn in part is drawn
    GlFrameStatistics statistics;

    // Direct3D's states as set.
    D3DVIEWPORT9 viewport;
    D3DMATRIX world, view, projection;
    DWORD renderStates[D3DRS_COUNT] = {};
    DWORD stageStates[8][D3DTSS_COUNT] = {};
    DWORD samplerStates[D3DSAMP_COUNT] = {};
    DWORD fvf = 0;
    IDirect3DBaseTexture9* texture = nullptr;
    GlVertexBuffer* streamBuffer = nullptr;
    UINT streamOffset = 0, streamStride = 0;
    D3DGAMMARAMP gammaRamp;
    bool bInScene = false;     // between BeginScene and EndScene
    bool bLossForced = false;  // forceLoss: lost until endForcedLoss
    // Lost: clears and draws are dropped and Present fails until a reset succeeds.
    bool bNeedsReset = false;
    int failingResets = 0;  // failNextResets: resets still to fail
    std::unordered_set<GlVertexBuffer*> vertexBuffers;
    std::vector<GlTexture*> textures;
};
