#include "ingame_ui/hint_panel.h"

namespace HOG {

int HintPanel::findHint(HintInfo& info) {
    info = HintInfo();
    return 1;
}

void HintPanel::searchViewForHint(View*, HintInfo&, uint32_t, View*, IBaseAreaTrigger*, bool) {}

void HintPanel::logHintInfo(const HintInfo&, double) {}

int32_t HintPanel::priorityKey(IBaseAreaTrigger*, ViewFactory*) { return 10000; }

}  // namespace HOG
