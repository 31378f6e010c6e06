#pragma once
// The device's shader programs. One vertex shader keeps Direct3D's matrices (row vectors), pixel
// centres and clip depth. The fragment shader is specialised for each combination of texture
// stage 0's colour and alpha operations, their arguments, texturing and the alpha-test function
// that draws use, so that a fragment runs only the instructions its draw needs (a texture
// modulated by the vertex colour without alpha test is a sample and a multiply); each program is
// built at its first use and kept.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/D3D9.h"

struct GlDraw;

class GlPrograms {
public:
    enum Uniform { U_MATRIX, U_PIXEL_OFFSET, U_TEXTURE_FACTOR, U_ALPHA_REF, U_COUNT };
    // A program specialised for one key; name 0 when it could not be built.
    struct Program {
        uint32_t name = 0;
        int uniforms[U_COUNT] = {};
    };

    // Compiles the vertex shader and builds the most common program (the texture modulated by the
    // vertex colour): false when the driver cannot, and then the device has no use here.
    bool init();
    // Deletes the programs and the shader (with the device's context current).
    void release();

    // The key of the fragment program specialised for a draw's stage-0 operations and arguments,
    // texturing and alpha-test function (0 for none; ALWAYS needs no test), and its source text.
    static uint32_t key(bool textured, DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp, DWORD alphaArg1,
                        DWORD alphaArg2, DWORD alphaFunc);
    static uint32_t keyOf(const GlDraw& d);
    static std::string source(uint32_t key);
    // The program for a key, built at its first use; null when the driver refuses it.
    const Program* programFor(uint32_t key);
    // The value of a draw's texture-factor uniform: the factor's colour and alpha, each 1 where
    // its operation does not read the factor. (The texel alone shares the program of the texel
    // times the factor, which then multiplies by 1; any other reader gets the true value.)
    static void factorUniform(const GlDraw& d, float out[4]);
    // Number of fragment programs built so far.
    size_t count() const { return programs.size(); }

private:
    uint32_t vertexShader = 0;
    std::unordered_map<uint32_t, Program> programs;
};
