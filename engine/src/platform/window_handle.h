#pragma once

namespace QN::platform {

// The layer's handle of a window: what a render device draws into and the input follows.
// Code above the layer only passes it on; only the layer knows what it points at.
struct WindowHandleTag;
using WindowHandle = WindowHandleTag*;

}  // namespace QN::platform
