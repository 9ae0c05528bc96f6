#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/singleton.h"

namespace QN {

class Texture;
class XmlDataReader;

// Creates and owns every sprite of one kind (QN::Sprite or QN::FastSprite). Views are
// loaded on the streaming thread while the main thread draws, so every operation holds
// the manager's lock for its whole length; the lock is recursive because a loader may
// call back into its manager. Operations a kind lacks are simply never instantiated.
template <typename T>
class SpriteManager : public Singleton<SpriteManager<T>> {
public:
    SpriteManager() { mLock.init(1); }
    ~SpriteManager() override {
        ScopedLock lock(&mLock);
        deleteAll();
    }
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;

    // A null texture gives the 32x32 placeholder frame.
    T* createSprite(Texture* texture) {
        ScopedLock lock(&mLock);
        T* sprite = new T();
        sprite->initWithTexture(texture);
        return append(sprite);
    }

    // A texture that cannot be loaded is fatal.
    T* createSprite(const char* name, const char* package) {
        ScopedLock lock(&mLock);
        T* sprite = new T();
        sprite->initWithTextureName(name, package);
        return append(sprite);
    }

    // A missing script or table is fatal.
    T* loadSprite(const char* file, const char* table, const char* package) {
        ScopedLock lock(&mLock);
        T* sprite = new T();
        sprite->load(file, table, package);
        return append(sprite);
    }

    // Null (after the loader's log line) when the script or table is missing.
    T* tryLoadSprite(const char* file, const char* table, const char* package) {
        ScopedLock lock(&mLock);
        T* sprite = new T();
        if (sprite->tryLoad(file, table, package) == 1) {
            delete sprite;
            return nullptr;
        }
        return append(sprite);
    }

    // The reader's cursor stands on the sprite element.
    T* createSpriteFromXml(XmlDataReader& reader) {
        ScopedLock lock(&mLock);
        T* sprite = new T();
        sprite->loadFromXml(reader);
        return append(sprite);
    }

    T* cloneSprite(const T* sprite) {
        ScopedLock lock(&mLock);
        return append(new T(*sprite));
    }

    // Deletes the sprite when it is one of ours; anything else (null included) is ignored,
    // so releasing twice is harmless.
    void releaseSprite(T* sprite) {
        ScopedLock lock(&mLock);
        typename std::vector<T*>::iterator it = std::find(mSprites.begin(), mSprites.end(), sprite);
        if (it == mSprites.end()) return;
        delete *it;
        mSprites.erase(it);
    }

    void deleteAll() {
        ScopedLock lock(&mLock);
        for (T* sprite : mSprites) delete sprite;
        mSprites.clear();
    }

    size_t getSpriteCount() {
        ScopedLock lock(&mLock);
        return mSprites.size();
    }

    bool ownsSprite(const T* sprite) {
        ScopedLock lock(&mLock);
        return std::find(mSprites.begin(), mSprites.end(), sprite) != mSprites.end();
    }

private:
    T* append(T* sprite) {
        mSprites.push_back(sprite);
        return sprite;
    }

    std::vector<T*> mSprites;
    Mutex mLock;
};

}  // namespace QN
