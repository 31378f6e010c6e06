#include "support/DrawSkippingDevice.h"

DrawSkippingDevice::DrawSkippingDevice(IDirect3DDevice9* inner) : inner(inner) { inner->AddRef(); }

DrawSkippingDevice::~DrawSkippingDevice() { inner->Release(); }

ULONG DrawSkippingDevice::Release() {
    const ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT DrawSkippingDevice::Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) {
    return bSkipping ? D3D_OK : inner->Present(source, dest, window, dirty);
}

HRESULT DrawSkippingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    return bSkipping ? D3D_OK : inner->Clear(count, rects, flags, color, z, stencil);
}

HRESULT DrawSkippingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    return bSkipping ? D3D_OK : inner->DrawPrimitive(type, startVertex, primitiveCount);
}
