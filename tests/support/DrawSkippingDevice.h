#pragma once
// A graphics device that passes every call on to another one, and can leave out the drawing: while
// skipping, draws, clears and presents are answered but not passed on. The states, transforms,
// textures and buffers still reach the device underneath, so a frame drawn while skipping leaves
// it as drawing that frame would, without the cost of drawing it (runs of many frames of which a
// few are read). It holds a reference to the device underneath.

#include "platform/D3D9.h"

class DrawSkippingDevice : public IDirect3DDevice9 {
public:
    explicit DrawSkippingDevice(IDirect3DDevice9* inner);
    ~DrawSkippingDevice() override;
    DrawSkippingDevice(const DrawSkippingDevice&) = delete;
    DrawSkippingDevice& operator=(const DrawSkippingDevice&) = delete;

    ULONG AddRef() override { return ++refs; }
    ULONG Release() override;
    HRESULT TestCooperativeLevel() override { return inner->TestCooperativeLevel(); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override { return inner->Reset(params); }
    UINT GetAvailableTextureMem() override { return inner->GetAvailableTextureMem(); }
    HRESULT BeginScene() override { return inner->BeginScene(); }
    HRESULT EndScene() override { return inner->EndScene(); }
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override { return inner->SetViewport(viewport); }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override { return inner->GetViewport(viewport); }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override { return inner->SetTransform(state, matrix); }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override { return inner->GetTransform(state, matrix); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override { return inner->SetRenderState(state, value); }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override { return inner->GetRenderState(state, value); }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        return inner->SetTextureStageState(stage, type, value);
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
        return inner->GetTextureStageState(stage, type, value);
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
        return inner->SetSamplerState(sampler, type, value);
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
        return inner->GetSamplerState(sampler, type, value);
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override { return inner->SetTexture(stage, texture); }
    HRESULT SetFVF(DWORD fvf) override { return inner->SetFVF(fvf); }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void* shared) override {
        return inner->CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
    }
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* shared) override {
        return inner->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
    }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override {
        return inner->SetStreamSource(stream, buffer, offset, stride);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT ValidateDevice(DWORD* passes) override { return inner->ValidateDevice(passes); }
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override { inner->SetGammaRamp(swapChain, flags, ramp); }
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override { inner->GetGammaRamp(swapChain, ramp); }
    HRESULT GetBackBufferPixels(UINT* width, UINT* height, std::vector<D3DCOLOR>* pixels) override {
        return inner->GetBackBufferPixels(width, height, pixels);
    }

    IDirect3DDevice9* const inner;
    // Draws, clears and presents are left out while set.
    bool bSkipping = false;

private:
    ULONG refs = 1;
};
