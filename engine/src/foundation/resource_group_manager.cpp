#include "foundation/resource_group_manager.h"
