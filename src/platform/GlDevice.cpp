/*
 * Provides a Direct3D 9 device over an OpenGL 3.3 core context made with SDL. Setters only store
 * state. Clear and DrawPrimitive each record a GlDraw, holding the states it needs and a copy of
 * its vertices or rectangles, in the draw queue. flushDraws plays the queue into the current
 * target through replay. Before that it marks the draws for change tracking, may plan out hidden
 * draws, and, when the frame can be drawn in part, clips draws to the changed areas. Present
 * flushes, shows the target and passes the frame's marks to changes; Reset and the loss checks
 * emulate device loss. Pixel reads flush first, and may replay the frame last shown where the
 * target no longer holds it.
 */
#include "platform/GlDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/D3DX9.h"
#include "platform/GlQuadTrimmer.h"
#include "platform/GlTexture.h"
#include "platform/GlVertexBuffer.h"
#include "platform/GlxBackBuffer.h"
#include "platform/LeakCheckLibraries.h"

// Each changed-area tile must cover whole hidden-draw tiles, so the two tile grids line up.
static_assert(GlChangedAreas::TILE % GlHiddenDraws::TILE == 0, "changed areas are made of whole hidden-draw tiles");

namespace {

// The unsigned cast makes negative values out of range too.
bool isValidRenderState(D3DRENDERSTATETYPE state) { return uint32_t(state) < uint32_t(D3DRS_COUNT); }

}  // namespace

// These attributes act only on contexts created after this call, so init calls it before
// SDL_GL_CreateContext.
void GlDevice::setContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The device never tests depth or stencil: the window's framebuffer has neither buffer, which
    // saves their memory (a depth buffer the size of the window); Mesa's software rasteriser also
    // keeps its fast paths for framebuffers without depth open.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// Creation, destruction and the objects the device owns.

GlDevice::GlDevice(SDL_Window* window, void* context) : window(window), context(context) {
    // Any non-empty value of the variable turns off drawing in part; unset or empty leaves it on.
    const char* whole = std::getenv("VESK_DRAW_WHOLE");
    bRedrawChangesOnly = !(whole && *whole);
    setIdentityTransforms();
    // An identity ramp: i*257 maps 0-255 onto 0-65535 (255*257 = 65535).
    for (int i = 0; i < 256; ++i) gammaRamp.red[i] = gammaRamp.green[i] = gammaRamp.blue[i] = WORD(i * 257);
}

GlDevice::~GlDevice() {
    // The queued and shown draws are dropped before the texture reference and the GL objects go.
    dropFrames();
    if (texture) texture->Release();
    texture = nullptr;
    for (GlVertexBuffer* buffer : vertexBuffers) buffer->detach();
    for (GlTexture* t : textures) t->detach();
    // The GL objects are freed while the device's context is current; the context itself is
    // deleted last, after it is unbound.
    if (context) {
        makeCurrent();
        target.release();
        programs.release();
        replay.release();
        statistics.release();
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    }
}

ULONG GlDevice::Release() {
    ULONG left = --refCount;
    // The device deletes itself when the last reference goes; the caller must not use it after
    // that.
    if (left == 0) delete this;
    return left;
}

void GlDevice::makeCurrent() {
    // Skips the SDL call when the context is already current.
    if (context && SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

void GlDevice::forgetVertexBuffer(GlVertexBuffer* buffer) {
    vertexBuffers.erase(buffer);
    // Unbinds the buffer from the stream too, so DrawPrimitive then returns D3DERR_INVALIDCALL
    // instead of reading a buffer that is gone.
    if (streamBuffer == buffer) streamBuffer = nullptr;
    makeCurrent();
}

void GlDevice::forgetTexture(GlTexture* t) {
    // Erase-remove drops every entry for the texture.
    textures.erase(std::remove(textures.begin(), textures.end(), t), textures.end());
    makeCurrent();
}

HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD, D3DFORMAT format, D3DPOOL,
                                IDirect3DTexture9** created, void*) {
    if (!created) return D3DERR_INVALIDCALL;
    *created = nullptr;
    GLint maxSize = 0;
    makeCurrent();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Only single-level textures are made, with each side between 1 and GL_MAX_TEXTURE_SIZE.
    if (width == 0 || height == 0 || GLint(width) > maxSize || GLint(height) > maxSize || levels > 1) return D3DERR_INVALIDCALL;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    auto* t = new GlTexture(this, width, height, format);
    textures.push_back(t);
    *created = t;
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** buffer, void*) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0) return D3DERR_INVALIDCALL;
    makeCurrent();
    auto* created = new GlVertexBuffer(this, length);
    vertexBuffers.insert(created);
    *buffer = created;
    return D3D_OK;
}

