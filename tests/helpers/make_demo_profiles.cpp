// Writes the demo profile set into a folder, the way the game stores profiles:
//   make_demo_profiles FOLDER
// Two players who have not begun the game, "Ann" (id 0) and "Bob" (id 1, current), each
// with an option file; Bob plays in a window, has turned the music down and chosen the
// hard mode.
#include <cstdio>
#include <string>

#include "profile_system.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_profiles FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/') folder += '/';
    HOG::ProfileSystem profiles(folder);
    if (!profiles.createProfile(u"Ann") || !profiles.createProfile(u"Bob")) return 1;
    HOG::PlayerProfile* bob = profiles.getCurrentProfile();
    bob->mOptions.fullScreen = 0;
    bob->mOptions.musicVolume = 0.25f;
    bob->mOptions.hardMode = 1;
    const bool saved = profiles.saveProfileList() && profiles.saveProfileOptions(0) && profiles.saveProfileOptions(1);
    return saved ? 0 : 1;
}
