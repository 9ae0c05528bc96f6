#include "fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace fuzztarget {

namespace {

// Filled while the bodies' files initialise, so it is made on first use.
std::map<std::string, Body>& registry() {
    static std::map<std::string, Body> bodies;
    return bodies;
}

}  // namespace

Registration::Registration(const char* name, Body body) {
    if (!registry().emplace(name, body).second) {
        std::fprintf(stderr, "two fuzz bodies are named %s\n", name);
        std::abort();
    }
}

Body find(const std::string& name) {
    auto found = registry().find(name);
    return found == registry().end() ? nullptr : found->second;
}

std::vector<std::string> names() {
    std::vector<std::string> all;
    for (const auto& entry : registry()) all.push_back(entry.first);
    return all;
}

}  // namespace fuzztarget