HRESULT GlDevice::init(const D3DPRESENT_PARAMETERS& params) {
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return D3DERR_INVALIDCALL;
    // A context handed to the constructor is used as it is; otherwise one is made with the
    // attributes above.
    if (!context) {
        setContextAttributes();
        context = SDL_GL_CreateContext(window);
    }
    if (!context) return D3DERR_NOTAVAILABLE;
    // The GL driver is loaded by now: kept for the leak check's sake, where there is one.
    platform::keepLibrariesLoadedForTheLeakCheck();
    makeCurrent();
    // epoxy reports the version as major times 10 plus minor, so 33 means 3.3.
    if (epoxy_gl_version() < 33) return D3DERR_NOTAVAILABLE;
    if (!programs.init()) return D3DERR_NOTAVAILABLE;
    replay.init();
    target.init();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    statistics.init();
    // A pack alignment of 1 keeps the rows of read-back pixels tightly packed.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return applyPresentation(params);
}

// Presentation parameters, loss and reset.

HRESULT GlDevice::applyPresentation(const D3DPRESENT_PARAMETERS& params) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0 || GLint(params.BackBufferWidth) > maxSize ||
        GLint(params.BackBufferHeight) > maxSize)
        return D3DERR_INVALIDCALL;
    present = params;

    // The window's full-screen state is left to its placement (platform::placeWindow), which the
    // caller does once the device is made or reset: setting it here as well would switch it twice.
    bool vsync = params.PresentationInterval == D3DPRESENT_INTERVAL_ONE || params.PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT;
    // DEFAULT and ONE both wait for vertical sync; every other interval swaps at once.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);

    // Render, stage and sampler states return to their defaults at every reset; the transforms are
    // reset by Reset itself.
    setDefaultStates();
    viewport = D3DVIEWPORT9{0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};
    // The next frame chooses its target afresh and starts from a black window.
    target.reset(params.BackBufferWidth, params.BackBufferHeight);
    bNeedsReset = false;
    // The target's storage is new, so the first frame after this is drawn whole.
    changes.forget();
    return D3D_OK;
}

// The defaults: no blending or alpha test, counter-clockwise culling, lighting on, a white texture
// factor and all four channels written. Stage 0 modulates the texture colour and takes the
// texture's alpha; every other stage is disabled. Addressing wraps and filtering is point
// sampling.
void GlDevice::setDefaultStates() {
    std::fill(std::begin(renderStates), std::end(renderStates), 0u);
    renderStates[D3DRS_ZENABLE] = 0;
    renderStates[D3DRS_ALPHABLENDENABLE] = 0;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_ALPHATESTENABLE] = 0;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_LIGHTING] = 1;
    renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    renderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    for (auto& stage : stageStates) {
        std::fill(std::begin(stage), std::end(stage), 0u);
        stage[D3DTSS_COLOROP] = D3DTOP_DISABLE;
        stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stage[D3DTSS_ALPHAOP] = D3DTOP_DISABLE;
        stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    }
    stageStates[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stageStates[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    std::fill(std::begin(samplerStates), std::end(samplerStates), 0u);
    samplerStates[D3DSAMP_ADDRESSU] = samplerStates[D3DSAMP_ADDRESSV] = samplerStates[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    samplerStates[D3DSAMP_MAGFILTER] = samplerStates[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    samplerStates[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
}

void GlDevice::setIdentityTransforms() {
    D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&world));
    D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&view));
    D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&projection));
}

bool GlDevice::isLostNow() {
    Uint32 flags = SDL_GetWindowFlags(window);
    // Only a full-screen window that is minimised counts as lost; a minimised windowed one does
    // not.
    bool minimisedFullScreen = !present.Windowed && (flags & SDL_WINDOW_MINIMIZED);
    // Sets bNeedsReset, so that once the loss ends TestCooperativeLevel reports
    // D3DERR_DEVICENOTRESET until a Reset succeeds.
    if (bLossForced || minimisedFullScreen) bNeedsReset = true;
    return bLossForced || minimisedFullScreen;
}

