// The object behind the marketing entry points: the main menu's rate, tell-friends,
// subscribe and banner buttons and the scripts' gMarketingTools.showInterstitial. This
// game has no marketing panels, so it offers nothing; the entry points only check that it
// exists.
#pragma once

#include "foundation/singleton.h"

namespace HOG {

// The part of the tools that belongs to the platform the game runs on; this one has no
// store or panels to reach, so it holds nothing.
class MarketingToolsPlatform {
public:
    virtual ~MarketingToolsPlatform();
};

class MarketingTools : public MarketingToolsPlatform, public QN::Singleton<MarketingTools> {
public:
    MarketingTools();
    ~MarketingTools() override;
    MarketingTools(const MarketingTools&) = delete;
    MarketingTools& operator=(const MarketingTools&) = delete;
};

}  // namespace HOG
