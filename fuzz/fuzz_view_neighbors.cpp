// Feeds arbitrary bytes to the view database's neighbour reader as "view_neighbors_xml",
// over a fixed set of views named as the demo names them, then checks every list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "fuzz_target.h"
#include "game_state/view_factory.h"
#include "xml_fuzz_input.h"
#include "xml_test_files.h"

namespace {

const char* const kViewNames[] = {"location01", "town", "town-desk", "gallery", "forest", "cave", "mine", ""};

struct Environment {
    Environment() {
        std::string views;
        int index = 0;
        for (const char* name : kViewNames) {
            views += xmltest::listEntry(
                index, std::string("<name v=\"") + name + "\"/><id v=\"" + std::to_string(index + 1) + "\"/>");
            ++index;
        }
        files.addFile("views_xml", "<root><views>" + views + "</views></root>");
        factory.loadViews();
    }
    xmltest::XmlEnvironment files;
    HOG::ViewFactory factory;
};

}  // namespace

QN_FUZZ_TARGET(view_neighbors, data, size) {
    static Environment* environment = new Environment;
    std::string copy;
    pugi::xml_document parsed;
    if (!fuzzxml::readerTakes(data, size, copy, parsed)) return 0;
    environment->files.addFile("view_neighbors_xml", std::string(reinterpret_cast<const char*>(data), size));
    HOG::ViewFactory& factory = environment->factory;
    // The lists grow with every load, so each input starts from freshly built views.
    factory.clear();
    factory.loadViews();
    factory.loadNeighbours();
    const std::vector<HOG::View*>& views = factory.getViews();
    for (HOG::View* view : views) {
        fuzztarget::check(view->getNeighbourCount() >= 0 && view->getNeighbourCount() <= HOG::View::kStoredNeighbours);
        for (int32_t i = 0; i < view->getNeighbourCount(); ++i) {
            fuzztarget::check(std::find(views.begin(), views.end(), view->getNeighbour(i)) != views.end());
        }
    }
    return 0;
}