void GlDevice::forceLoss() {
    bLossForced = true;
    bNeedsReset = true;
}

// Leaves bNeedsReset set: a Reset is still needed after a forced loss.
void GlDevice::endForcedLoss() { bLossForced = false; }

HRESULT GlDevice::TestCooperativeLevel() {
    // A lost device is checked before one needing reset, as Direct3D 9 reports them in that order.
    if (isLostNow()) return D3DERR_DEVICELOST;
    if (bNeedsReset) return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    // Reset fails while the device is still lost, and resetCount does not change.
    if (isLostNow()) return D3DERR_DEVICELOST;
    ++resetCount;
    makeCurrent();
    dropFrames();
    setShown(Shown::NOTHING);
    // While failingResets is positive, each Reset fails after dropping the frames and nothing
    // shown, and the device still needs a reset.
    if (failingResets > 0) {
        --failingResets;
        bNeedsReset = true;
        return D3DERR_INVALIDCALL;
    }
    // Releases the device's reference to the bound texture. The stream buffer is only unbound,
    // because SetStreamSource took no reference to it.
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    streamBuffer = nullptr;
    setIdentityTransforms();
    HRESULT hr = applyPresentation(*params);
    // A failed reset leaves the device needing another reset.
    if (dxFailed(hr)) bNeedsReset = true;
    return hr;
}

UINT GlDevice::GetAvailableTextureMem() { return 512u * 1024u * 1024u; }

HRESULT GlDevice::ValidateDevice(DWORD* numPasses) {
    if (numPasses) *numPasses = 1;
    return D3D_OK;
}

// Scenes and presentation.

HRESULT GlDevice::BeginScene() {
    // Scenes do not nest; a second BeginScene fails.
    if (bInScene) return D3DERR_INVALIDCALL;
    bInScene = true;
    draws.keepLastClears(present.BackBufferWidth, present.BackBufferHeight);
    return D3D_OK;
}

HRESULT GlDevice::EndScene() {
    if (!bInScene) return D3DERR_INVALIDCALL;
    bInScene = false;
    return D3D_OK;
}

HRESULT GlDevice::Present(const RECT*, const RECT*, HWND, const void*) {
    // A lost device, or one that needs a reset, drops the frame queued so far and shows nothing.
    if (isLostNow() || bNeedsReset) {
        dropFrames();
        return D3DERR_DEVICELOST;
    }
    makeCurrent();
    // Passing true marks the one flush that may draw the frame in part.
    flushDraws(true);
    statistics.endFrame(framesDrawnInPart, viewport);
    // The bands are cleared on the target that is bound now, even when the frame queued nothing.
    bindTarget();
    // (A frame that drew nothing.)
    target.clearBands(viewport);
    // For the window, whether the frame is kept depends on what showWindowBackBuffer returns.
    if (target.isWindow()) {
        frameShown(Shown::IN_WINDOW, target.showWindowBackBuffer());
        statistics.fullSizeFrameShown();
        return D3D_OK;
    }
    // A framebuffer target still holds the frame after it is copied to the window, so the frame is
    // passed on as held.
    target.showFramebuffer();
    ++presentCopies;
    frameShown(Shown::IN_FRAMEBUFFER, true);
    // Binds the target again so the next frame's draws go into it.
    bindTarget();
    return D3D_OK;
}

void GlDevice::bindTarget() {
    if (target.bind()) changes.forget();
}

void GlDevice::frameShown(Shown where, bool kept) {
    // The queue's shown frame changes first, then the cached pixels go, then the marks move.
    draws.frameShown();
    setShown(where);
    // The target keeps the frame where it was not swapped away, or where the driver says the
    // window's back buffer holds the frame just shown.
    changes.frameShown(kept || currentBackBufferAge() == 1);
}

void GlDevice::setShown(Shown where) {
    shown = where;
    // Swapping with an empty vector frees the memory, which clear() would keep.
    if (!shownPixels.empty()) std::vector<D3DCOLOR>().swap(shownPixels);
}

void GlDevice::dropFrames() {
    draws.dropAll();
    changes.dropFrame();
}

void GlDevice::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP* ramp) {
    if (!ramp) return;
    // The ramp is kept even while windowed, so GetGammaRamp returns it.
    gammaRamp = *ramp;
    // Only a full-screen display takes a ramp; a refusal by the display changes nothing.
    if (!present.Windowed) SDL_SetWindowGammaRamp(window, gammaRamp.red, gammaRamp.green, gammaRamp.blue);
}

