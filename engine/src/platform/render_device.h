#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/matrix4.h"
#include "platform/window_handle.h"

// The render device: the operations of a Direct3D 8 device that the render system,
// its textures and shaders use, with Direct3D's conventions (pixel centres on integer
// coordinates, rows from the top, colours packed 0xAARRGGBB, row-vector matrices).
// Resources are created by the device and deleted by their owner; every call runs on the
// thread that created the device.
namespace QN::platform {

// Results as Direct3D reports them.
enum class DeviceResult {
    Ok,
    DeviceLost,
    DeviceNotReset,
    InvalidCall,
    OutOfVideoMemory,
    OutOfMemory,
    NotAvailable,
};
const char* deviceResultName(DeviceResult result);

enum class VertexProcessing { Hardware, Mixed, Software };

enum class DeviceFormat {
    Unknown,
    A8R8G8B8,
    X8R8G8B8,
    L8,
    A8L8,
    DXT1,
    DXT3,
    DXT5,
    D24S8,
    D16,
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    DeviceFormat format = DeviceFormat::Unknown;
};

struct PresentParameters {
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    DeviceFormat backBufferFormat = DeviceFormat::X8R8G8B8;
    bool enableAutoDepthStencil = true;
    DeviceFormat autoDepthStencilFormat = DeviceFormat::D16;
    bool windowed = true;
    int presentationInterval = 0;  // 0 default (waits for the display), 1 immediate
};

struct DeviceCaps {
    uint32_t pixelShaderVersion = 0;   // 0xFFFF0000 | major << 8 | minor
    uint32_t vertexShaderVersion = 0;  // 0xFFFE0000 | major << 8 | minor
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
};

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

enum class RenderState {
    ZEnable,
    FillMode,
    ZWriteEnable,
    AlphaTestEnable,
    SrcBlend,
    DestBlend,
    CullMode,
    ZFunc,
    AlphaRef,
    AlphaFunc,
    AlphaBlendEnable,
    Lighting,
    StencilEnable,
    StencilFail,
    StencilZFail,
    StencilPass,
    StencilFunc,
    StencilRef,
    StencilMask,
    StencilWriteMask,
    ColorWriteEnable,
    Count,
};

// Values of the render states, with Direct3D's numbers.
enum : uint32_t {
    FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3,
    CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3,
    BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4, BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8, BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    CMP_NEVER = 1, CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4, CMP_GREATER = 5, CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8,
    STENCILOP_KEEP = 1, STENCILOP_ZERO = 2, STENCILOP_REPLACE = 3, STENCILOP_INCRSAT = 4,
    STENCILOP_DECRSAT = 5, STENCILOP_INVERT = 6, STENCILOP_INCR = 7, STENCILOP_DECR = 8,
    COLORWRITE_RED = 1, COLORWRITE_GREEN = 2, COLORWRITE_BLUE = 4, COLORWRITE_ALPHA = 8,
};

enum class TextureStageState {
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    AddressU,
    AddressV,
    AddressW,
    MagFilter,
    MinFilter,
    MipFilter,
    Count,
};

enum : uint32_t {
    TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4, TOP_MODULATE2X = 5,
    TOP_MODULATE4X = 6, TOP_ADD = 7,
    TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2,
    TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3,
    TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2,
};

enum class TransformType { World, View, Projection };


enum class PrimitiveType { TriangleList, TriangleStrip, LineList };

enum class Pool { Default, Managed };

enum : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_WRITEONLY = 0x8,
    USAGE_DYNAMIC = 0x200,
    USAGE_SOFTWAREPROCESSING = 0x10,
};

enum : uint32_t {
    LOCK_READONLY = 0x10,
    LOCK_DISCARD = 0x2000,
    LOCK_NOOVERWRITE = 0x1000,
};

enum : uint32_t {
    CLEAR_TARGET = 1,
    CLEAR_ZBUFFER = 2,
    CLEAR_STENCIL = 4,
};

// Fixed-function vertex bits (the engine's formats 21 and 23 give 0x142 and 0x152).
enum : uint32_t {
    FVF_XYZ = 0x002,
    FVF_NORMAL = 0x010,
    FVF_DIFFUSE = 0x040,
    FVF_TEX1 = 0x100,
};

