// Feeds arbitrary bytes as the "MinigameConfig" file of every puzzle minigame class the view
// factory builds, one after another. Each is entered on a view whose scene holds a node for
// every name the file gives, with key frames, and played: a press, a drag and a release on
// every node, a skip, leaving and entering again. Whatever the file says, no reader and no
// frame may read out of range.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "fuzz_target.h"
#include "game.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "game_state/view_factory.h"
#include "view_world_fixture.h"
#include "xml_fuzz_input.h"

namespace {

std::string gConfig;
std::string gViews;
std::string gScene;
std::string gScript;

// Every value of the file that could name a node, once each, in the order met.
void collectNames(pugi::xml_node node, std::vector<std::string>& names, std::set<std::string>& seen) {
    for (pugi::xml_node child : node.children()) {
        const std::string value = child.attribute("v").value();
        bool plain = !value.empty() && value.size() < 32;
        for (char c : value) plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        if (plain && names.size() < 64 && seen.insert(value).second) names.push_back(value);
        collectNames(child, names, seen);
    }
}

// Plain nodes, each keyed at frames 0, 10, 20, 30 and 40 and placed on a diagonal, so a
// click at a node's corner lands on it.
std::string sceneOf(const std::vector<std::string>& names) {
    std::string text = "<Scene>";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string x = std::to_string(20 * i), y = std::to_string(10 * i);
        text += "<Object name=\"" + names[i] + "\"><Parameters X=\"" + x + "\" Y=\"" + y +
                "\" Z=\"0.5\" scaleX=\"1\" scaleY=\"1\" R=\"1\" G=\"1\" B=\"1\" A=\"1\" Enable=\"1\"/><frames loop=\"0\">";
        for (int f = 0; f <= 40; f += 10) {
            text += "<frame StartFrame=\"" + std::to_string(f) + "\"><Attributes X=\"" + x + "\" Y=\"" + y +
                    "\" Z=\"0.5\" scaleX=\"1\" scaleY=\"1\" R=\"1\" G=\"1\" B=\"1\" A=\"1\"/></frame>";
        }
        text += "</frames></Object>";
    }
    return text + "</Scene>";
}

HOG::InputSnapshot pointer(int32_t x, int32_t y) {
    HOG::InputSnapshot input;
    input.pointerX = x;
    input.pointerY = y;
    input.pressX = x;
    input.pressY = y;
    input.valid = 1;
    return input;
}

void frame(HOG::View* view, HOG::InputSnapshot input) {
    input.anyInput = input.leftPressed | input.leftReleased | input.leftDown;
    view->processInput(input);
    view->update(1.0f / 60.0f);
}

void play(HOG::View* view, size_t nodes) {
    for (size_t i = 0; i < nodes; ++i) {
        const int32_t x = static_cast<int32_t>(20 * i), y = static_cast<int32_t>(10 * i);
        HOG::InputSnapshot press = pointer(x, y);
        press.leftPressed = 1;
        press.leftDown = 1;
        frame(view, press);
        HOG::InputSnapshot held = pointer(x + 15, y + 25);
        held.leftDown = 1;
        frame(view, held);
        HOG::InputSnapshot release = pointer(x + 20, y + 10);
        release.leftReleased = 1;
        frame(view, release);
        release = pointer(x, y);
        release.leftReleased = 1;
        frame(view, release);
    }
    for (int i = 0; i < 30; ++i) frame(view, pointer(0, 0));
}

}  // namespace

QN_FUZZ_TARGET(minigame_config, data, size) {
    static auto* environment = [] {
        auto* made = new fuzzxml::SingleFileEnvironment("puzzle_config_xml", "/__fuzz_minigame__.xml", &gConfig);
        made->fileSystem.addReader(new testfiles::StringFileReader("/__fuzz_views__.xml", &gViews));
        made->fileSystem.setPath("views_xml", "/__fuzz_views__.xml", "default");
        made->fileSystem.addReader(new testfiles::StringFileReader("/__fuzz_scene__.xml", &gScene));
        made->fileSystem.setPath("puzzle_scene_xml", "/__fuzz_scene__.xml", "default");
        made->fileSystem.addReader(new testfiles::StringFileReader("/__fuzz_views__.lua", &gScript));
        made->fileSystem.setPath("views_lua", "/__fuzz_views__.lua", "default");
        return made;
    }();
    (void)environment;
    std::string copy;
    pugi::xml_document parsed;
    if (!fuzzxml::readerTakes(data, size, copy, parsed)) return 0;
    gConfig.assign(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    std::set<std::string> seen;
    collectNames(parsed, names, seen);
    gScene = sceneOf(names);

    for (int32_t c = 0; c < HOG::ViewFactory::kExtensionClassCount; ++c) {
        const char* className = HOG::ViewFactory::getExtensionClassName(c);
        gViews = "<root><views><v0><name v=\"puzzle\"/><id v=\"9\"/><extensionName v=\"" + std::string(className) +
                 "\"/><extensionConfigFile v=\"puzzle_config_xml\"/><sceneFile v=\"puzzle_scene_xml\"/></v0></views></root>";
        viewfixture::LuaViewHost host;
        HOG::ViewFactory factory;
        host.factory = &factory;
        viewfixture::setAllTriggerClasses<viewfixture::PlainTrigger>(factory);
        factory.loadViews();
        if (factory.getViews().empty()) continue;
        HOG::View* view = factory.getViews()[0];
        HOG::IViewExtension* extension = view->getExtension();
        // Only the puzzles: the hidden-object scene and the dialog read other sections.
        if (extension == nullptr || extension->getKind() != static_cast<int32_t>(HOG::ViewExtensionKind::VEK_MINIGAME)) {
            continue;
        }
        view->load();
        view->activate();
        play(view, names.size());
        extension->mSkipRequested = 1;
        play(view, 0);
        view->deactivate();
        view->activate();
        play(view, names.size() < 4 ? names.size() : 4);
        view->deactivate();
        view->unload();
    }
    return 0;
}
