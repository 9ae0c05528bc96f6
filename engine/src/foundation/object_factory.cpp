/*
 * Deletes the creators the factory owns and finds a registered name by comparing type-name text in
 * key order.
 */
#include "foundation/object_factory.h"

namespace QN {

ObjectFactory::~ObjectFactory() {
    for (auto& item : mCreators) delete item.second;
    mCreators.clear();
}

std::string ObjectFactory::getRegisteredName(const char* typeName) const {
    for (const auto& item : mCreators) {
        if (std::strcmp(item.second->getTypeName(), typeName) == 0) return item.first;
    }
    return std::string();
}

}  // namespace QN
