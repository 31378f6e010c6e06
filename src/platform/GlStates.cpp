/*
 * Turns Direct3D state values into OpenGL calls, using two local lookups: one for blend factors
 * and one for address modes. A clear takes two steps. setGlClear fixes the colour and mask and
 * turns the scissor test on, so it must come before each clearGlRectangle.
 */
#include "platform/GlStates.h"

#include <epoxy/gl.h>

namespace {

// Any factor without a case here becomes GL_ONE.
GLenum blendFactor(DWORD blend) {
    switch (blend) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ONE;
    }
}

// Any mode without a case, wrap included, becomes GL_REPEAT.
GLint addressMode(DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

}  // namespace

void setGlBlending(bool enabled, DWORD srcBlend, DWORD destBlend) {
    if (enabled) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    // The factors are set whether or not blending is on; OpenGL ignores them while it is off.
    glBlendFunc(blendFactor(srcBlend), blendFactor(destBlend));
}

void setGlCulling(DWORD cullMode) {
    switch (cullMode) {
        // D3DCULL_CW drops clockwise triangles: counter-clockwise is made the front face and the
        // back is culled.
        case D3DCULL_CW:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(GL_BACK);
            break;
        case D3DCULL_CCW:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
            break;
        default:
            glDisable(GL_CULL_FACE);
            break;
    }
}

// Bits 0 to 3 are red, green, blue and alpha; each set bit enables its channel.
void setGlColorWrite(DWORD colorWrite) { glColorMask(colorWrite & 1, colorWrite & 2, colorWrite & 4, colorWrite & 8); }

void setGlSampler(uint32_t sampler, DWORD addressU, DWORD addressV, DWORD magFilter, DWORD minFilter) {
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, addressMode(addressU));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, addressMode(addressV));
    // Any filter at or above linear becomes GL_LINEAR; minification never uses mipmaps here.
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magFilter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
}

void setGlClear(D3DCOLOR color, DWORD colorWrite) {
    setGlColorWrite(colorWrite);
    // D3DCOLOR packs alpha, red, green and blue from the top byte down; for example, 0x80FF0000
    // gives (1, 0, 0, 0.502).
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
    // The scissor test stays on after the clears.
    glEnable(GL_SCISSOR_TEST);
}

void clearGlRectangle(int x, int y, int width, int height) {
    // Without the scissor, glClear would clear the whole target.
    glScissor(x, y, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
}
