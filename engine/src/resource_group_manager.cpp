#include "resource_group_manager.h"