// One element of a vertex declaration, read from stream 0 at consecutive offsets into
// the input register (attribute location) it names.
enum class VertexElementType { Float2, Float3, Float4, Color };
struct VertexElement {
    int reg = 0;
    VertexElementType type = VertexElementType::Float3;
};
using VertexDeclaration = std::vector<VertexElement>;
// The declaration of the engine's vertex format word 21 or 23 (empty for any other).
VertexDeclaration declarationForVertexFormat(int vertexFormat);
// The declaration the fixed-function bits describe (position, normal, colour, texcoord).
VertexDeclaration declarationForFvf(uint32_t fvf);
int vertexStride(const VertexDeclaration& declaration);

class Surface {
public:
    virtual ~Surface() = default;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual DeviceFormat getFormat() const = 0;
};

struct LockedRect {
    uint8_t* bits = nullptr;
    int pitch = 0;  // bytes per row; for compressed formats, per row of 4 x 4 blocks
};

class DeviceTexture {
public:
    virtual ~DeviceTexture() = default;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual DeviceFormat getFormat() const = 0;
    virtual Pool getPool() const = 0;
    virtual uint32_t getUsage() const = 0;
    // Level 0 only. Without LOCK_DISCARD the locked memory holds the current pixels.
    virtual DeviceResult lockRect(int level, LockedRect& out, uint32_t flags) = 0;
    virtual DeviceResult unlockRect(int level) = 0;
    // The surface of a level, owned by the texture (render-target textures only).
    virtual Surface* getSurfaceLevel(int level) = 0;
};

class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    virtual int getLength() const = 0;
    // size 0 locks from offset to the end.
    virtual DeviceResult lock(int offset, int size, uint8_t** out, uint32_t flags) = 0;
    virtual DeviceResult unlock() = 0;
};

class IndexBuffer {
public:
    virtual ~IndexBuffer() = default;
    virtual int getLength() const = 0;
    virtual DeviceResult lock(int offset, int size, uint8_t** out, uint32_t flags) = 0;
    virtual DeviceResult unlock() = 0;
};

// Shader stages made from GLSL text (the shader assembler turns vs.1.1 / ps.1.4 text
// into GLSL that follows platform/shader_interface.h).
class DevicePixelShader {
public:
    virtual ~DevicePixelShader() = default;
};
class DeviceVertexShader {
public:
    virtual ~DeviceVertexShader() = default;
};

struct DeviceStatistics {
    int drawCalls = 0;         // indexed and plain draws that reached the device
    int indexedDrawCalls = 0;
    int primitives = 0;
    int presents = 0;
    int windowCopies = 0;  // presents that copied a back buffer of another size into the window
    int surfaceCopies = 0;
    int programLinks = 0;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual const DeviceCaps& getDeviceCaps() const = 0;
    virtual VertexProcessing getVertexProcessing() const = 0;
    virtual WindowHandle getWindow() const = 0;

    // Every default-pool resource and every surface handle from getBackBuffer and
    // getDepthStencilSurface must be deleted first (InvalidCall otherwise).
    virtual DeviceResult reset(PresentParameters& parameters) = 0;
    virtual DeviceResult testCooperativeLevel() = 0;
    virtual DeviceResult present() = 0;

    virtual DeviceResult beginScene() = 0;
    virtual DeviceResult endScene() = 0;
    // Clears the viewport of the current target; write masks do not apply.
    virtual DeviceResult clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;

    virtual DeviceResult setRenderState(RenderState state, uint32_t value) = 0;
    virtual uint32_t getRenderState(RenderState state) const = 0;
    virtual DeviceResult setTextureStageState(int stage, TextureStageState state, uint32_t value) = 0;
    virtual uint32_t getTextureStageState(int stage, TextureStageState state) const = 0;
    virtual DeviceResult setTransform(TransformType type, const Matrix4& matrix) = 0;
    virtual DeviceResult setViewport(const Viewport& viewport) = 0;
    virtual Viewport getViewport() const = 0;

    // Textures: Default-pool render targets (USAGE_RENDERTARGET), or managed textures.
    // Null with the reason in result (and logged) when it cannot be created.
    virtual DeviceTexture* createTexture(int width, int height, int levels, uint32_t usage, DeviceFormat format,
                                   Pool pool, DeviceResult* result) = 0;
    virtual DeviceResult setTexture(int stage, DeviceTexture* texture) = 0;

