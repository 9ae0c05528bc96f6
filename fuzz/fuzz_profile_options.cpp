// Feeds arbitrary bytes to the option-file reader as "profile0.opt" and applies them.
#include "fuzz_target.h"
#include "profile_fuzz_body.h"

#include <cmath>
#include <memory>

QN_FUZZ_TARGET(profile_options, data, size) {
    fuzzprofile::InputFolder folder("profile0.opt", data, size);
    HOG::ProfileSystem profiles(folder.path());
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
