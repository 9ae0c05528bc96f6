#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace QN {

class RenderData;
class Texture;

class LuaScript;
class XmlDataReader;

// One "Image<i>" entry of a sprite table with its package and source rectangle.
struct SpriteFrameDescription {
    std::string image;
    std::string package = "default";
    bool hasSrcRect = false;
    Rect srcRect;
};

// One "Vertecies" entry of a "Mesh" table.
struct SpriteMeshVertexDescription {
    uint32_t x = 0;
    uint32_t y = 0;
    Vector2<float> pos;
    Color color;
};

// What a sprite table says, before any texture is looked up. Keys whose default depends
// on the textures ("SrcRect<i>", "Size", "rotCenter") carry a flag saying whether they
// were given. Mesh sizes are kept as read; the loader checks them.
struct SpriteDescription {
    Vector2<float> pos;
    bool mirrorH = false;
    bool mirrorV = false;
    float angle = 0.0f;
    int blendMode = 0;
    uint32_t pairedTextures = 0;
    std::vector<SpriteFrameDescription> frames;
    bool hasSize = false;
    Vector2<float> size;
    bool hasRotCenter = false;
    Vector2<float> rotCenter;
    Rect clipRect{0.0f, 0.0f, 1024.0f, 768.0f};
    Color color{255, 255, 255, 255};
    bool hasMesh = false;
    int32_t sizeX = 0;
    int32_t sizeY = 0;
    std::vector<SpriteMeshVertexDescription> vertices;
};

// "alpha" 0, "color" 1, "add" 2; any other text (capitals included) 0.
int parseBlendMode(const std::string& text);

// Read the open Lua table or the XML element under the reader's cursor. The fast sprite
// has no mesh, so it reads without one. A vertex without "Color" is transparent black in
// the Lua form and opaque white in the XML form, as the files have always been written.
void readSpriteTable(LuaScript& script, SpriteDescription* description, bool readMesh = true);

// Runs a sprite script, hands its open table to read and closes it. A missing script or
// table is fatal, reported with source.
void loadSpriteScript(const char* file, const char* table, const char* package, const char* source,
                      const std::function<void(LuaScript&)>& read);
// The same for the non-fatal loaders: 1 after the log line "ERROR: Failed to load sprite
// FILE TABLE" (read is not called), else 0.
int tryLoadSpriteScript(const char* file, const char* table, const char* package,
                        const std::function<void(LuaScript&)>& read);

// The described frames: each frame's texture is added to data (one that cannot be loaded
// is fatal, reported with source), and its rectangle returned. A frame without SrcRect
// covers the whole first texture when it is frame 0, else repeats frame 0.
std::vector<Rect> loadDescribedFrames(const SpriteDescription& description, RenderData* data, const char* source);
// The drawn size a description gives: its Size, else frame 0's when there is a texture,
// else zero.
Vector2<float> describedSize(const SpriteDescription& description, const RenderData* data,
                             const std::vector<Rect>& frames);
// A texture by name and package; one that cannot be loaded is fatal, reported with source.
Texture* spriteTextureOrFatal(const char* name, const char* package, const char* source);
void readSpriteTable(XmlDataReader& reader, SpriteDescription* description, bool readMesh = true);

}  // namespace QN
