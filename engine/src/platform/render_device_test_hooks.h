#pragma once

// Test hooks that the render device's creation reads: tests use them to see the
// fall-backs and the missing capabilities that this machine's driver never shows.
namespace QN::platform {

struct RenderDeviceTestHooks {
    bool failHardware = false;  // creating with this vertex processing fails
    bool failMixed = false;
    bool failSoftware = false;
    bool hidePixelShader14 = false;  // caps report no pixel shader 1.4
    bool hideVertexShader11 = false;
    bool noDepthStencilD24S8 = false;
};
RenderDeviceTestHooks& renderDeviceTestHooks();

}  // namespace QN::platform
