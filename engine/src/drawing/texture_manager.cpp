/*
 * Keeps textures in a table by package and name and carries them from request through upload to
 * destruction. A new texture is stored, promised to its caller and queued, and uploadTextures
 * later creates its device texture. A release that drops the last claim takes it out of the table
 * and the queue and puts it on a pending list, which the next uploadTextures deletes. The table
 * lock guards the table and the counts; it is taken again by the same thread in nested calls, so
 * it must allow that.
 */
#include "drawing/texture_manager.h"

#include <algorithm>
#include <cstdio>

#include "foundation/log_system.h"

namespace QN {

// Shared by all instances and increased atomically, so each generated name gets a fresh number:
// rendertexture0, then rendertexture1.
std::atomic<int> TextureManager::sRenderTextureCounter{0};
std::atomic<int> TextureManager::sEmptyTextureCounter{0};

TextureManager::TextureManager() {
    mUploadQueue.reserve(256);
    mPendingDestruction.reserve(256);
    mUploadLock.init(1);
    mTableLock.init(1);
    mPendingLock.init(1);
}

TextureManager::~TextureManager() {
    // Shutdown: no other thread runs any more; the locks still go in their usual order.
    ScopedLock tableLock(&mTableLock);
    ScopedLock uploadLock(&mUploadLock);
    for (auto& package : mTextures) {
        std::printf("total textures %li \n", static_cast<long>(package.second.size()));
        // Deleted directly, whatever the counts. Pending textures have already left the table, so
        // destroyPendingTextures below does not delete them twice.
        for (auto& entry : package.second) delete entry.second;
    }
    std::fflush(stdout);
    mTextures.clear();
    mUploadQueue.clear();
    destroyPendingTextures();
}

// Makes no promise, so once the lock is released another thread may release the texture. Callers
// that keep the result use getTexture.
Texture* TextureManager::findTexture(const char* name, const char* package) {
    ScopedLock lock(&mTableLock);
    auto p = mTextures.find(package);
    if (p == mTextures.end()) return nullptr;
    auto n = p->second.find(name);
    return n == p->second.end() ? nullptr : n->second;
}

Texture* TextureManager::getTexture(const char* name, const char* package) {
    {
        ScopedLock lock(&mTableLock);
        if (Texture* found = findTexture(name, package)) {
            // Done under the same lock as the lookup, otherwise a release in between could destroy
            // the texture before the caller adds its reference.
            ++found->mPromised;
            return found;
        }
    }
    // Decoded on the calling thread without any lock held.
    Texture* texture = new Texture(name, package);
    ScopedLock lock(&mTableLock);
    return insert(texture, name, package);
}

Texture* TextureManager::createTexture(Image* image, const char* name, const char* package) {
    {
        ScopedLock lock(&mTableLock);
        if (Texture* found = findTexture(name, package)) {
            delete image;
            ++found->mPromised;
            return found;
        }
    }
    Texture* texture = new Texture(image);
    ScopedLock lock(&mTableLock);
    return insert(texture, name, package);
}

Texture* TextureManager::insert(Texture* texture, const std::string& name, const std::string& package) {
    NameMap& names = mTextures[package];
    auto existing = names.find(name);
    if (existing != names.end()) {
        // Another thread stored the same address while this one was decoding.
        delete texture;
        ++existing->second->mPromised;
        return existing->second;
    }
    names[name] = texture;
    // From here on addRef locks the table, so references and releases exclude each other.
    texture->mReferenceLock = &mTableLock;
    ++texture->mPromised;
    addToTotals(texture);
    queueUpload(texture);
    return texture;
}

void TextureManager::addToTotals(const Texture* texture) {
    mTotalSize += texture->getMemorySize();
    // The peak only rises; releases lower just the total.
    if (mTotalSize > mPeakSize) mPeakSize = mTotalSize;
}

void TextureManager::queueUpload(Texture* texture) {
    ScopedLock lock(&mUploadLock);
    mUploadQueue.push_back(texture);
}

// uploadTextures holds the upload lock while it works on a texture, so this call also waits for a
// running upload to end.
int TextureManager::removeFromUploadQueue(Texture* texture) {
    ScopedLock lock(&mUploadLock);
    auto it = std::find(mUploadQueue.begin(), mUploadQueue.end(), texture);
    if (it == mUploadQueue.end()) return 1;
    mUploadQueue.erase(it);
    return 0;
}

void TextureManager::scheduleDestroy(Texture* texture) {
    // Limited to the current total, because the unsigned value would wrap below zero: 100 minus
    // 300 gives 0 here.
    mTotalSize -= std::min(mTotalSize, texture->getMemorySize());
    queueDestroy(texture);
}

void TextureManager::queueDestroy(Texture* texture) {
    ScopedLock lock(&mPendingLock);
    // Frees the image memory at once, while the device texture waits for the main thread.
    texture->releaseImage();
    mPendingDestruction.push_back(texture);
}

// Searches the whole table by pointer. A texture that is not in it is ignored without being
// dereferenced, so its counts stay untouched.
void TextureManager::remove(Texture* texture, bool force) {
    ScopedLock lock(&mTableLock);
    for (auto& package : mTextures) {
        NameMap& names = package.second;
        for (auto it = names.begin(); it != names.end(); ++it) {
            if (it->second != texture) continue;
            if (!force) {
                // From 2 references to 1 the texture stays, from 1 to 0 it goes. One that never
                // got a reference drops to -1 and goes too, unless a promise is open.
                --texture->mRefCount;
                if (texture->mRefCount > 0) return;
                // A caller was handed it and has not taken its reference yet.
                if (texture->mPromised > 0) return;
            }
            // Must precede scheduling, or the upload queue would keep a pointer to a texture about
            // to be deleted.
            removeFromUploadQueue(texture);
            scheduleDestroy(texture);
            names.erase(it);
            return;
        }
    }
}

void TextureManager::releaseTexture(Texture* texture) { remove(texture, false); }

void TextureManager::forceReleaseTexture(Texture* texture) { remove(texture, true); }

Texture* TextureManager::createRenderTexture(int format, uint32_t width, uint32_t height) {
    ScopedLock lock(&mTableLock);
    const std::string name = formatString("rendertexture%i", sRenderTextureCounter.fetch_add(1));
    log("Creating render texture... (%s)", name.c_str());
    // The constructor creates the device texture immediately, so this belongs on the device's
    // thread. Once that succeeds the texture is ready, and uploadTextures merely drops it from the
    // queue.
    Texture* texture = new Texture(TU_RENDER_TEXTURE, format, width, height);
    return insert(texture, name, "default");
}

Texture* TextureManager::createEmptyTexture(uint32_t width, uint32_t height, int format) {
    ScopedLock lock(&mTableLock);
    const std::string name = formatString("emptytexture%i", sEmptyTextureCounter.fetch_add(1));
    Texture* texture = new Texture();
    texture->mRefCount = 0;
    // Overrides the ready state of the default constructor. Otherwise uploadTextures would skip
    // the record and it would never get a device texture.
    texture->mReady = 0;
    texture->mWidth = width;
    texture->mHeight = height;
    // 4 bytes per pixel whatever the format.
    texture->mSize = width * height * 4;
    texture->mTextureFormat = format;
    Texture* kept = insert(texture, name, "default");
    log("Creating empty texture... (%s)", name.c_str());
    return kept;
}

void TextureManager::destroyPendingTextures() {
    ScopedLock lock(&mPendingLock);
    for (Texture* texture : mPendingDestruction) delete texture;
    mPendingDestruction.clear();
}

void TextureManager::uploadTextures() {
    destroyPendingTextures();
    for (;;) {
        // Locked anew for each texture, so loading threads can add to the queue between two
        // uploads.
        ScopedLock lock(&mUploadLock);
        if (mUploadQueue.empty()) break;
        Texture* texture = mUploadQueue.front();
        if (!texture->isReady()) {
            texture->upload();
            // A device texture that cannot be made is given up rather than retried
            // forever; the texture stays in the table, never drawn.
            if (!texture->isReady()) {
                log("Texture upload failed, texture %u x %u will not be drawn", texture->getWidth(),
                    texture->getHeight());
            }
        }
        // Still under the lock that read the front, so the entry removed is the one just handled.
        mUploadQueue.erase(mUploadQueue.begin());
    }
}

void TextureManager::releaseDeviceTextures() {
    ScopedLock lock(&mTableLock);
    for (auto& package : mTextures) {
        for (auto& entry : package.second) {
            // Only the device side goes. The objects, their table entries and their counts remain,
            // so pointers held elsewhere stay valid across the reset.
            if (entry.second->getUsage() != TU_NONE) entry.second->destroy();
        }
    }
}

void TextureManager::restoreDeviceTextures() {
    ScopedLock lock(&mTableLock);
    for (auto& package : mTextures) {
        for (auto& entry : package.second) {
            // Re-creates each render texture at its stored size and format, with new, undrawn
            // content.
            if (entry.second->getUsage() != TU_NONE) entry.second->reset();
        }
    }
}

size_t TextureManager::getUploadQueueSize() {
    ScopedLock lock(&mUploadLock);
    return mUploadQueue.size();
}

size_t TextureManager::getPendingCount() {
    ScopedLock lock(&mPendingLock);
    return mPendingDestruction.size();
}

size_t TextureManager::getTextureCount() {
    ScopedLock lock(&mTableLock);
    size_t count = 0;
    // Adds up all packages, including the render and empty textures stored under "default".
    for (auto& package : mTextures) count += package.second.size();
    return count;
}

}  // namespace QN
