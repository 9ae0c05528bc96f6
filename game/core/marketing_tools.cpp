#include "marketing_tools.h"

namespace HOG {

MarketingToolsWin::~MarketingToolsWin() = default;

MarketingTools::MarketingTools() = default;

MarketingTools::~MarketingTools() = default;

}  // namespace HOG
