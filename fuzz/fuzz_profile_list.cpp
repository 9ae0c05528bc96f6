// Feeds arbitrary bytes to the profile-list reader as "profilelist.dat".
#include "profile_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzprofile::InputFolder folder(HOG::ProfileSystem::kListFileName, data, size);
    HOG::ProfileSystem profiles(folder.path());
    if (profiles.loadProfileList()) {
        // What was read is a list the game can work with.
        if (profiles.getCurrentProfile() == nullptr || profiles.getProfileCount() > HOG::ProfileSystem::kMaxProfiles) {
            __builtin_trap();
        }
        profiles.serializeProfiles();
    }
    return 0;
}
