/*
 * Reads a sprite's description from a Lua table or an XML element into one SpriteDescription, then
 * turns its frames into textures and rectangles. Both forms share the template readers and differ
 * only in how they walk the mesh vertices. The script loaders open the table, run the caller's
 * callback on it and close it again. loadDescribedFrames has to run before describedSize, which
 * falls back on the first rectangle and on texture 0 of the render data.
 */
#include "drawing/sprite_table.h"

#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "drawing/render_data.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"
#include "data_readers/xml_data_reader.h"

namespace QN {

namespace {

const Color kWhite(255, 255, 255, 255);

// The cast matches the argument to %u, as size_t may be wider than unsigned. Index 2 of "Image"
// gives "Image2".
std::string indexedKey(const char* prefix, size_t index) { return formatString("%s%u", prefix, static_cast<unsigned>(index)); }

// The keys both forms share, read in the tables' order; Reader is LuaScript or
// XmlDataReader, whose getters have the same shape.
template <typename Reader>
void readCommonHead(Reader& reader, SpriteDescription* d) {
    // Each default is stored before its getter because the getter's result is not checked, so a
    // reused description starts from known values.
    d->pos = Vector2<float>();
    reader.getVector2("Pos", &d->pos);
    d->mirrorH = false;
    reader.getBool("MirrorH", &d->mirrorH);
    d->mirrorV = false;
    reader.getBool("MirrorV", &d->mirrorV);
    d->angle = 0.0f;
    reader.getFloat("Angle", &d->angle);
}

template <typename Reader>
void readColor(Reader& reader, SpriteDescription* d) {
    if (!reader.getColor("Color", &d->color)) d->color = kWhite;
}

template <typename Reader>
void readBlendMode(Reader& reader, SpriteDescription* d) {
    std::string blend;
    // A missing key and an unknown word both end as 0.
    d->blendMode = reader.getString("BlendMode", &blend) ? parseBlendMode(blend) : 0;
}

template <typename Reader>
void readFrames(Reader& reader, SpriteDescription* d) {
    unsigned paired = 0;
    d->pairedTextures = reader.getUnsigned("ETC1PairedTextures", &paired) ? paired : 0;
    d->frames.clear();
    // Numbering starts at 0 and the first missing image ends the list: with Image0, Image1 and
    // Image3 present, two frames are read.
    for (size_t i = 0;; ++i) {
        SpriteFrameDescription frame;
        if (!reader.getString(indexedKey("Image", i).c_str(), &frame.image)) break;
        if (!reader.getString(indexedKey("Package", i).c_str(), &frame.package)) frame.package = "default";
        frame.hasSrcRect = reader.getRect(indexedKey("SrcRect", i).c_str(), &frame.srcRect);
        if (!frame.hasSrcRect) frame.srcRect = Rect();
        d->frames.push_back(frame);
    }
}

template <typename Reader>
void readPlacement(Reader& reader, SpriteDescription* d) {
    // When a flag is false the matching vector gets no default here, so users must test the flag
    // before reading it.
    d->hasSize = reader.getVector2("Size", &d->size);
    d->hasRotCenter = reader.getVector2("rotCenter", &d->rotCenter);
    if (!reader.getRect("ClipRect", &d->clipRect)) d->clipRect = Rect(0.0f, 0.0f, 1024.0f, 768.0f);
}

template <typename Reader>
void readMeshSize(Reader& reader, SpriteDescription* d) {
    int sizeX = 0;
    int sizeY = 0;
    // An open mesh table without a size gives 0 on that axis, replacing the 1 set by
    // readAllButVertices.
    if (!reader.getInt("sizeX", &sizeX)) sizeX = 0;
    if (!reader.getInt("sizeY", &sizeY)) sizeY = 0;
    d->sizeX = sizeX;
    d->sizeY = sizeY;
}

template <typename Reader>
void readVertex(Reader& reader, SpriteMeshVertexDescription* v, const Color& absentColor) {
    unsigned value = 0;
    v->x = reader.getUnsigned("x", &value) ? value : 0;
    v->y = reader.getUnsigned("y", &value) ? value : 0;
    if (!reader.getVector2("Pos", &v->pos)) v->pos = Vector2<float>();
    // The fallback colour is a parameter because the two forms differ: Lua passes Color(), XML
    // passes white.
    if (!reader.getColor("Color", &v->color)) v->color = absentColor;
}

// Both forms: everything before the mesh's vertices. True when the mesh table is open,
// its vertices to follow.
template <typename Reader>
bool readAllButVertices(Reader& reader, SpriteDescription* d, bool readMesh) {
    readCommonHead(reader, d);
    if (!readMesh) readColor(reader, d);  // the fast sprite reads its colour here
    readBlendMode(reader, d);
    readFrames(reader, d);
    readPlacement(reader, d);
    if (readMesh) readColor(reader, d);
    // These values describe a sprite without a mesh, a single cell, and clear out any earlier
    // vertices.
    d->hasMesh = false;
    d->sizeX = 1;
    d->sizeY = 1;
    d->vertices.clear();
    // False also means that no table was left open, so the caller must return without closing one.
    // After true the caller has to close the mesh table.
    if (!readMesh || !reader.openTable("Mesh")) return false;
    d->hasMesh = true;
    readMeshSize(reader, d);
    return true;
}

}  // namespace

// The match is exact and case-sensitive, so "Add" gives 0.
int parseBlendMode(const std::string& text) {
    if (text == "color") return 1;
    if (text == "add") return 2;
    return 0;
}

void readSpriteTable(LuaScript& script, SpriteDescription* d, bool readMesh) {
    if (!readAllButVertices(script, d, readMesh)) return;
    if (script.openTable("Vertecies")) {
        for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
            // Entries that do not open as a table are skipped before anything needs closing; each
            // one that opens is closed before the iterator moves on.
            if (!script.openCurrentTable()) continue;
            SpriteMeshVertexDescription v;
            readVertex(script, &v, Color());
            d->vertices.push_back(v);
            script.closeTable();
        }
        script.closeTable();
    }
    // Closes the mesh table opened in readAllButVertices, whether or not it held vertices.
    script.closeTable();
}

