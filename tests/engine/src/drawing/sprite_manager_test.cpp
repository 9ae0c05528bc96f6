/*
 * Checks the sprite manager template alone, with a fake sprite that counts live objects and notes
 * how it was set up. The manager owns what it creates, loads or clones: releasing finds a sprite
 * by its address, and destroying the manager deletes the rest. The live count and the manager's
 * own count are compared after each stage, at the end also after two threads have worked on one
 * manager.
 */
#include "drawing/sprite_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts lives and records how it was set up, so the manager can be checked alone.
struct FakeSprite {
    // Atomic because the two-thread test constructs and destroys sprites concurrently.
    static std::atomic<int> sAlive;
    FakeSprite() { ++sAlive; }
    FakeSprite(const FakeSprite& other) : how("clone of " + other.how) { ++sAlive; }
    ~FakeSprite() { --sAlive; }
    void initWithTexture(QN::Texture*) { how = "texture"; }
    void initWithTextureName(const char* name, const char*) { how = name; }
    void load(const char* file, const char*, const char*) { how = file; }
    // Zero means success; the name "missing" stands for a load that fails.
    int tryLoad(const char* file, const char*, const char*) {
        how = file;
        return std::string(file) == "missing" ? 1 : 0;
    }
    void loadFromXml(QN::XmlDataReader&) { how = "xml"; }
    std::string how;
};
std::atomic<int> FakeSprite::sAlive{0};

using FakeManager = QN::SpriteManager<FakeSprite>;

TEST(SpriteManagerTest, CreatesInOrderAndReleasesOnce) {
    FakeManager manager;
    EXPECT_EQ(FakeManager::getInstancePtr(), &manager);
    FakeSprite* a = manager.createSprite(static_cast<QN::Texture*>(nullptr));
    FakeSprite* b = manager.createSprite("b_png", "default");
    FakeSprite* c = manager.loadSprite("c_lua", "t", "default");
    FakeSprite* d = manager.cloneSprite(b);
    EXPECT_EQ(a->how, "texture");
    EXPECT_EQ(c->how, "c_lua");
    EXPECT_EQ(d->how, "clone of b_png");
    EXPECT_EQ(manager.getSpriteCount(), 4u);
    EXPECT_EQ(FakeSprite::sAlive, 4);

    manager.releaseSprite(b);
    EXPECT_EQ(FakeSprite::sAlive, 3);
    // b already points to freed memory, so the manager may only compare the address and must not
    // look through it.
    manager.releaseSprite(b);  // found nothing the second time
    manager.releaseSprite(nullptr);
    // On the heap like the managed ones, so a wrong delete would show as a double free.
    auto stranger = std::make_unique<FakeSprite>();
    manager.releaseSprite(stranger.get());
    EXPECT_EQ(FakeSprite::sAlive, 4);  // three managed and the stranger
    EXPECT_EQ(manager.getSpriteCount(), 3u);
    EXPECT_TRUE(manager.ownsSprite(a));
    EXPECT_FALSE(manager.ownsSprite(b));
}

TEST(SpriteManagerTest, FailedTryLoadAppendsNothing) {
    FakeManager manager;
    // The sprite made for the attempt must be deleted again, hence the live count of 0 below.
    EXPECT_EQ(manager.tryLoadSprite("missing", "t", "default"), nullptr);
    EXPECT_EQ(manager.getSpriteCount(), 0u);
    EXPECT_EQ(FakeSprite::sAlive, 0);
    FakeSprite* found = manager.tryLoadSprite("there", "t", "default");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(manager.ownsSprite(found));
}

TEST(SpriteManagerTest, DestructionDeletesWhatIsLeft) {
    {
        FakeManager manager;
        for (int i = 0; i < 5; ++i) manager.createSprite(static_cast<QN::Texture*>(nullptr));
        EXPECT_EQ(FakeSprite::sAlive, 5);
    }
    EXPECT_EQ(FakeSprite::sAlive, 0);
    // The destructor also clears the instance pointer that the constructor set.
    EXPECT_EQ(FakeManager::getInstancePtr(), nullptr);
}

TEST(SpriteManagerTest, TwoThreadsCreateAndRelease) {
    FakeManager manager;
    auto work = [&manager]() {
        std::vector<FakeSprite*> mine;
        for (int i = 0; i < 2000; ++i) {
            mine.push_back(manager.createSprite("t_png", "default"));
            // Each thread releases 667 of its 2000 sprites at once and 1333 at the end, so
            // creation and removal interleave between the threads.
            if (i % 3 == 0) {
                manager.releaseSprite(mine.back());
                mine.pop_back();
            }
        }
        for (FakeSprite* s : mine) manager.releaseSprite(s);
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    EXPECT_EQ(manager.getSpriteCount(), 0u);
    EXPECT_EQ(FakeSprite::sAlive, 0);
}

}  // namespace
