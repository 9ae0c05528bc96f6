#include "drawing/texture_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "texture_fixture.h"

namespace {

using QN::platform::DeviceFormat;

class TextureManagerTest : public TextureDeviceTest {
protected:
    void SetUp() override {
        TextureDeviceTest::SetUp();
        if (IsSkipped()) return;
        mManager = std::make_unique<QN::TextureManager>();
        addPng("a.png", patternImage(8, 4));
        addPng("b.png", patternImage(4, 4));
    }
    void TearDown() override {
        mManager.reset();
        TextureDeviceTest::TearDown();
    }

    // A texture of its own 2 x 2 RGBA image.
    QN::Texture* created(const char* name, const char* package = "default") {
        return mManager->createTexture(new RawImage(2, 2, QN::PF_RGBA, std::vector<uint8_t>(16, 9)), name, package);
    }

    std::unique_ptr<QN::TextureManager> mManager;
};

TEST_F(TextureManagerTest, SameAddressSharesOneTextureLoadedOnce) {
    QN::Texture* first = mManager->getTexture("a.png", "default");
    ASSERT_NE(first, nullptr);
    // The file is gone: a second load would be fatal.
    mFiles.remove("/a.png");
    EXPECT_EQ(mManager->getTexture("a.png", "default"), first);
    EXPECT_EQ(mManager->findTexture("a.png", "default"), first);
    EXPECT_EQ(first->getRefCount(), 0);  // getting adds no reference
    EXPECT_EQ(mManager->findTexture("a.png", "other"), nullptr);
    EXPECT_EQ(mManager->findTexture("b.png", "default"), nullptr);
    EXPECT_EQ(mManager->getTextureCount(), 1u);
    EXPECT_EQ(mManager->getUploadQueueSize(), 1u);
    EXPECT_EQ(mManager->getTotalSize(), 8u * 4u * 4u);

    // The same name in another package is another texture.
    addPng("a_other.png", patternImage(2, 2));
    mFiles.fileSystem().setPath("a.png", "/a_other.png", "other");
    QN::Texture* other = mManager->getTexture("a.png", "other");
    EXPECT_NE(other, first);
    EXPECT_EQ(other->getWidth(), 2u);
}

TEST_F(TextureManagerTest, ReferencesKeepTheTextureUntilTheLastRelease) {
    QN::Texture* texture = mManager->getTexture("a.png", "default");
    mManager->uploadTextures();
    ASSERT_TRUE(texture->isReady());
    texture->addRef();  // two RenderData hold it
    texture->addRef();
    mManager->releaseTexture(texture);
    EXPECT_EQ(mManager->findTexture("a.png", "default"), texture);
    EXPECT_EQ(mManager->getPendingCount(), 0u);

    mManager->releaseTexture(texture);
    EXPECT_EQ(mManager->findTexture("a.png", "default"), nullptr);
    EXPECT_EQ(mManager->getPendingCount(), 1u);
    EXPECT_EQ(mManager->getTotalSize(), 0u);
    EXPECT_EQ(mManager->getPeakSize(), 8u * 4u * 4u);
    // The device texture goes in the next upload step.
    LogCapture capture;
    mManager->uploadTextures();
    EXPECT_EQ(mManager->getPendingCount(), 0u);
    EXPECT_TRUE(loggedLineStarting(capture, "Texture::destroy() mTextureUsage 0 mTextureFormat 1 mHandle 0x"));
    // A new request loads it again.
    EXPECT_NE(mManager->findTexture("a.png", "default"), texture);
}

TEST_F(TextureManagerTest, ReleasingAnUnknownTextureDoesNothing) {
    QN::Texture* texture = mManager->getTexture("a.png", "default");
    texture->addRef();
    QN::Texture stranger;
    mManager->releaseTexture(&stranger);
    mManager->releaseTexture(nullptr);
    EXPECT_EQ(mManager->getTextureCount(), 1u);
    EXPECT_EQ(mManager->getPendingCount(), 0u);
    EXPECT_EQ(texture->getRefCount(), 1);
}

TEST_F(TextureManagerTest, UploadQueueUploadsEverythingInOneStep) {
    QN::Texture* a = mManager->getTexture("a.png", "default");
    QN::Texture* b = mManager->getTexture("b.png", "default");
    QN::Texture* c = created("made");
    EXPECT_EQ(mManager->getUploadQueueSize(), 3u);
    EXPECT_FALSE(a->isReady() || b->isReady() || c->isReady());
    mManager->uploadTextures();
    EXPECT_EQ(mManager->getUploadQueueSize(), 0u);
    EXPECT_TRUE(a->isReady() && b->isReady() && c->isReady());
    EXPECT_FALSE(a->hasImage());
    EXPECT_EQ(readBack(a->getHandle(), 8 * 4, 4), asBgra(patternImage(8, 4)));
}

TEST_F(TextureManagerTest, ReleaseBeforeUploadLeavesTheQueue) {
    QN::Texture* a = mManager->getTexture("a.png", "default");
    mManager->getTexture("b.png", "default");
    a->addRef();
    mManager->releaseTexture(a);
    EXPECT_EQ(mManager->getUploadQueueSize(), 1u);
    EXPECT_FALSE(a->hasImage());  // freed at once
    mManager->uploadTextures();
    EXPECT_EQ(mManager->getUploadQueueSize(), 0u);
    EXPECT_EQ(mManager->getPendingCount(), 0u);
}

TEST_F(TextureManagerTest, ForceReleaseIgnoresReferences) {
    QN::Texture* texture = created("held");
    texture->addRef();
    texture->addRef();
    mManager->forceReleaseTexture(texture);
    EXPECT_EQ(mManager->findTexture("held", "default"), nullptr);
    EXPECT_EQ(mManager->getPendingCount(), 1u);
    EXPECT_EQ(mManager->getUploadQueueSize(), 0u);
}

TEST_F(TextureManagerTest, CreateOnATakenAddressKeepsTheFirst) {
    QN::Texture* first = created("logo");
    QN::Texture* second = created("logo");  // the second image is deleted
    EXPECT_EQ(second, first);
    EXPECT_EQ(mManager->getTextureCount(), 1u);
}

// A device texture that cannot be made is reported and given up: the step ends, the
// others are uploaded, and the texture is not tried again.
TEST_F(TextureManagerTest, TextureThatCannotBeCreatedIsGivenUp) {
    LogCapture capture;
    QN::Texture* huge = mManager->createTexture(
        new RawImage(1 << 20, 1, QN::PF_RGBA, std::vector<uint8_t>(16, 1)), "huge", "default");
    QN::Texture* fine = mManager->getTexture("a.png", "default");
    mManager->uploadTextures();
    EXPECT_EQ(mManager->getUploadQueueSize(), 0u);
    EXPECT_FALSE(huge->isReady());
    EXPECT_TRUE(fine->isReady());
    EXPECT_TRUE(capture.contains("Texture upload failed, texture 1048576 x 1 will not be drawn"));
    capture.clear();
    mManager->uploadTextures();
    EXPECT_FALSE(loggedLineStarting(capture, "Failed to create texture"));
}

TEST_F(TextureManagerTest, RenderAndEmptyTexturesGetNumberedNames) {
    LogCapture capture;
    QN::Texture* scene = mManager->createRenderTexture(QN::TF_BACKBUFFER, 0, 0);
    QN::Texture* distortion = mManager->createRenderTexture(QN::TF_BACKBUFFER, 0, 0);
    QN::Texture* plane = mManager->createEmptyTexture(64, 32, QN::TF_L8);
    std::vector<std::string> names;
    for (const std::string& line : capture.lines()) {
        if (line.rfind("Creating ", 0) == 0) names.push_back(line);
    }
    ASSERT_EQ(names.size(), 3u);
    // Counters are shared by every manager, so only their order is fixed.
    int n0 = -1, n1 = -1;
    ASSERT_EQ(std::sscanf(names[0].c_str(), "Creating render texture... (rendertexture%d)", &n0), 1);
    ASSERT_EQ(std::sscanf(names[1].c_str(), "Creating render texture... (rendertexture%d)", &n1), 1);
    EXPECT_EQ(n1, n0 + 1);
    EXPECT_EQ(mManager->findTexture(("rendertexture" + std::to_string(n0)).c_str(), "default"), scene);
    EXPECT_EQ(mManager->findTexture(("rendertexture" + std::to_string(n1)).c_str(), "default"), distortion);
    int e = -1;
    ASSERT_EQ(std::sscanf(names[2].c_str(), "Creating empty texture... (emptytexture%d)", &e), 1);
    EXPECT_EQ(mManager->findTexture(("emptytexture" + std::to_string(e)).c_str(), "default"), plane);

    EXPECT_TRUE(scene->isReady());
    EXPECT_EQ(scene->getWidth(), 800u);
    EXPECT_EQ(scene->getHeight(), 600u);
    EXPECT_FALSE(plane->isReady());
    EXPECT_EQ(plane->getMemorySize(), 64u * 32u * 4u);
    EXPECT_EQ(plane->getFormat(), QN::TF_L8);
    EXPECT_EQ(mManager->getTotalSize(), 2u * 800u * 600u * 4u + 64u * 32u * 4u);
    EXPECT_EQ(mManager->getUploadQueueSize(), 3u);
    mManager->uploadTextures();
    EXPECT_EQ(mManager->getUploadQueueSize(), 0u);
    ASSERT_TRUE(plane->isReady());
    EXPECT_EQ(plane->getHandle()->getFormat(), DeviceFormat::L8);
    EXPECT_EQ(plane->getHandle()->getPool(), QN::platform::Pool::Managed);
    std::vector<uint8_t> luma(64 * 32, 0x42);
    EXPECT_EQ(plane->updateData(luma.data(), 64, 32, QN::PF_LUMINANCE), 0);
    EXPECT_EQ(readBack(plane->getHandle(), 64, 32), luma);
}

// Render textures lose their device textures before the reset (which fails while any
// default-pool texture is alive) and get new ones after it; loaded textures keep their
// content through it.
TEST_F(TextureManagerTest, DeviceTexturesAroundAReset) {
    QN::Texture* loaded = mManager->getTexture("a.png", "default");
    QN::Texture* target = mManager->createRenderTexture(QN::TF_A8R8G8B8, 16, 16);
    QN::Texture* plane = mManager->createEmptyTexture(8, 8, QN::TF_A8L8);
    mManager->uploadTextures();
    QN::platform::DeviceTexture* loadedHandle = loaded->getHandle();
    QN::platform::DeviceTexture* planeHandle = plane->getHandle();

    mManager->releaseDeviceTextures();
    EXPECT_EQ(target->getHandle(), nullptr);
    EXPECT_EQ(loaded->getHandle(), loadedHandle);
    QN::platform::PresentParameters parameters;
    parameters.backBufferWidth = 640;
    parameters.backBufferHeight = 480;
    ASSERT_EQ(mDevice->reset(parameters), QN::platform::DeviceResult::Ok);
    mManager->restoreDeviceTextures();

    ASSERT_NE(target->getHandle(), nullptr);
    EXPECT_TRUE(target->isReady());
    EXPECT_EQ(target->getHandle()->getWidth(), 16);
    EXPECT_EQ(plane->getHandle(), planeHandle);
    EXPECT_EQ(readBack(loaded->getHandle(), 8 * 4, 4), asBgra(patternImage(8, 4)));
}

TEST_F(TextureManagerTest, RenderTextureOfSizeZeroFollowsTheNewBackBuffer) {
    mManager->releaseDeviceTextures();
    QN::platform::PresentParameters parameters;
    parameters.backBufferWidth = 640;
    parameters.backBufferHeight = 480;
    ASSERT_EQ(mDevice->reset(parameters), QN::platform::DeviceResult::Ok);
    QN::Texture* scene = mManager->createRenderTexture(QN::TF_BACKBUFFER, 0, 0);
    EXPECT_EQ(scene->getWidth(), 640u);
    EXPECT_EQ(scene->getHeight(), 480u);
}

// A texture handed out by getTexture stays alive until its caller takes a reference,
// even when its last holder lets it go in between.
TEST_F(TextureManagerTest, HandedOutTextureSurvivesAReleaseBeforeItsReference) {
    QN::Texture* texture = mManager->getTexture("a.png", "default");
    texture->addRef();  // the first holder
    QN::Texture* again = mManager->getTexture("a.png", "default");  // a second caller
    ASSERT_EQ(again, texture);
    mManager->releaseTexture(texture);  // the first holder is gone
    mManager->uploadTextures();
    EXPECT_EQ(mManager->findTexture("a.png", "default"), texture);
    EXPECT_EQ(mManager->getPendingCount(), 0u);
    again->addRef();  // the second caller's reference
    mManager->releaseTexture(again);
    EXPECT_EQ(mManager->findTexture("a.png", "default"), nullptr);
    EXPECT_EQ(mManager->getPendingCount(), 1u);
}

TEST_F(TextureManagerTest, DestructorCountsTexturesPerPackage) {
    mManager->getTexture("a.png", "default");
    mManager->getTexture("b.png", "default");
    created("x", "other");
    mManager->uploadTextures();
    ::testing::internal::CaptureStdout();
    mManager.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "total textures 2 \ntotal textures 1 \n");
}

