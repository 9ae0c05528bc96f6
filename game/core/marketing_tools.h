// The object behind the marketing entry points: the main menu's rate, tell-friends,
// subscribe and banner buttons and the scripts' gMarketingTools.showInterstitial. This
// game has no marketing panels, so it offers nothing; the entry points only check that it
// exists.
#pragma once

#include "foundation/singleton.h"

namespace HOG {

// The part of the tools that a platform's store would fill.
class MarketingToolsWin {
public:
    virtual ~MarketingToolsWin();
};

class MarketingTools : public MarketingToolsWin, public QN::Singleton<MarketingTools> {
public:
    MarketingTools();
    ~MarketingTools() override;
    MarketingTools(const MarketingTools&) = delete;
    MarketingTools& operator=(const MarketingTools&) = delete;
};

}  // namespace HOG
