/*
 * Turns a mangled type name into readable text, keeping the mangled form when demangling fails.
 */
#include "foundation/singleton.h"

#include <cxxabi.h>
#include <cstdlib>

namespace QN {

std::string typeDisplayName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc; freeing null does nothing.
    std::free(demangled);
    return "class " + name;
}

}  // namespace QN
