/*
 * Carries out the recording device's calls: each one appends a line to calls through record
 * (skipped while bRecording is off) and stores what Get calls and tests read back, such as states,
 * transforms, the viewport and the present parameters. bLost, bNeedsReset and failingResets steer
 * TestCooperativeLevel, Reset and Present, so a test can walk the device through loss and failed
 * resets. Buffers and textures are plain memory with reference counts.
 */
#include "support/RecordingDevice.h"

#include "platform/GlDevice.h"

// Each object starts with one reference; the Release that brings it to zero deletes it, so nothing
// may touch the object after that.
ULONG RecordingDevice::Buffer::Release() {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT RecordingDevice::Buffer::Lock(UINT offset, UINT size, void** ppbData, DWORD) {
    // Written as a subtraction so that offset plus size cannot overflow: with 16 bytes, offset 8
    // and size 8 pass, offset 8 and size 9 fail, and offset 17 fails the first test.
    if (offset > data.size() || size > data.size() - offset) return D3DERR_INVALIDCALL;
    *ppbData = data.data() + offset;
    return D3D_OK;
}

ULONG RecordingDevice::Texture::Release() {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT RecordingDevice::Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (level != 0) return D3DERR_INVALIDCALL;
    // Offset and pitch count four-byte pixels in rows of width: top 2 and left 3 on a texture 10
    // wide start 23 pixels in, with a pitch of 40 bytes.
    size_t offset = rect ? size_t(rect->top) * width + size_t(rect->left) : 0;
    locked->Pitch = int(width * 4);
    locked->pBits = pixels.data() + offset;
    return D3D_OK;
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT, DWORD, D3DFORMAT format, D3DPOOL, IDirect3DTexture9** texture,
                                       void*) {
    // Recorded before the size check, so a refused creation still shows in the calls.
    record([&] { return "CreateTexture " + std::to_string(width) + "x" + std::to_string(height); });
    if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *texture = new Texture(width, height, format);
    return D3D_OK;
}

ULONG RecordingDevice::Release() {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT RecordingDevice::TestCooperativeLevel() {
    // A lost device answers DEVICELOST even when a reset is also owed.
    if (bLost) return D3DERR_DEVICELOST;
    if (bNeedsReset) return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    // Every attempt is counted and recorded, failed ones included; a lost device uses up none of
    // failingResets, and Reset never clears bLost.
    ++resets;
    record([&] {
        return "Reset " + std::to_string(params->BackBufferWidth) + "x" + std::to_string(params->BackBufferHeight) +
               (params->Windowed ? " windowed" : " fullscreen");
    });
    if (bLost) return D3DERR_DEVICELOST;
    if (failingResets > 0) {
        --failingResets;
        // A failed reset leaves one owed, so TestCooperativeLevel answers DEVICENOTRESET until a
        // later reset succeeds.
        bNeedsReset = true;
        return D3DERR_INVALIDCALL;
    }
    // GetBackBufferPixels takes the back buffer's size from these.
    present = *params;
    bNeedsReset = false;
    return D3D_OK;
}

HRESULT RecordingDevice::Present(const RECT*, const RECT*, HWND, const void*) {
    record("Present");
    return bLost || bNeedsReset ? D3DERR_DEVICELOST : D3D_OK;
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT*, DWORD flags, D3DCOLOR color, float, DWORD) {
    return record([&] {
        char text[64];
        snprintf(text, sizeof(text), "Clear %u %u %08x", count, flags, color);
        return std::string(text);
    });
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9* v) {
    // Stored even while recording is off, so GetViewport still answers.
    viewport = *v;
    return record([&] {
        return "SetViewport " + std::to_string(v->X) + " " + std::to_string(v->Y) + " " + std::to_string(v->Width) + " " +
               std::to_string(v->Height);
    });
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (state == D3DTS_WORLD) world = *matrix;
    if (state == D3DTS_VIEW) view = *matrix;
    if (state == D3DTS_PROJECTION) projection = *matrix;
    return record([&] { return "SetTransform " + std::to_string(state); });
}

HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    *matrix = state == D3DTS_WORLD ? world : state == D3DTS_VIEW ? view : projection;
    return D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // Out-of-range states are refused before they are stored or recorded, which keeps the index
    // into renderStates in bounds.
    if (uint32_t(state) >= uint32_t(D3DRS_COUNT)) return D3DERR_INVALIDCALL;
    renderStates[state] = value;
    return record([&] { return "SetRenderState " + std::to_string(state) + " " + std::to_string(value); });
}

HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    // Only stage 0 is kept, and other stages are only recorded; GetTextureStageState reads stage 0
    // whatever stage it is asked for.
    if (stage == 0) stage0[type] = value;
    return record([&] { return "SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " + std::to_string(value); });
}

HRESULT RecordingDevice::GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    *value = stage0[type];
    return D3D_OK;
}

HRESULT RecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler == 0) sampler0[type] = value;
    return record([&] { return "SetSamplerState " + std::to_string(sampler) + " " + std::to_string(type) + " " + std::to_string(value); });
}

HRESULT RecordingDevice::GetSamplerState(DWORD, D3DSAMPLERSTATETYPE type, DWORD* value) {
    *value = sampler0[type];
    return D3D_OK;
}

HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* t) {
    // Only stage 0's texture is kept, as a bare pointer on which no reference is taken.
    if (stage == 0) texture = t;
    return record([&] { return "SetTexture " + std::to_string(stage) + (t ? " texture" : " null"); });
}

HRESULT RecordingDevice::SetFVF(DWORD fvf) { return record([&] { return "SetFVF " + std::to_string(fvf); }); }

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** buffer, void*) {
    record([&] { return "CreateVertexBuffer " + std::to_string(length); });
    if (length == 0) return D3DERR_INVALIDCALL;
    *buffer = new Buffer(length);
    return D3D_OK;
}

HRESULT RecordingDevice::SetStreamSource(UINT, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    // The cast expects a buffer made by this class's CreateVertexBuffer; the stream number is not
    // kept.
    stream = static_cast<Buffer*>(buffer);
    return record([&] { return "SetStreamSource " + std::to_string(offset) + " " + std::to_string(stride); });
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
    record([&] { return "DrawPrimitive " + std::to_string(type) + " " + std::to_string(start) + " " + std::to_string(count); });
    UINT needed = GlDevice::verticesForPrimitives(type, count);
    // needed is the vertex count GlDevice gives for the type and count, and the buffer's length is
    // counted in units of 24: with 240 bytes, a start of 8 and a needed count of 3 reach 11, past
    // 10, and are refused.
    if (!stream || count == 0 || needed == 0 || uint64_t(start) + needed > stream->data.size() / 24) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT RecordingDevice::ValidateDevice(DWORD* passes) {
    *passes = 1;
    return record("ValidateDevice");
}

void RecordingDevice::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP* ramp) {
    gamma = *ramp;
    record("SetGammaRamp");
}

HRESULT RecordingDevice::GetBackBufferPixels(UINT* width, UINT* height, std::vector<D3DCOLOR>* pixels) {
    *width = present.BackBufferWidth;
    *height = present.BackBufferHeight;
    // All zero, sized from the last present parameters: 800x480 gives 384000 pixels.
    pixels->assign(size_t(*width) * *height, 0);
    return D3D_OK;
}

std::vector<std::string> RecordingDevice::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind from position 0 matches only at the start, so an empty prefix returns every line.
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}
