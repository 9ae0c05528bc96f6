#pragma once

namespace SG {

class ISceneNode;

// The scene module's switch: 0 in tools, 1 in the running game (looped play ranges loop,
// sprite descriptions come from the XML cache, particle nodes fade with the node).
extern int runtimeMode;

// The mask node of the drawing in progress; each whole-tree render starts without one.
extern ISceneNode* currentMask;

}  // namespace SG
