/*
 * Defines the constructor and both destructors out of line, all defaulted.
 */
#include "marketing_tools.h"

namespace HOG {

MarketingToolsPlatform::~MarketingToolsPlatform() = default;

MarketingTools::MarketingTools() = default;

MarketingTools::~MarketingTools() = default;

}  // namespace HOG
