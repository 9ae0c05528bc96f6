#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/singleton.h"
#include "drawing/texture.h"

namespace QN {

// Owns every texture: hands out the texture of a resource address (loading it on first
// request, on whatever thread asks), keeps it while RenderData references it, and defers
// all device work to the main thread's upload step.
//
// Locks, always taken in this order: table lock, then upload lock; or table lock, then
// pending lock. The upload step holds the upload lock alone.
class TextureManager : public Singleton<TextureManager> {
public:
    TextureManager();
    ~TextureManager() override;

    Texture* findTexture(const char* name, const char* package);
    // The texture of (name, package), loaded when absent; never null. No reference is
    // added (RenderData adds one), but the texture is kept for the caller until it does.
    Texture* getTexture(const char* name, const char* package);
    // As getTexture, with a decoded image (owned from here on) in place of the file. When
    // the address is taken already, the image is deleted and the existing texture returned.
    Texture* createTexture(Image* image, const char* name, const char* package);
    void releaseTexture(Texture* texture);
    // Removes the texture whatever its reference count.
    void forceReleaseTexture(Texture* texture);
    Texture* createRenderTexture(int format, uint32_t width, uint32_t height);
    Texture* createEmptyTexture(uint32_t width, uint32_t height, int format);

    // The per-frame device step: destroys pending textures and uploads the queue. Main
    // thread only.
    void uploadTextures();
    void destroyPendingTextures();
    // Around a device reset (main thread): render textures lose and regain their device
    // textures.
    void releaseDeviceTextures();
    void restoreDeviceTextures();

    uint32_t getTotalSize() const { return mTotalSize; }
    uint32_t getPeakSize() const { return mPeakSize; }
    size_t getUploadQueueSize();
    size_t getPendingCount();
    size_t getTextureCount();

private:
    using NameMap = std::map<std::string, Texture*>;

    // Stores a new texture unless the address is taken (then the new one is deleted);
    // the one kept, promised to the caller. Table lock held.
    Texture* insert(Texture* texture, const std::string& name, const std::string& package);
    void addToTotals(const Texture* texture);
    void queueUpload(Texture* texture);
    // 1 when the texture was not queued, else 0.
    int removeFromUploadQueue(Texture* texture);
    void scheduleDestroy(Texture* texture);
    void queueDestroy(Texture* texture);
    void remove(Texture* texture, bool force);

    std::map<std::string, NameMap> mTextures;
    uint32_t mTotalSize = 0;
    uint32_t mPeakSize = 0;
    std::vector<Texture*> mUploadQueue;
    std::vector<Texture*> mPendingDestruction;
    Mutex mUploadLock;
    Mutex mTableLock;
    Mutex mPendingLock;

    static std::atomic<int> sRenderTextureCounter;
    static std::atomic<int> sEmptyTextureCounter;
};

}  // namespace QN
