#include "crash_handler.h"

#include <unistd.h>

namespace QN {

void installCrashHandler() {}

void crashFromAssert(void*) { _exit(3); }

}  // namespace QN