    virtual VertexBuffer* createVertexBuffer(int length, uint32_t usage, uint32_t fvf, Pool pool,
                                             DeviceResult* result) = 0;
    // 16-bit indices.
    virtual IndexBuffer* createIndexBuffer(int length, uint32_t usage, Pool pool, DeviceResult* result) = 0;
    virtual DeviceResult setStreamSource(int stream, VertexBuffer* buffer, int stride) = 0;
    virtual DeviceResult setIndices(IndexBuffer* buffer, int baseVertexIndex) = 0;

    virtual DeviceResult drawPrimitive(PrimitiveType type, int startVertex, int primitiveCount) = 0;
    virtual DeviceResult drawIndexedPrimitive(PrimitiveType type, int minIndex, int vertexCount, int startIndex,
                                              int primitiveCount) = 0;

    // Surfaces: new handles owned by the caller.
    virtual Surface* getBackBuffer(DeviceResult* result) = 0;
    virtual Surface* getDepthStencilSurface(DeviceResult* result) = 0;
    virtual Surface* createDepthStencilSurface(int width, int height, DeviceFormat format, DeviceResult* result) = 0;
    // Resets the viewport to the whole target. A null depth surface draws without depth
    // and stencil.
    virtual DeviceResult setRenderTarget(Surface* color, Surface* depthStencil) = 0;
    // Copies every pixel of one colour surface onto another of the same size and format
    // (Direct3D's CopyRects over the whole surface).
    virtual DeviceResult copySurface(Surface* from, Surface* to) = 0;

    // Fixed-function drawing with the vertex layout of the bits (also unsets any vertex
    // shader).
    virtual DeviceResult setVertexFormat(uint32_t fvf) = 0;

    // Shaders from GLSL. Null with the compiler's text in error on failure.
    virtual DevicePixelShader* createPixelShader(const std::string& glsl, std::string& error) = 0;
    virtual DeviceVertexShader* createVertexShader(const VertexDeclaration& declaration, const std::string& glsl,
                                             uint32_t usage, std::string& error) = 0;
    // Null returns to the fixed-function stage.
    virtual DeviceResult setPixelShader(DevicePixelShader* shader) = 0;
    virtual DeviceResult setVertexShader(DeviceVertexShader* shader) = 0;
    // Vertex-shader constant registers c0..c95, four floats each.
    virtual DeviceResult setVertexShaderConstant(int reg, const float* data, int count) = 0;
    // Pixel-shader constant registers c0..c7, four floats each (a def in the shader text
    // wins over them).
    virtual DeviceResult setPixelShaderConstant(int reg, const float* data, int count) = 0;

    // Test hooks, not Direct3D operations.
    // Lost: the cooperative level reports DeviceLost and present fails with it;
    // NotReset: the cooperative level reports DeviceNotReset; Ok: back to normal. A
    // successful reset returns the device to normal.
    virtual void simulateDeviceState(DeviceResult state) = 0;
    // The next reset fails with the given result (Ok: no failure).
    virtual void simulateResetFailure(DeviceResult result) = 0;
    // Reads pixels of a colour surface as 0xAARRGGBB, rows from the top (X8 formats read
    // alpha 0xFF).
    virtual bool readPixels(Surface* surface, int x, int y, int width, int height, std::vector<uint32_t>& out) = 0;
    virtual DeviceStatistics& statistics() = 0;
};

// The object devices are created from (the counterpart of the Direct3D object).
class RenderDriver {
public:
    virtual ~RenderDriver() = default;
    virtual bool getAdapterDisplayMode(DisplayMode& mode) = 0;
    // Whether a depth-stencil format can be used with the display format.
    virtual bool checkDepthStencilFormat(DeviceFormat displayFormat, DeviceFormat depthFormat) = 0;
    // An OpenGL 3.3 core context on the window (a hidden window of the back-buffer size
    // when null). Hardware asks for an accelerated context, software for any.
    virtual RenderDevice* createDevice(WindowHandle window, VertexProcessing processing, PresentParameters& parameters,
                                       DeviceResult* result) = 0;
};

// Null (with the reason) when the video subsystem cannot be started.
RenderDriver* createRenderDriver(std::string& error);

}  // namespace QN::platform
