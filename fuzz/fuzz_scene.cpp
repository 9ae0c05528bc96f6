// Feeds arbitrary bytes to the scene loader as a scene file. Every "filename" the input
// names is served as a small PNG, so image sprites load instead of stopping at the
// missing-texture error (fatal by design), and sprite tables fail to read and are dropped.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "fuzz_target.h"
#include "memory_files.h"
#include "scene/marker.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "texture_fuzz_input.h"
#include "xml_fuzz_input.h"

namespace {

std::string gInput;

struct Environment : fuzzxml::SingleFileEnvironment {
    Environment() : SingleFileEnvironment("fuzz_scene", "/__fuzz_input__.xml", &gInput) {
        fileSystem.addReader(new testfiles::StringFileReader(fuzztexture::kPath, &fuzztexture::png()));
        // A sprite object without "filename" asks for the texture "".
        fuzztexture::serve(fileSystem, "", "default");
    }
    QN::TextureManager textures;
    QN::SpriteManager<QN::Sprite> sprites;
};

void listFileNames(pugi::xml_node node, QN::FileSystem& fileSystem, int depth) {
    if (depth > 256) return;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (pugi::xml_attribute name = child.attribute("filename")) {
            fuzztexture::serve(fileSystem, name.value(), "default");
        }
        listFileNames(child, fileSystem, depth + 1);
    }
}

}  // namespace

QN_FUZZ_TARGET(scene, data, size) {
    static Environment* environment = new Environment;
    if (size > 256 * 1024) return 0;
    gInput.assign(reinterpret_cast<const char*>(data), size);
    pugi::xml_document names;
    if (names.load_buffer(gInput.data(), gInput.size())) listFileNames(names, environment->fileSystem, 0);
    SG::ISceneNode* root = SG::loadScene("fuzz_scene");
    if (root != nullptr) {
        root->update(0.05f);
        root->play(true);
        root->update(0.5f);
        for (unsigned i = 0; i < root->getMarkerCount(); ++i) root->getMarkerAt(i)->play(true);
        root->update(0.5f);
    }
    delete root;
    return 0;
}
