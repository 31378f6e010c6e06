#pragma once
// The one place where the device's Direct3D settings become OpenGL state: blending, culling, the
// colour mask, the sampler's address modes and filters, and what a clear writes. The device sets
// them only as it draws (GlReplay, from each recorded draw) or clears (GlReplay and GlTarget):
// nothing else it does depends on them, so a Set call of the device touches no OpenGL state.

#include <cstdint>

#include "platform/D3D9.h"

// Blending on or off, by Direct3D's factors.
void setGlBlending(bool enabled, DWORD srcBlend, DWORD destBlend);
// Direct3D's cull mode (its front faces are clockwise).
void setGlCulling(DWORD cullMode);
// D3DRS_COLORWRITEENABLE's channels.
void setGlColorWrite(DWORD colorWrite);
// Stage 0's address modes and filters, on the sampler object given.
void setGlSampler(uint32_t sampler, DWORD addressU, DWORD addressV, DWORD magFilter, DWORD minFilter);
// What the clears that follow write: the colour, the channels written, within the scissor.
void setGlClear(D3DCOLOR color, DWORD colorWrite);
// Clears a rectangle (x, y, width, height from the bottom left) as setGlClear set.
void clearGlRectangle(int x, int y, int width, int height);
