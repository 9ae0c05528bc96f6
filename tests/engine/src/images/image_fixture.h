#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/engine_allocators.h"
#include "file_fixture.h"
#include "content_io/file_system.h"
#include "image_writers.h"
#include "pattern_image.h"
#include "foundation/log_system.h"
#include "required_tools.h"

// Image files in a temporary content folder, reachable through the file system as
// (name, "default").
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        mMedia = mDir.path() + "/media/";
        mDir.write("media/.keep", "");
        QN::FileSystem::setContentDirectory(mMedia);
        mFileSystem = std::make_unique<QN::FileSystem>();
        mAllocators.createAllocators();
    }

    // Stores the bytes as a loose file and maps the name to it.
    void addFile(const std::string& name, const std::vector<uint8_t>& data) {
        mDir.write("media/" + name, std::string(data.begin(), data.end()));
        mFileSystem->setPath(name.c_str(), ("/" + name).c_str(), "default");
    }
    std::string path(const std::string& name) const { return mMedia + name; }

    static std::vector<uint8_t> readBytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // ImageMagick's own convert (the one in /usr/bin; wrappers elsewhere may alter pixels).
    static const char* imageMagick() {
        static const char* const candidates[] = {"/usr/bin/convert-im6.q16", "/usr/bin/convert"};
        for (const char* candidate : candidates) {
            if (access(candidate, X_OK) == 0) return candidate;
        }
        return nullptr;
    }
    // Runs convert with the arguments; false when it fails.
    static bool convert(const std::string& arguments) {
        const std::string command = std::string(imageMagick()) + " " + arguments + " 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }

    QN::LogSystem mLogSystem;
    QN::EngineAllocators mAllocators;
    TempDir mDir;
    std::string mMedia;
    std::unique_ptr<QN::FileSystem> mFileSystem;
};

// ImageMagick comes with the packages the test script installs (which sets QN_REQUIRE_TOOLS).
#define QN_REQUIRE_IMAGEMAGICK()                                                             \
    do {                                                                                     \
        if (imageMagick() == nullptr)                                                        \
            QN_SKIP_OR_FAIL_WITHOUT("QN_REQUIRE_TOOLS", "ImageMagick's convert in /usr/bin", \
                                    QN_FROM_PACKAGE("imagemagick"));                         \
    } while (0)
