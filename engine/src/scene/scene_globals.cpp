#include "scene/scene_globals.h"

namespace SG {

int runtimeMode = 0;

}  // namespace SG
