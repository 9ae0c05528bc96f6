// Feeds arbitrary bytes to the profile-list reader as "profilelist.dat".
#include "fuzz_target.h"
#include "profile_fuzz_body.h"

QN_FUZZ_TARGET(profile_list, data, size) {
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
