#include "platform/GlPrograms.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/GlDraw.h"

namespace {

const char* vertexShaderSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uMatrix;
uniform vec2 uPixelOffset;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
    vec4 p = vec4(aPosition, 1.0) * uMatrix;
    // Direct3D puts pixel centres on whole coordinates and clips depth to 0..w.
    p.xy += uPixelOffset * p.w;
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    vColor = aColor;
    vTexCoord = aTexCoord;
}
)";

// The defines in front of this text say what a specialised fragment shader computes.
const char* fragmentShaderBody = R"(
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec4 uTextureFactor;
uniform float uAlphaRef;
out vec4 fragColor;
void main() {
    vec4 result = vColor;
#ifdef SAMPLES_TEXTURE
    vec4 texel = texture(uTexture, vTexCoord);
#endif
#ifdef COLOR_RESULT
    result.rgb = (COLOR_RESULT).rgb;
#endif
#ifdef ALPHA_RESULT
    result.a = (ALPHA_RESULT).a;
#endif
#if defined(ALPHA_NEVER)
    discard;
#elif defined(ALPHA_COMPARE)
    float a = floor(result.a * 255.0 + 0.5);
    if (!(a ALPHA_COMPARE uAlphaRef)) discard;
#endif
    fragColor = result;
}
)";

// A specialised fragment shader's key: texturing (bit 0), colour operation (bits 1-3) and its
// argument sources (bits 4-5, 6-7), alpha operation (bits 8-10) and its sources (bits 11-12,
// 13-14), alpha-test function (bits 15-18, 0 for none). Operations are D3DTOP values 1 to 7 (any
// other one modulates); a source is 0 for the vertex colour, 1 for the texel, 2 for the texture
// factor. What cannot change the result is left out of the key, so that it names one program.
uint32_t stageSource(DWORD arg) {
    switch (arg & 15) {
        case D3DTA_TEXTURE: return 1;
        case D3DTA_TFACTOR: return 2;
        default: return 0;
    }
}

uint32_t stageOperationKey(DWORD op, DWORD arg1, DWORD arg2) {
    const uint32_t o = (op >= D3DTOP_DISABLE && op <= D3DTOP_ADD) ? uint32_t(op) : uint32_t(D3DTOP_MODULATE);
    const uint32_t s1 = (o == D3DTOP_DISABLE || o == D3DTOP_SELECTARG2) ? 0 : stageSource(arg1);
    const uint32_t s2 = (o == D3DTOP_DISABLE || o == D3DTOP_SELECTARG1) ? 0 : stageSource(arg2);
    // The texel alone and the texel times the texture factor share one program, the factor's part
    // set to 1 for the first (see factorUniform): each program costs the driver about a megabyte.
    const bool texelAlone = (o == D3DTOP_SELECTARG1 && s1 == 1) || (o == D3DTOP_SELECTARG2 && s2 == 1);
    const bool texelTimesFactor = o == D3DTOP_MODULATE && ((s1 == 1 && s2 == 2) || (s1 == 2 && s2 == 1));
    if (texelAlone || texelTimesFactor) return D3DTOP_MODULATE | 1u << 3 | 2u << 5;
    return o | s1 << 3 | s2 << 5;
}

// Whether a stage operation reads the texture factor.
bool readsFactor(DWORD op, DWORD arg1, DWORD arg2) {
    if (op == D3DTOP_DISABLE) return false;
    const bool first = (arg1 & 15) == D3DTA_TFACTOR, second = (arg2 & 15) == D3DTA_TFACTOR;
    if (op == D3DTOP_SELECTARG1) return first;
    if (op == D3DTOP_SELECTARG2) return second;
    return first || second;
}

// The shader's name for an argument source of the key; 'samples' is set when it is the texel.
std::string sourceText(uint32_t source, bool& samples) {
    if (source == 1) samples = true;
    return source == 1 ? "texel" : source == 2 ? "uTextureFactor" : "vColor";
}