void GlDevice::GetGammaRamp(UINT, D3DGAMMARAMP* ramp) {
    if (ramp) *ramp = gammaRamp;
}

// States: kept as set, and recorded with each draw.

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* v) {
    // The sums are taken in 64 bits so that a large X plus Width cannot wrap past the 32-bit
    // check, as 0xFFFFFFF0 plus 0x20 would.
    if (!v || v->Width == 0 || v->Height == 0 || uint64_t(v->X) + v->Width > present.BackBufferWidth ||
        uint64_t(v->Y) + v->Height > present.BackBufferHeight)
        return D3DERR_INVALIDCALL;
    viewport = *v;
    return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* v) {
    if (!v) return D3DERR_INVALIDCALL;
    *v = viewport;
    return D3D_OK;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state) {
        // D3DTS_WORLD is the only world matrix taken; other transform states fail.
        case D3DTS_WORLD: world = *matrix; return D3D_OK;
        case D3DTS_VIEW: view = *matrix; return D3D_OK;
        case D3DTS_PROJECTION: projection = *matrix; return D3D_OK;
        default: return D3DERR_INVALIDCALL;
    }
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (!matrix) return D3DERR_INVALIDCALL;
    switch (state) {
        case D3DTS_WORLD: *matrix = world; return D3D_OK;
        case D3DTS_VIEW: *matrix = view; return D3D_OK;
        case D3DTS_PROJECTION: *matrix = projection; return D3D_OK;
        default: return D3DERR_INVALIDCALL;
    }
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (!isValidRenderState(state)) return D3DERR_INVALIDCALL;
    // Values are only stored here; recordedDraw reads them when a draw is recorded.
    renderStates[state] = value;
    return D3D_OK;
}

HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!isValidRenderState(state) || !value) return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    // Stages 0 to 7 are accepted and stored, but only stage 0 is ever read.
    if (stage >= 8 || uint32_t(type) >= uint32_t(D3DTSS_COUNT)) return D3DERR_INVALIDCALL;
    stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT GlDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= 8 || uint32_t(type) >= uint32_t(D3DTSS_COUNT) || !value) return D3DERR_INVALIDCALL;
    *value = stageStates[stage][type];
    return D3D_OK;
}

HRESULT GlDevice::SetSamplerState(DWORD index, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (uint32_t(type) >= uint32_t(D3DSAMP_COUNT)) return D3DERR_INVALIDCALL;
    // Samplers other than 0 accept any value and keep none of them.
    if (index != 0) return D3D_OK;  // one texture stage only
    samplerStates[type] = value;
    return D3D_OK;
}

HRESULT GlDevice::GetSamplerState(DWORD index, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (uint32_t(type) >= uint32_t(D3DSAMP_COUNT) || !value) return D3DERR_INVALIDCALL;
    *value = index == 0 ? samplerStates[type] : 0;
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* newTexture) {
    if (stage >= 8) return D3DERR_INVALIDCALL;
    // Stages 1 to 7 are accepted and left unbound.
    if (stage != 0) return D3D_OK;
    // AddRef comes before Release, so setting the same texture again never frees it.
    if (newTexture) newTexture->AddRef();
    if (texture) texture->Release();
    texture = newTexture;
    return D3D_OK;
}

HRESULT GlDevice::SetFVF(DWORD newFvf) {
    fvf = newFvf;
    return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    if (stream != 0) return D3DERR_INVALIDCALL;
    auto* glBuffer = static_cast<GlVertexBuffer*>(buffer);
    // Only this device's live buffers may be bound; null unbinds the stream.
    if (glBuffer && !vertexBuffers.contains(glBuffer))
        return D3DERR_INVALIDCALL;
    if (glBuffer && stride < 24) return D3DERR_INVALIDCALL;
    streamBuffer = glBuffer;
    streamOffset = offset;
    streamStride = stride;
    return D3D_OK;
}