// A streaming thread gets, references and releases textures while the main thread runs
// the upload step; both threads also race for the same absent textures. One texture per
// address is kept, nothing leaks (the sanitizer checks), and no texture is destroyed
// under a holder.
TEST_F(TextureManagerTest, SharingAndReleaseAcrossTwoThreads) {
    constexpr int kNames = 24;
    for (int i = 0; i < kNames; ++i) addPng("t" + std::to_string(i) + ".png", patternImage(4, 4));
    std::vector<QN::Texture*> fromMain(kNames), fromOther(kNames);
    std::atomic<bool> go{false};
    std::atomic<bool> mainHoldsAll{false};
    std::atomic<bool> done{false};

    std::thread other([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < kNames; ++i) {
            const std::string name = "t" + std::to_string(i) + ".png";
            fromOther[i] = mManager->getTexture(name.c_str(), "default");
            fromOther[i]->addRef();
        }
        // View unloads: let half of them go again, once the main thread holds its own
        // references (before that, a release may rightly destroy a texture that the main
        // thread then loads anew).
        while (!mainHoldsAll.load()) {
        }
        for (int i = 0; i < kNames; i += 2) mManager->releaseTexture(fromOther[i]);
        done.store(true);
    });
    go.store(true);
    for (int i = 0; i < kNames; ++i) {
        const std::string name = "t" + std::to_string(i) + ".png";
        fromMain[i] = mManager->getTexture(name.c_str(), "default");
        fromMain[i]->addRef();
        mManager->uploadTextures();
    }
    mainHoldsAll.store(true);
    while (!done.load()) mManager->uploadTextures();
    other.join();
    mManager->uploadTextures();

    EXPECT_EQ(mManager->getTextureCount(), static_cast<size_t>(kNames));
    for (int i = 0; i < kNames; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(fromMain[i], fromOther[i]);
        EXPECT_EQ(fromMain[i]->getRefCount(), i % 2 == 0 ? 1 : 2);
        EXPECT_TRUE(fromMain[i]->isReady());
        EXPECT_EQ(readBack(fromMain[i]->getHandle(), 16, 4), asBgra(patternImage(4, 4)));
    }
    for (int i = 0; i < kNames; ++i) {
        mManager->releaseTexture(fromMain[i]);
        if (i % 2 != 0) mManager->releaseTexture(fromMain[i]);
    }
    EXPECT_EQ(mManager->getTextureCount(), 0u);
    mManager->uploadTextures();
    EXPECT_EQ(mManager->getPendingCount(), 0u);
}

}  // namespace
