// Feeds arbitrary bytes to the sprite table readers: Lua text whose table "sprite" is a
// sprite table, or, when the input starts with '<', an XML file whose element "sprite" is
// one. What was read is checked, then built into a sprite (and, from Lua, a fast sprite)
// with every named texture served as a small PNG, and the sprite's vertices laid out.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "foundation/engine_allocators.h"
#include "drawing/fast_sprite.h"
#include "fuzz_target.h"
#include "lua_text_input.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/sprite_table.h"
#include "texture_fuzz_input.h"
#include "drawing/texture_manager.h"
#include "data_readers/xml_data_reader.h"
#include "xml_fuzz_input.h"

namespace {

std::string gXml;

struct Environment {
    Environment() {
        allocators.createAllocators();
        lua.fileSystem().addReader(new testfiles::StringFileReader(fuzztexture::kPath, &fuzztexture::png()));
        lua.fileSystem().addReader(new testfiles::StringFileReader("/__fuzz_sprites__.xml", &gXml));
    }
    fuzzlua::TextInput lua{"fuzz_sprites_lua"};
    QN::EngineAllocators allocators;
    QN::TextureManager textures;
    QN::SpriteManager<QN::Sprite> sprites;
    QN::SpriteManager<QN::FastSprite> fastSprites;
};

// Records for every claimed vertex would only measure memory.
constexpr uint64_t kMaxVertices = 4096;

// Whether a sprite can be built from the description: a mesh size or a vertex outside the
// mesh ends the program by design.
bool buildable(const QN::SpriteDescription& d) {
    if (!d.hasMesh) return true;
    if (d.sizeX <= 0 || d.sizeY <= 0) return false;
    const uint64_t columns = static_cast<uint64_t>(d.sizeX) + 1;
    const uint64_t count = columns * (static_cast<uint64_t>(d.sizeY) + 1);
    if (count > kMaxVertices) return false;
    for (const QN::SpriteMeshVertexDescription& v : d.vertices) {
        if (static_cast<uint64_t>(v.y) * columns + v.x >= count) return false;
    }
    return true;
}

void serveTextures(const QN::SpriteDescription& d, QN::FileSystem& fileSystem) {
    for (const QN::SpriteFrameDescription& frame : d.frames) fuzztexture::serve(fileSystem, frame.image, frame.package);
}

void layOut(QN::Sprite& sprite) {
    for (size_t i = 0; i < sprite.getFrameCount(); ++i) sprite.getFrameRect(static_cast<int>(i));
    sprite.updateVertices();
    sprite.setScale(QN::Vector2<float>(2.0f, 0.5f));
    sprite.setAngle(30.0f);
    sprite.setClipEnabled(true);
    sprite.updateVertices();
    QN::SpriteVertex quad[4];
    for (uint32_t row = 0; row < sprite.getSizeY(); ++row) {
        for (uint32_t column = 0; column < sprite.getSizeX(); ++column) sprite.buildQuad(column, row, quad);
    }
}

void fromLua(Environment& environment, const uint8_t* data, size_t size) {
    QN::LuaScript script;
    if (!environment.lua.load(script, data, size) || !script.openTable("sprite")) return;
    QN::SpriteDescription description;
    QN::readSpriteTable(script, &description);
    QN::SpriteDescription fast;
    QN::readSpriteTable(script, &fast, false);
    if (!buildable(description)) return;
    serveTextures(description, environment.lua.fileSystem());
    QN::Sprite sprite;
    sprite.loadFromTable(script);
    layOut(sprite);
    QN::FastSprite fastSprite;
    fastSprite.loadFromTable(script);
    script.closeTable();
}

void fromXml(Environment& environment, const uint8_t* data, size_t size) {
    std::string copy;
    pugi::xml_document parsed;
    if (!fuzzxml::readerTakes(data, size, copy, parsed)) return;
    gXml.assign(reinterpret_cast<const char*>(data), size);
    // A Lua input before may have rebuilt the locations.
    environment.lua.fileSystem().setPath("fuzz_sprites_xml", "/__fuzz_sprites__.xml", "default");
    QN::XmlDataReader reader;
    if (!reader.load("fuzz_sprites_xml", "default") || !reader.openTable("sprite")) return;
    QN::SpriteDescription description;
    QN::readSpriteTable(reader, &description);
    if (!buildable(description)) return;
    serveTextures(description, environment.lua.fileSystem());
    QN::Sprite sprite;
    sprite.loadFromXml(reader);
    layOut(sprite);
}

}  // namespace

QN_FUZZ_TARGET(sprite_tables, data, size) {
    static Environment* environment = new Environment;
    if (size > 64 * 1024) return 0;
    if (size > 0 && data[0] == '<') {
        fromXml(*environment, data, size);
    } else {
        fromLua(*environment, data, size);
    }
    return 0;
}