// Recording: clears and draws wait in the queue with the states they need.

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
    // While a reset is needed, clears and draws succeed but are dropped.
    if (bNeedsReset) return D3D_OK;
    // The rectangles it clears, within the viewport (the scissor follows it), from the bottom left.
    std::vector<int32_t> cleared;
    const int H = int(present.BackBufferHeight);
    // With no rectangles the whole viewport is cleared. Rectangles are stored as x, y, width,
    // height from the bottom left: with H = 600, a viewport at Y = 100 with height 200 gives y =
    // 300.
    if (count == 0)
        cleared.insert(cleared.end(), {GLint(viewport.X), H - GLint(viewport.Y) - GLint(viewport.Height), GLsizei(viewport.Width),
                                       GLsizei(viewport.Height)});
    for (DWORD i = 0; i < count; ++i) {
        // Each rectangle is cut to the viewport, and any that end up empty are dropped.
        int x1 = std::max<int>(rects[i].x1, int(viewport.X));
        int y1 = std::max<int>(rects[i].y1, int(viewport.Y));
        int x2 = std::min<int>(rects[i].x2, int(viewport.X + viewport.Width));
        int y2 = std::min<int>(rects[i].y2, int(viewport.Y + viewport.Height));
        if (x2 <= x1 || y2 <= y1) continue;
        cleared.insert(cleared.end(), {x1, H - y2, x2 - x1, y2 - y1});
    }
    // Nothing is recorded when every rectangle falls outside the viewport.
    if (cleared.empty()) return D3D_OK;
    GlDraw record{};
    record.mode = GlDraw::CLEAR_MODE;
    // For a clear, vertexCount holds the number of rectangles.
    record.vertexCount = UINT(cleared.size() / 4);
    record.factor = color;
    record.colorWrite = renderStates[D3DRS_COLORWRITEENABLE];
    record.viewport = viewport;
    draws.add(record, cleared.data(), cleared.size() * sizeof(int32_t));
    return D3D_OK;
}

// Returns 0 for an unknown primitive type, which DrawPrimitive refuses.
UINT GlDevice::verticesForPrimitives(D3DPRIMITIVETYPE type, UINT count) {
    switch (type) {
        case D3DPT_POINTLIST: return count;
        case D3DPT_LINELIST: return count * 2;
        case D3DPT_LINESTRIP: return count + 1;
        case D3DPT_TRIANGLELIST: return count * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return count + 2;
        default: return 0;
    }
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    if (!streamBuffer || streamStride == 0 || primitiveCount == 0) return D3DERR_INVALIDCALL;
    const UINT needed = verticesForPrimitives(type, primitiveCount);
    // The cap keeps count*3 within UINT: 3*0x3FFFFFFF is 0xBFFFFFFD.
    if (needed == 0 || primitiveCount > 0x3FFFFFFF) return D3DERR_INVALIDCALL;
    const UINT length = streamBuffer->getLength();
    // Counts the whole vertices that fit after the stream offset; the 64-bit sum cannot overflow
    // when checked against it.
    const uint64_t available = length > streamOffset ? (length - streamOffset) / streamStride : 0;
    if (uint64_t(startVertex) + needed > available) return D3DERR_INVALIDCALL;
    // Arguments are still checked while a reset is needed; only the recording is skipped.
    if (bNeedsReset) return D3D_OK;

    const DWORD* stage = stageStates[0];
    // A texture counts only if it has a GL name and stage 0's colour operation is enabled.
    const bool hasTexture = texture && texture->getGlTextureName() != 0 && stage[D3DTSS_COLOROP] != D3DTOP_DISABLE;
    // A texture of another kind is still drawn, but its quads cannot be trimmed.
    GlTexture* glTexture = hasTexture ? dynamic_cast<GlTexture*>(texture) : nullptr;
    const uint8_t* source = streamBuffer->bytes() + streamOffset + size_t(startVertex) * streamStride;
    // A textured quad is cut to the texels that can show (or left out when none can), and one that
    // shows only opaque texels is drawn without blending and the alpha test.
    GlVertex trimmed[4];
    bool opaque = false;
    // Only two-triangle strips of engine vertices (one quad) with quad cutting on are planned.
    if (glTexture && bCutQuads && type == D3DPT_TRIANGLESTRIP && primitiveCount == 2 && streamStride == sizeof(GlVertex)) {
        GlQuadTrimmer trimmer(*glTexture, stage, renderStates, samplerStates);
        switch (trimmer.plan(reinterpret_cast<const GlVertex*>(source), trimmed, opaque)) {
            // A quad with no texel that can show is counted and recorded as nothing.
            case GlQuadTrimmer::Plan::SKIP: ++quadsLeftOut; return D3D_OK;
            // source now points at the local array 'trimmed', which lives until draws.add below
            // has read it.
            case GlQuadTrimmer::Plan::TRIMMED: ++quadsCut, source = reinterpret_cast<const uint8_t*>(trimmed); break;
            case GlQuadTrimmer::Plan::AS_IS: break;
        }
    }
    if (opaque) ++quadsOpaque;
    const GlDraw d = recordedDraw(type, needed, hasTexture ? texture : nullptr, glTexture, source, opaque);
    draws.add(d, source, size_t(needed) * streamStride);
    return D3D_OK;
}

