// Feeds arbitrary bytes to the scene loader as a scene file. Every "filename" the input
// names is served as a small PNG, so image sprites load instead of stopping at the
// missing-texture error (fatal by design), and sprite tables fail to read and are dropped.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "engine_allocators.h"
#include "file_system.h"
#include "log_system.h"
#include "memory_files.h"
#include "scene/marker.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "texture_manager.h"

namespace {

std::string gInput;

// 2 x 2 opaque red, RGBA.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x60, 0x0c, 0x00, 0x47, 0xca, 0x07,
    0xf9, 0x67, 0x59, 0x6e, 0xb7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const std::string gPng(reinterpret_cast<const char*>(kPng), sizeof(kPng));

struct Environment {
    Environment() {
        allocators.createAllocators();
        fileSystem.addReader(new testfiles::StringFileReader("/__fuzz_input__.xml", &gInput));
        fileSystem.addReader(new testfiles::StringFileReader("/__fuzz_texture__.png", &gPng));
        fileSystem.setPath("fuzz_scene", "/__fuzz_input__.xml", "default");
        // A sprite object without "filename" asks for the texture "".
        fileSystem.setPath("", "/__fuzz_texture__.png", "default");
    }
    QN::LogSystem logSystem;
    QN::EngineAllocators allocators;
    QN::FileSystem fileSystem;
    QN::TextureManager textures;
    QN::SpriteManager<QN::Sprite> sprites;
};

void listFileNames(pugi::xml_node node, QN::FileSystem& fileSystem, int depth) {
    if (depth > 256) return;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (pugi::xml_attribute name = child.attribute("filename")) {
            fileSystem.setPath(name.value(), "/__fuzz_texture__.png", "default");
        }
        listFileNames(child, fileSystem, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
