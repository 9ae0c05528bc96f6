#pragma once

#include <cstdint>

namespace QN {

namespace platform {
class DevicePixelShader;
class DeviceVertexShader;
}  // namespace platform

class RenderSystemDX8;
class RenderSystem;

class VertexShaderDX8 {
public:
    virtual ~VertexShaderDX8();

    bool isValid() const { return mValid != 0; }
    platform::DeviceVertexShader* getHandle() const { return mHandle; }

protected:
    friend class RenderSystemDX8;
    friend class RenderSystem;
    platform::DeviceVertexShader* mHandle = nullptr;
    uint8_t mValid = 0;
};

// The vertex shader part of a shader program.
class VertexShader : public VertexShaderDX8 {
public:
    ~VertexShader() override;
};

class ShaderProgramDX8 {
public:
    virtual ~ShaderProgramDX8();

protected:
    friend class RenderSystemDX8;
    friend class RenderSystem;
    platform::DevicePixelShader* mPixelShader = nullptr;
    uint8_t mPixelShaderValid = 0;
    VertexShader mVertexShader;
    uint8_t mValid = 0;
};

// An optional pixel shader with an optional vertex shader. Destroying the object leaves
// its device shaders alone: owners give them back through
// RenderSystem::deleteShaderProgram first.
class ShaderProgram : public ShaderProgramDX8 {
public:
    ~ShaderProgram() override;

    // True after the last load or creation succeeded.
    bool isValid() const { return mValid != 0; }
    bool hasPixelShader() const { return mPixelShaderValid != 0; }
    platform::DevicePixelShader* getPixelShaderHandle() const { return mPixelShader; }
    VertexShader& getVertexShader() { return mVertexShader; }
    const VertexShader& getVertexShader() const { return mVertexShader; }
};

// Which constant file a handle writes: the vertex shader's c0..c95 or the pixel shader's
// c0..c7. The same register number names a different constant in each.
enum class ShaderStage : uint8_t { Vertex, Pixel };

// A shader constant register. A handle counts only once resolved: register 0
// ("projMat") is as good as any other.
struct ShaderConstantHandle {
    uint32_t reg = 0;
    bool resolved = false;
    ShaderStage stage = ShaderStage::Vertex;
};

}  // namespace QN