GlDraw GlDevice::recordedDraw(D3DPRIMITIVETYPE type, UINT vertexCount, IDirect3DBaseTexture9* drawnTexture, GlTexture* glTexture,
                              const uint8_t* source, bool opaque) const {
    const DWORD* stage = stageStates[0];
    const DWORD* rs = renderStates;
    GlDraw d{};
    d.mode = GlDraw::modeOf(type);
    d.vertexCount = vertexCount;
    d.stride = streamStride;
    d.texture = drawnTexture;
    d.glTexture = glTexture;
    d.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    d.opaque = opaque;
    bool verticesOpaque = true;
    // The vertices are opaque only when every diffuse colour has alpha 0xFF (its top byte); the
    // loop stops at the first that does not.
    for (UINT i = 0; i < vertexCount && verticesOpaque; ++i)
        verticesOpaque = (reinterpret_cast<const GlVertex*>(source + size_t(i) * streamStride)->color >> 24) == 0xFF;
    d.mayGoOpaque = glTexture && GlQuadTrimmer::opaqueTexelNeedsNoBlending(stage, rs, verticesOpaque);
    d.invisibleZero = glTexture && GlQuadTrimmer::zeroAlphaTexelIsInvisible(stage, rs);
    d.srcBlend = rs[D3DRS_SRCBLEND];
    d.destBlend = rs[D3DRS_DESTBLEND];
    d.cull = rs[D3DRS_CULLMODE];
    d.colorWrite = rs[D3DRS_COLORWRITEENABLE];
    // No alpha test where it always passes, or where the draw is opaque.
    GLint alphaFunc = rs[D3DRS_ALPHATESTENABLE] ? GLint(rs[D3DRS_ALPHAFUNC]) : 0;
    // Only D3DCMP values 1 to 7 keep a test: ALWAYS, values outside 1 to 8, and opaque draws all
    // become 0, meaning no test.
    if (alphaFunc == D3DCMP_ALWAYS || alphaFunc < 0 || alphaFunc > 8 || opaque) alphaFunc = 0;
    d.alphaFunc = DWORD(alphaFunc);
    // Only the low byte of the reference is used.
    d.alphaRef = rs[D3DRS_ALPHAREF] & 0xFF;
    d.factor = rs[D3DRS_TEXTUREFACTOR];
    d.colorOp = stage[D3DTSS_COLOROP], d.colorArg1 = stage[D3DTSS_COLORARG1], d.colorArg2 = stage[D3DTSS_COLORARG2];
    d.alphaOp = stage[D3DTSS_ALPHAOP], d.alphaArg1 = stage[D3DTSS_ALPHAARG1], d.alphaArg2 = stage[D3DTSS_ALPHAARG2];
    // A draw without a texture always reads the diffuse colour.
    d.readsDiffuse = !drawnTexture || GlQuadTrimmer::stageReadsDiffuse(stage);
    d.addressU = samplerStates[D3DSAMP_ADDRESSU], d.addressV = samplerStates[D3DSAMP_ADDRESSV];
    d.magFilter = samplerStates[D3DSAMP_MAGFILTER], d.minFilter = samplerStates[D3DSAMP_MINFILTER];
    D3DXMATRIX worldView, combined;
    // world times view times projection, in Direct3D's row-vector order.
    D3DXMatrixMultiply(&worldView, static_cast<const D3DXMATRIX*>(&world), static_cast<const D3DXMATRIX*>(&view));
    D3DXMatrixMultiply(&combined, &worldView, static_cast<const D3DXMATRIX*>(&projection));
    std::memcpy(d.matrix, &combined.m[0][0], sizeof(d.matrix));
    d.viewport = viewport;
    return d;
}

// Drawing what was recorded, and reading it back.

