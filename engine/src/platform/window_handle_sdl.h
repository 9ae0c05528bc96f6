#pragma once

#include "platform/window_handle.h"

struct SDL_Window;

namespace QN::platform {

// Inside the layer a window handle is the SDL window it was made from.
inline SDL_Window* sdlWindow(WindowHandle window) { return reinterpret_cast<SDL_Window*>(window); }
inline WindowHandle windowHandle(SDL_Window* window) { return reinterpret_cast<WindowHandle>(window); }

}  // namespace QN::platform
