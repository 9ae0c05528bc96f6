// Every corpus folder tests/fuzz_corpus/NAME is replayed through the body of the fuzz
// target NAME, so each input a fuzz run kept, and each crash fixed since, stays a test in
// this build and its sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace {

namespace fs = std::filesystem;

fs::path corpusRoot() { return fs::path(QN_TEST_SOURCE_DIR) / "tests" / "fuzz_corpus"; }

std::vector<std::string> corpusFolders() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpusRoot(), error)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<fs::path> inputsOf(const std::string& name) {
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpusRoot() / name)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// All of a target's inputs in one process, one after the other, as a fuzz run feeds them:
// the bodies keep their environments in statics, which other targets' would disturb.
[[noreturn]] void replay(fuzztarget::Body body, const std::vector<fs::path>& inputs) {
    for (const fs::path& input : inputs) {
        std::fprintf(stderr, "replaying %s\n", input.filename().c_str());
        const std::string bytes = bytesOf(input);
        body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "replayed %zu inputs\n", inputs.size());
    std::exit(0);
}

TEST(FuzzCorpus, EveryTargetHasACorpusFolder) {
    const std::vector<std::string> folders = corpusFolders();
    const std::vector<std::string> targets = fuzztarget::names();
    ASSERT_FALSE(targets.empty());
    for (const std::string& target : targets) {
        EXPECT_TRUE(std::binary_search(folders.begin(), folders.end(), target))
            << "no folder tests/fuzz_corpus/" << target << " for the fuzz target " << target;
    }
}

class FuzzCorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpusReplay, EveryInputRunsCleanThroughItsTarget) {
    const std::string& name = GetParam();
    const fuzztarget::Body body = fuzztarget::find(name);
    ASSERT_NE(body, nullptr) << "tests/fuzz_corpus/" << name << " has no fuzz target: no fuzz/fuzz_" << name
                             << ".cpp defines QN_FUZZ_TARGET(" << name << ", ...)";
    const std::vector<fs::path> inputs = inputsOf(name);
    ASSERT_FALSE(inputs.empty()) << "tests/fuzz_corpus/" << name << " holds no input";
    EXPECT_EXIT(replay(body, inputs), ::testing::ExitedWithCode(0), "replayed [0-9]+ inputs");
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzCorpusReplay, ::testing::ValuesIn(corpusFolders()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
