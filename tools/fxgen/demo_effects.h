#pragma once

#include <string>
#include <vector>

namespace QN {
class ParticleFX;
}

namespace fxgen {

// The effects the demo ships, by file stem (the file is effects/STEM.xml).
const std::vector<std::string>& effectNames();

// Fills an empty effect with the named one; false for a name not in the list.
bool buildEffect(const std::string& name, QN::ParticleFX& fx);

// The effect file's text as the engine's XML output archive writes it, every member
// present; empty for an unknown name. The particle classes must be registered with the
// object factory (the particle system does that), or "class_name" comes out empty.
std::string writeEffect(const std::string& name);

}  // namespace fxgen