void GlDevice::flushDraws(bool atPresent) {
    GlDrawList& queued = draws.queued();
    // An empty queue leaves the target and the shown state untouched.
    if (queued.draws.empty()) return;
    makeCurrent();
    // The target is about to change, so the shown frame's cached pixels are no longer true.
    setShown(Shown::NOTHING);
    const int W = int(present.BackBufferWidth), H = int(present.BackBufferHeight);
    // The flush is marked before drawInPart, which compares the marks including these.
    changes.mark(queued, H);
    // Binding comes before the choice, since binding a new target forgets the held frame.
    bindTarget();
    // A frame drawn at once as it is shown may keep what the target holds of the frame before.
    const bool inPart = changes.drawInPart(atPresent && bRedrawChangesOnly, W, H, changedAreas);
    // Drawn whole, the frame starts from black bands outside the viewport; drawn in part, it keeps
    // the bands as the frame before left them wherever its first clear reaches.
    target.clearBands(viewport, inPart ? &changes.firstClearArea() : nullptr);
    const std::vector<GlRect>* areas = inPart ? &changedAreas : nullptr;
    // In part, the planner and the clipper change draws in place (skipping them, marking them
    // within the areas, replacing their vertices); keepUnplanned and restoreUnplanned bracket
    // those changes around the replay.
    if (inPart) draws.keepUnplanned();
    if (bSkipHidden) addPlanCounts(hiddenDraws.plan(queued, W, H, areas, bDrawOpaquePartsApart));
    // Clipping runs after the hidden-draw plan, on the draws the plan leaves.
    if (inPart) clipper.clip(queued, changedAreas, changes, H);
    statistics.beginFrame();
    replay.draw(queued, H, areas);
    // The bool adds 1 for a frame drawn in part and 0 otherwise.
    framesDrawnInPart += inPart;
    if (inPart) draws.restoreUnplanned();
    // The frame's draws are kept until the next frame is shown: a read between frames draws the
    // frame last shown again where the target may no longer hold it.
    draws.queuedDrawn();
}

void GlDevice::addPlanCounts(const GlHiddenDraws::Counts& counts) {
    drawsHidden += counts.drawsHidden;
    quadsCutHidden += counts.quadsCut;
    drawsPartedOpaque += counts.drawsParted;
}

std::vector<D3DCOLOR> GlDevice::readTargetPixels() {
    makeCurrent();
    // The queue is drawn before the target is read.
    flushDraws();
    bindTarget();
    std::vector<D3DCOLOR> pixels;
    target.read(pixels);
    return pixels;
}

HRESULT GlDevice::GetBackBufferPixels(UINT* width, UINT* height, std::vector<D3DCOLOR>* pixels) {
    if (!width || !height || !pixels) return D3DERR_INVALIDCALL;
    makeCurrent();
    flushDraws();
    bindTarget();
    // Once a frame is shown, the read returns that frame; before that, whatever the target holds
    // now.
    if (shown != Shown::NOTHING) shownFramePixels(*pixels);
    else target.read(*pixels);
    // Binds the target again after the read.
    target.rebind();
    *width = present.BackBufferWidth;
    *height = present.BackBufferHeight;
    return D3D_OK;
}

void GlDevice::shownFramePixels(std::vector<D3DCOLOR>& into) {
    // The copy saved by textureWriting is returned as it is.
    if (!shownPixels.empty()) {
        into = shownPixels;
        return;
    }
    // Between frames a target that does not hold the frame last shown (the window's back buffer
    // swapped, the other target) holds nothing for sure: the frame is drawn into it again.
    if (!changes.holdsFrameShown()) {
        target.clearBands(viewport);
        replay.draw(draws.shown(), int(present.BackBufferHeight));
        target.bandsDrawnOver();
    }
    target.read(into);
}

void GlDevice::textureWriting(const GlTexture* written) {
    flushDraws();
    // There is nothing to save when no frame is shown or its pixels are saved already.
    if (shown == Shown::NOTHING || !shownPixels.empty()) return;
    const std::vector<GlDraw>& shownDraws = draws.shown().draws;
    // Only a shown frame that drew this texture would look different if replayed later.
    if (std::none_of(shownDraws.begin(), shownDraws.end(), [written](const GlDraw& d) { return d.glTexture == written; })) return;
    makeCurrent();
    bindTarget();
    // Drawn again later, the frame would show what the texture is about to hold.
    if (!changes.holdsFrameShown()) shownFramePixels(shownPixels);
    target.rebind();
}