// The expression of one stage operation of the key (its seven bits); empty when it is disabled.
std::string operationText(uint32_t k, bool& samples) {
    const uint32_t op = k & 7;
    if (op == D3DTOP_DISABLE) return "";
    if (op == D3DTOP_SELECTARG1) return sourceText(k >> 3 & 3, samples);
    if (op == D3DTOP_SELECTARG2) return sourceText(k >> 5 & 3, samples);
    const std::string a1 = sourceText(k >> 3 & 3, samples), a2 = sourceText(k >> 5 & 3, samples);
    if (op == D3DTOP_MODULATE2X) return "clamp(" + a1 + " * " + a2 + " * 2.0, 0.0, 1.0)";
    if (op == D3DTOP_MODULATE4X) return "clamp(" + a1 + " * " + a2 + " * 4.0, 0.0, 1.0)";
    if (op == D3DTOP_ADD) return "clamp(" + a1 + " + " + a2 + ", 0.0, 1.0)";
    return a1 + " * " + a2;
}

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        SDL_Log("Shader compilation failed: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool GlPrograms::init() {
    vertexShader = compileShader(GL_VERTEX_SHADER, vertexShaderSource);
    return vertexShader &&
           programFor(key(true, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0));
}

void GlPrograms::release() {
    for (auto& [k, p] : programs) glDeleteProgram(p.name);
    if (vertexShader) glDeleteShader(vertexShader);
}

uint32_t GlPrograms::key(bool textured, DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp, DWORD alphaArg1,
                         DWORD alphaArg2, DWORD alphaFunc) {
    uint32_t k = (alphaFunc >= D3DCMP_NEVER && alphaFunc < D3DCMP_ALWAYS) ? alphaFunc << 15 : 0;
    if (textured)
        k |= 1u | stageOperationKey(colorOp, colorArg1, colorArg2) << 1 | stageOperationKey(alphaOp, alphaArg1, alphaArg2) << 8;
    return k;
}

uint32_t GlPrograms::keyOf(const GlDraw& d) {
    return key(d.texture != nullptr, d.colorOp, d.colorArg1, d.colorArg2, d.alphaOp, d.alphaArg1, d.alphaArg2, d.alphaFunc);
}

std::string GlPrograms::source(uint32_t key) {
    std::string defines = "#version 330 core\n";
    if (key & 1) {
        bool samples = false;
        // The vertex colour needs no assignment: the result starts as it.
        const std::string color = operationText(key >> 1 & 127, samples), alpha = operationText(key >> 8 & 127, samples);
        if (!color.empty() && color != "vColor") defines += "#define COLOR_RESULT " + color + "\n";
        if (!alpha.empty() && alpha != "vColor") defines += "#define ALPHA_RESULT " + alpha + "\n";
        if (samples) defines += "#define SAMPLES_TEXTURE\n";
    }
    static const char* const comparisons[] = {"", "", "<", "==", "<=", ">", "!=", ">="};
    const uint32_t func = key >> 15 & 15;
    if (func == D3DCMP_NEVER) defines += "#define ALPHA_NEVER\n";
    else if (func > D3DCMP_NEVER && func < D3DCMP_ALWAYS) defines += std::string("#define ALPHA_COMPARE ") + comparisons[func] + "\n";
    return defines + fragmentShaderBody;
}

const GlPrograms::Program* GlPrograms::programFor(uint32_t key) {
    auto found = programs.find(key);
    if (found != programs.end()) return found->second.name ? &found->second : nullptr;
    Program& p = programs[key];  // a program that fails is not tried again
    const std::string text = source(key);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, text.c_str());
    if (!fs) return nullptr;
    GLuint name = glCreateProgram();
    glAttachShader(name, vertexShader);
    glAttachShader(name, fs);
    glLinkProgram(name);
    glDetachShader(name, vertexShader);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        SDL_Log("Shader program %#x failed to link", unsigned(key));
        glDeleteProgram(name);
        return nullptr;
    }
    p.name = name;
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(name);
    glUniform1i(glGetUniformLocation(name, "uTexture"), 0);
    glUseProgram(GLuint(previous));
    const char* uniformNames[U_COUNT] = {"uMatrix", "uPixelOffset", "uTextureFactor", "uAlphaRef"};
    for (int i = 0; i < U_COUNT; ++i) p.uniforms[i] = glGetUniformLocation(name, uniformNames[i]);
    return &p;
}

void GlPrograms::factorUniform(const GlDraw& d, float out[4]) {
    const bool colourFactor = readsFactor(d.colorOp, d.colorArg1, d.colorArg2);
    const bool alphaFactor = readsFactor(d.alphaOp, d.alphaArg1, d.alphaArg2);
    out[0] = colourFactor ? ((d.factor >> 16) & 0xFF) / 255.0f : 1.0f;
    out[1] = colourFactor ? ((d.factor >> 8) & 0xFF) / 255.0f : 1.0f;
    out[2] = colourFactor ? (d.factor & 0xFF) / 255.0f : 1.0f;
    out[3] = alphaFactor ? ((d.factor >> 24) & 0xFF) / 255.0f : 1.0f;
}
