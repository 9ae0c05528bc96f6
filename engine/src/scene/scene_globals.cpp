/*
 * Gives the scene module's two globals their storage and start values.
 */
#include "scene/scene_globals.h"

namespace SG {

int runtimeMode = 0;
ISceneNode* currentMask = nullptr;

}  // namespace SG
