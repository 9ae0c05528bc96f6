/*
 * Turns the shader state of the device into a linked OpenGL program. currentProgram takes the
 * shaders that were set, or writes and compiles GLSL for the fixed-function states where none is
 * set, then finds or links the program for that pair. Stages and programs are cached: vertex
 * stages by vertex format, fragment stages by a packed key of the texture stage states, programs
 * by the ids of both stages. Constants are only stored and given a new version here; sending them
 * is left to the code that draws.
 */
#include "platform/render_device_gl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/log_sink.h"
#include "platform/shader_interface.h"

// The device's programs: shaders from GLSL, the fixed-function stages written for the
// states in force, and the programs that pair them.
namespace QN::platform {

namespace {

int ts(TextureStageState state) { return static_cast<int>(state); }

// OpenGL matches the outputs of one stage with the inputs of the next by name and type, so both
// fixed-function stages take their declarations from this one list. Each declaration must end in a
// newline, the last one too, because declareVaryings looks for it to find the end.
const char* kVaryings =
    "vec4 qn_Color0;\nvec4 qn_Color1;\nvec4 qn_TexCoord0;\nvec4 qn_TexCoord1;\nvec4 qn_TexCoord2;\n"
    "vec4 qn_TexCoord3;\nvec4 qn_TexCoord4;\nvec4 qn_TexCoord5;\nvec4 qn_TexCoord6;\nvec4 qn_TexCoord7;\n";

// Puts the qualifier before each declaration: with "out", the first line becomes "out vec4
// qn_Color0;".
std::string declareVaryings(const char* qualifier) {
    std::string out;
    const char* p = kVaryings;
    while (*p != '\0') {
        const char* end = std::strchr(p, '\n');
        out += qualifier;
        out += ' ';
        out.append(p, end + 1);
        p = end + 1;
    }
    return out;
}

}  // namespace

// Returns 0 on failure, with the compiler's log in error and the shader object already deleted. It
// logs nothing itself, so reporting is up to the caller.
unsigned RenderDeviceGL::compile(unsigned type, const std::string& source, std::string& error) {
    const GLuint shader = gl.CreateShader(type);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The length can be 0 when there is no log; one character at least keeps the buffer a
        // valid empty string.
        std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
        gl.GetShaderInfoLog(shader, length, nullptr, info.data());
        // The reported length counts the closing null, so assigning through c_str() drops it from
        // the message.
        error = info.c_str();
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

DevicePixelShader* RenderDeviceGL::createPixelShader(const std::string& glsl, std::string& error) {
    // The low two bytes hold the major and minor version: 0x0104 is 1.4, and a device reporting
    // 0xFFFF0200, version 2.0, passes.
    if (mCaps.pixelShaderVersion < 0xFFFF0104u) {
        error = "pixel shader 1.4 is not supported";
        return nullptr;
    }
    const unsigned name = compile(GL_FRAGMENT_SHADER, glsl, error);
    if (name == 0) return nullptr;
    return new PixelShaderGL(this, name, mNextStageId++);
}

DeviceVertexShader* RenderDeviceGL::createVertexShader(const VertexDeclaration& declaration, const std::string& glsl,
                                                 uint32_t usage, std::string& error) {
    if (mCaps.vertexShaderVersion < 0xFFFE0101u) {
        error = "vertex shader 1.1 is not supported";
        return nullptr;
    }
    // Checked before compiling, so a refused declaration leaves no shader object behind.
    if (declaration.empty()) {
        error = "empty vertex declaration";
        return nullptr;
    }
    const unsigned name = compile(GL_VERTEX_SHADER, glsl, error);
    if (name == 0) return nullptr;
    auto* shader = new VertexShaderGL(this, name, mNextStageId++, declaration);
    shader->mUsage = usage;
    return shader;
}

// Only stores the pointer; the program is chosen in currentProgram. Null goes back to the
// fixed-function fragment stage. The cast is unchecked, so the shader has to be one made by this
// kind of device.
DeviceResult RenderDeviceGL::setPixelShader(DevicePixelShader* shader) {
    mPixelShader = static_cast<PixelShaderGL*>(shader);
    return DeviceResult::Ok;
}

// Null goes back to the fixed-function vertex stage, which is then picked by mFvf.
DeviceResult RenderDeviceGL::setVertexShader(DeviceVertexShader* shader) {
    mVertexShader = static_cast<VertexShaderGL*>(shader);
    return DeviceResult::Ok;
}

namespace {

// Copies count registers into a constant file of N, moving its version on so the next
// draw uploads it.
template <int N>
DeviceResult writeConstants(float (&file)[N][4], uint64_t& version, int reg, const float* data, int count) {
    // A range that does not fit is refused whole, before anything is written. With 96 registers,
    // two from register 94 end at 96 and fit; two from 95 end at 97 and fail.
    if (data == nullptr || reg < 0 || count <= 0 || reg + count > N) return DeviceResult::InvalidCall;
    // The rows of the array lie one after another, so a single copy can fill several registers.
    std::memcpy(file[reg], data, sizeof(float) * 4 * static_cast<size_t>(count));
    ++version;
    return DeviceResult::Ok;
}

}  // namespace

DeviceResult RenderDeviceGL::setVertexShaderConstant(int reg, const float* data, int count) {
    return writeConstants(mConstants, mConstantsVersion, reg, data, count);
}

DeviceResult RenderDeviceGL::setPixelShaderConstant(int reg, const float* data, int count) {
    return writeConstants(mPixelConstants, mPixelConstantsVersion, reg, data, count);
}

// Must run before the shader's memory is reused, since the current shader is held by plain
// pointer. Programs linked with the shader go as well, as their key can no longer come up. Pairs
// in mFailedPrograms may stay, because ids are not given out again.
void RenderDeviceGL::onShaderDestroyed(uint64_t id, bool pixel) {
    if (pixel && mPixelShader != nullptr && mPixelShader->mId == id) mPixelShader = nullptr;
    if (!pixel && mVertexShader != nullptr && mVertexShader->mId == id) mVertexShader = nullptr;
    for (auto it = mPrograms.begin(); it != mPrograms.end();) {
        // The id is looked for only on its own side of the key, vertex first and pixel second.
        if ((pixel ? it->first.second : it->first.first) == id) {
            gl.DeleteProgram(it->second.name);
            it = mPrograms.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops the linked programs but keeps the compiled fixed-function stages, so the next
// currentProgram only has to link again. Pointers it returned earlier are invalid after this.
void RenderDeviceGL::destroyPrograms() {
    for (auto& entry : mPrograms) gl.DeleteProgram(entry.second.name);
    mPrograms.clear();
}

RenderDeviceGL::FixedStage* RenderDeviceGL::fixedVertexStage(uint32_t fvf) {
    auto found = mFixedVertexStages.find(fvf);
    if (found != mFixedVertexStages.end()) return &found->second;
    int reg = 1;
    // Locations are given in this order to the elements present, with position at 0. A format with
    // normal and texture coordinates but no colour puts the coordinates at 2: the normal takes
    // location 1 although the shader does not read it. The code that sets up the attributes must
    // count the same way.
    const int normal = (fvf & FVF_NORMAL) != 0 ? reg++ : -1;
    const int color = (fvf & FVF_DIFFUSE) != 0 ? reg++ : -1;
    const int texcoord = (fvf & FVF_TEX1) != 0 ? reg++ : -1;
    (void)normal;
    std::string source = "#version 330 core\nlayout(location = 0) in vec4 aPosition;\n";
    if (color >= 0) source += "layout(location = " + std::to_string(color) + ") in vec4 aColor;\n";
    if (texcoord >= 0) source += "layout(location = " + std::to_string(texcoord) + ") in vec4 aTexCoord;\n";
    source += "uniform mat4 qn_Transform;\nuniform vec4 qn_ClipAdjust;\n" + declareVaryings("out");
    source += "void main() {\n  vec4 p = qn_Transform * vec4(aPosition.xyz, 1.0);\n";
    // White stands in for a missing colour, so modulating a texture with it leaves the texture
    // unchanged.
    source += color >= 0 ? "  qn_Color0 = aColor;\n" : "  qn_Color0 = vec4(1.0);\n";
    source += "  qn_Color1 = vec4(0.0);\n";
    source += texcoord >= 0 ? "  qn_TexCoord0 = vec4(aTexCoord.xy, 0.0, 1.0);\n" : "  qn_TexCoord0 = vec4(0.0, 0.0, 0.0, 1.0);\n";
    // A pixel shader paired with this stage may read any of the eight coordinates, and an output
    // left unwritten would be undefined.
    for (int i = 1; i < 8; ++i) source += "  qn_TexCoord" + std::to_string(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    // The incoming depth runs from 0 to w, while OpenGL clips from -w to w, hence z * 2 - w: with
    // w = 2, depths 0, 1 and 2 become -2, 0 and 2. The x and y adjustments are multiplied by w so
    // that they are constant offsets after the divide by w.
    source +=
        "  gl_Position = vec4(p.x + qn_ClipAdjust.x * p.w, p.y * qn_ClipAdjust.z + qn_ClipAdjust.y * p.w,\n"
        "                     p.z * 2.0 - p.w, p.w);\n}\n";
    std::string error;
    const unsigned name = compile(GL_VERTEX_SHADER, source, error);
    if (name == 0) {
        log("ERROR: Failed to compile the fixed-function vertex stage: %s", error.c_str());
        return nullptr;
    }
    // The entry is made only after a successful compile. Indexing the map earlier would leave an
    // entry with name 0 that later lookups would return as a finished stage.
    FixedStage& stage = mFixedVertexStages[fvf];
    stage.name = name;
    stage.id = mNextStageId++;
    return &stage;
}

uint32_t RenderDeviceGL::fixedFragmentKey() const {
    uint32_t key = 0;
    for (int stage = 0; stage < kFixedStages; ++stage) {
        const uint32_t* s = mStageStates[stage];
        // Packs one stage into 15 bits. Colour operation 4 with arguments 2 and 1 gives 4 + (2 <<
        // 3) + (1 << 5) = 52, and a bound texture adds 1 << 14, making 16436. Only the presence of
        // a texture counts, so changing from one texture to another needs no new shader.
        // fixedFragmentStage unpacks the same layout, so both must change together.
        uint32_t bits = (s[ts(TextureStageState::ColorOp)] & 7) | (s[ts(TextureStageState::ColorArg1)] & 3) << 3 |
                        (s[ts(TextureStageState::ColorArg2)] & 3) << 5 | (s[ts(TextureStageState::AlphaOp)] & 7) << 7 |
                        (s[ts(TextureStageState::AlphaArg1)] & 3) << 10 |
                        (s[ts(TextureStageState::AlphaArg2)] & 3) << 12 | (mTextures[stage] != nullptr ? 1u : 0u) << 14;
        key |= bits << (15 * stage);
    }
    return key;
}

// The key is the only input, so anything that alters the generated text has to be part of it;
// otherwise two different states would share one shader.
RenderDeviceGL::FixedStage* RenderDeviceGL::fixedFragmentStage(uint32_t key) {
    auto found = mFixedFragmentStages.find(key);
    if (found != mFixedFragmentStages.end()) return &found->second;
    std::string source = "#version 330 core\n" + declareVaryings("in");
    source +=
        "uniform sampler2D qn_Sampler0;\nuniform sampler2D qn_Sampler1;\n"
        "uniform int qn_AlphaTestEnabled;\nuniform float qn_AlphaRef;\n"
        "layout(location = 0) out vec4 qn_FragColor;\n"
        "void main() {\n  vec4 diffuse = qn_Color0;\n  vec4 current = diffuse;\n  vec4 tex;\n";
    // Values other than diffuse and texture read the result of the stage before. In stage 0 that
    // is the diffuse colour, since current starts out as it.
    auto argument = [](uint32_t arg) -> std::string {
        switch (arg) {
            case TA_DIFFUSE: return "diffuse";
            case TA_TEXTURE: return "tex";
            default: return "current";
        }
    };
    // An operation it does not know gives an empty string, which the caller replaces with the
    // current value.
    auto operation = [](uint32_t op, const std::string& a1, const std::string& a2) -> std::string {
        switch (op) {
            case TOP_SELECTARG1: return a1;
            case TOP_SELECTARG2: return a2;
            case TOP_MODULATE: return a1 + " * " + a2;
            case TOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
            case TOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
            case TOP_ADD: return a1 + " + " + a2;
            default: return "";
        }
    };
    for (int stage = 0; stage < kFixedStages; ++stage) {
        const uint32_t bits = (key >> (15 * stage)) & 0x7FFF;
        const uint32_t colorOp = bits & 7, colorArg1 = (bits >> 3) & 3, colorArg2 = (bits >> 5) & 3;
        const uint32_t alphaOp = (bits >> 7) & 7, alphaArg1 = (bits >> 10) & 3, alphaArg2 = (bits >> 12) & 3;
        const bool textured = ((bits >> 14) & 1) != 0;
        // The first disabled colour operation ends the chain, even if a later stage is set up. If
        // that is stage 0, the output is the plain diffuse colour.
        if (colorOp == TOP_DISABLE || colorOp == 0) break;
        const std::string n = std::to_string(stage);
        // A stage without a texture reads white, so an untextured batch shows its colours.
        source += textured ? "  tex = texture(qn_Sampler" + n + ", qn_TexCoord" + n + ".xy);\n" : "  tex = vec4(1.0);\n";
        const std::string c = operation(colorOp, argument(colorArg1) + ".rgb", argument(colorArg2) + ".rgb");
        // A stage may change colour and still pass alpha through unaltered.
        const std::string a = alphaOp == TOP_DISABLE || alphaOp == 0
                                  ? std::string("current.a")
                                  : operation(alphaOp, argument(alphaArg1) + ".a", argument(alphaArg2) + ".a");
        // Clamped after each stage and not just at the end: doubling 0.8 * 0.9 gives 1.44, and the
        // next stage must start from 1.0.
        source += "  current = clamp(vec4(" + (c.empty() ? std::string("current.rgb") : c) + ", " +
                  (a.empty() ? std::string("current.a") : a) + "), 0.0, 1.0);\n";
    }
    // A pixel whose alpha equals the reference is kept. The test is switched by uniforms and is
    // not part of the key, so turning it on or off reuses the same shader.
    source +=
        "  if (qn_AlphaTestEnabled != 0 && current.a < qn_AlphaRef) discard;\n"
        "  qn_FragColor = current;\n}\n";
    std::string error;
    const unsigned name = compile(GL_FRAGMENT_SHADER, source, error);
    if (name == 0) {
        log("ERROR: Failed to compile the fixed-function fragment stage: %s", error.c_str());
        return nullptr;
    }
    FixedStage& stage = mFixedFragmentStages[key];
    stage.name = name;
    stage.id = mNextStageId++;
    return &stage;
}

// Returns null when a stage is missing or the pair does not link. A program found in the cache is
// returned without being made current, so the caller cannot rely on glUseProgram having been
// called.
RenderDeviceGL::Program* RenderDeviceGL::currentProgram() {
    unsigned vertexName = 0, fragmentName = 0;
    uint64_t vertexId = 0, fragmentId = 0;
    // The two sides are chosen independently, so a shader set on one side can be paired with a
    // fixed-function stage on the other.
    if (mVertexShader != nullptr) {
        vertexName = mVertexShader->mName;
        vertexId = mVertexShader->mId;
    } else if (FixedStage* stage = fixedVertexStage(mFvf)) {
        vertexName = stage->name;
        vertexId = stage->id;
    }
    if (mPixelShader != nullptr) {
        fragmentName = mPixelShader->mName;
        fragmentId = mPixelShader->mId;
    } else if (FixedStage* stage = fixedFragmentStage(fixedFragmentKey())) {
        fragmentName = stage->name;
        fragmentId = stage->id;
    }
    if (vertexName == 0 || fragmentName == 0) return nullptr;
    const auto key = std::make_pair(vertexId, fragmentId);
    auto found = mPrograms.find(key);
    if (found != mPrograms.end()) return &found->second;
    if (mFailedPrograms.count(key) != 0) return nullptr;

    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertexName);
    gl.AttachShader(program, fragmentName);
    gl.LinkProgram(program);
    // A linked program no longer needs its shaders. Left attached, a deleted shader would stay
    // alive in OpenGL until the program went too.
    gl.DetachShader(program, vertexName);
    gl.DetachShader(program, fragmentName);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
        gl.GetProgramInfoLog(program, length, nullptr, info.data());
        log("ERROR: Failed to link a shader program: %s", info.c_str());
        gl.DeleteProgram(program);
        mFailedPrograms.insert(key);
        return nullptr;
    }
    ++mStatistics.programLinks;
    // The new entry starts with both constant versions at 0, which marks its uniforms as not yet
    // sent.
    Program& entry = mPrograms[key];
    entry.name = program;
    entry.clipAdjust = gl.GetUniformLocation(program, shader::kClipAdjust);
    entry.transform = gl.GetUniformLocation(program, "qn_Transform");
    // The array is looked up by its first element, then by its plain name in case the shader
    // declares it as something other than an array.
    entry.constants = gl.GetUniformLocation(program, (std::string(shader::kVertexConstants) + "[0]").c_str());
    if (entry.constants < 0) entry.constants = gl.GetUniformLocation(program, shader::kVertexConstants);
    entry.pixelConstants = gl.GetUniformLocation(program, (std::string(shader::kPixelConstants) + "[0]").c_str());
    if (entry.pixelConstants < 0) entry.pixelConstants = gl.GetUniformLocation(program, shader::kPixelConstants);
    entry.alphaTestEnabled = gl.GetUniformLocation(program, shader::kAlphaTestEnabled);
    entry.alphaRef = gl.GetUniformLocation(program, shader::kAlphaRef);
    // glUniform1i writes to the program in use, so this has to come before the loop. The sampler
    // units stay stored in the program, and setting them once after linking is enough.
    gl.UseProgram(program);
    for (int unit = 0; unit < shader::kMaxTextureStages; ++unit) {
        const GLint location =
            gl.GetUniformLocation(program, (std::string(shader::kSamplerPrefix) + std::to_string(unit)).c_str());
        if (location >= 0) gl.Uniform1i(location, unit);
    }
    return &entry;
}

}  // namespace QN::platform