void readSpriteTable(XmlDataReader& reader, SpriteDescription* d, bool readMesh) {
    if (!readAllButVertices(reader, d, readMesh)) return;
    if (reader.openTable("Vertecies")) {
        for (XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            // Vertices are read straight from the reader at each step, with no open and close per
            // entry as in the Lua form.
            SpriteMeshVertexDescription v;
            readVertex(reader, &v, kWhite);
            d->vertices.push_back(v);
        }
        reader.closeTable();
    }
    reader.closeTable();
}

void loadSpriteScript(const char* file, const char* table, const char* package, const char* source,
                      const std::function<void(LuaScript&)>& read) {
    LuaScript script;
    if (!script.load(file, package)) {
        reportAssert("QN", formatString("Failed to load script '%s' from package '%s' ", file, package), source,
                     __LINE__);
    }
    if (!script.openTable(table)) {
        reportAssert("QN",
                     formatString("Failed to open table '%s' in script '%s' from package '%s' ", table, file, package),
                     source, __LINE__);
    }
    // The callback runs with the table open and must close whatever it opens itself, so that the
    // close below applies to this table.
    read(script);
    script.closeTable();
}

int tryLoadSpriteScript(const char* file, const char* table, const char* package,
                        const std::function<void(LuaScript&)>& read) {
    LuaScript script;
    // The table is tried only after the script has loaded. On either failure the callback is not
    // run, and the result is 1, the value SpriteManager tests for in tryLoadSprite.
    if (!script.load(file, package) || !script.openTable(table)) {
        log("ERROR: Failed to load sprite %s %s", file, table);
        return 1;
    }
    read(script);
    script.closeTable();
    return 0;
}

Texture* spriteTextureOrFatal(const char* name, const char* package, const char* source) {
    Texture* texture = TextureManager::getInstance()->getTexture(name, package);
    if (texture == nullptr) reportAssert("QN", "Failed to load texture", source, __LINE__);
    return texture;
}

std::vector<Rect> loadDescribedFrames(const SpriteDescription& description, RenderData* data, const char* source) {
    std::vector<Rect> frames;
    for (size_t i = 0; i < description.frames.size(); ++i) {
        const SpriteFrameDescription& frame = description.frames[i];
        Texture* texture = spriteTextureOrFatal(frame.image.c_str(), frame.package.c_str(), source);
        // Added before the rectangle is worked out, because the first frame's fallback asks the
        // render data for texture 0.
        data->addTexture(texture);
        Rect rect = frame.srcRect;
        if (!frame.hasSrcRect) {
            if (i > 0) {
                // Later frames without a rectangle reuse the first frame's, whatever the size of
                // their own texture. frames[0] exists by then, as each pass adds one entry.
                rect = frames[0];
            } else {
                const Texture* first = data->getTexture(0);
                rect = Rect(0.0f, 0.0f, first != nullptr ? static_cast<float>(first->getWidth()) : 0.0f,
                            first != nullptr ? static_cast<float>(first->getHeight()) : 0.0f);
            }
        }
        frames.push_back(rect);
    }
    return frames;
}

Vector2<float> describedSize(const SpriteDescription& description, const RenderData* data,
                             const std::vector<Rect>& frames) {
    // A described size wins. Otherwise the first frame's extent is used, not the whole texture's,
    // and with no texture or no frames the result is a default vector.
    if (description.hasSize) return description.size;
    if (data->getTexture(0) != nullptr && !frames.empty()) {
        return Vector2<float>(frames[0].getWidth(), frames[0].getHeight());
    }
    return Vector2<float>();
}

}  // namespace QN
