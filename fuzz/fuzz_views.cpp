// Feeds arbitrary bytes to the view database's reader as "views_xml", then drives every
// trigger that was built through its actions, checking what the records promise.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "fuzz_target.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view_factory.h"
#include "xml_fuzz_input.h"

namespace {

std::string gInput;

}  // namespace

QN_FUZZ_TARGET(views, data, size) {
    static auto* environment = new fuzzxml::SingleFileEnvironment("views_xml", "/__fuzz_views__.xml", &gInput);
    (void)environment;
    std::string copy;
    pugi::xml_document parsed;
    if (!fuzzxml::readerTakes(data, size, copy, parsed)) return 0;
    // Running out of any pool ends the program by design.
    pugi::xml_node views = parsed.child("root").child("views");
    const size_t viewCount = fuzzxml::countEntries(views);
    if (viewCount > static_cast<size_t>(HOG::ViewFactory::kMaxExtensions)) return 0;
    size_t triggerCount = 0;
    for (size_t v = 0; v < viewCount; ++v) {
        triggerCount += fuzzxml::countEntries(views.child(("v" + std::to_string(v)).c_str()).child("areaTriggers"));
    }
    if (triggerCount > static_cast<size_t>(HOG::ViewFactory::kMaxTriggers)) return 0;

    gInput.assign(reinterpret_cast<const char*>(data), size);
    HOG::ViewFactory factory;
    factory.loadViews();
    fuzztarget::check(factory.getViews().size() <= viewCount);
    for (HOG::IBaseAreaTrigger* trigger : factory.getTriggers()) {
        fuzztarget::check(trigger->getType() >= 0 && trigger->getType() < HOG::ViewFactory::kTriggerTypeCount);
        fuzztarget::check(std::memchr(trigger->getGlowEffectName(), '\0', HOG::IBaseAreaTrigger::kNameSize) != nullptr);
        trigger->invokeOnActivate();
        trigger->canInteract();
        trigger->onInventoryItemApplied("key");
        trigger->onObjectApplied(1);
        trigger->onClick();
    }
    return 0;
}
