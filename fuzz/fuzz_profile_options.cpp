// Feeds arbitrary bytes to the option-file reader as a created player's option file and applies them.
#include "fuzz_target.h"
#include "profile_fuzz_body.h"

#include <cmath>
#include <filesystem>
#include <memory>

QN_FUZZ_TARGET(profile_options, data, size) {
    // The placeholder owns no file: the bytes become the option file of a created player.
    fuzzprofile::InputFolder folder("input", data, size);
    HOG::ProfileSystem profiles(folder.path());
    if (!profiles.createProfile(u"Fuzz")) __builtin_trap();
    std::filesystem::rename(folder.path() + "input", profiles.getProfileOptionsPath(0));
    int read = 0;
    std::unique_ptr<uint8_t[]> bytes = profiles.readProfileOptions(0, &read);
    // The options block itself, whatever the checksum says.
    const HOG::ProfileOptions direct = HOG::ProfileOptions::fromBytes(data, size);
    if (bytes != nullptr) profiles.setProfileOptions(bytes.get(), 0, read);
    const HOG::ProfileOptions* results[] = {&direct, &profiles.getCurrentProfile()->mOptions};
    for (const HOG::ProfileOptions* o : results) {
        for (float volume : {o->musicVolume, o->soundsVolume, o->ambientVolume}) {
            if (!(volume >= 0.0f && volume <= 1.0f)) __builtin_trap();
        }
    }
    return 0;
}
