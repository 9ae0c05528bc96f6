#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Several tests run worker threads; fork-and-exec death tests stay safe with them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The game reads and writes player profiles in the per-user folder: every run gets an
    // empty one of its own, never the account's real one.
    std::string userData = (std::filesystem::temp_directory_path() / "qn_user_XXXXXX").string();
    const bool made = mkdtemp(userData.data()) != nullptr;
    if (made) setenv("XDG_DATA_HOME", userData.c_str(), 1);
    const int result = RUN_ALL_TESTS();
    if (made) {
        std::error_code ignored;
        std::filesystem::remove_all(userData, ignored);
    }
    return result;
}
