// Textures on the platform layer's render device (OpenGL 3.3 core), loaded on any thread and uploaded on the main one.
#pragma once

#include <cstdint>
#include <memory>

#include "images/image.h"
#include "images/pixel_format.h"
#include "platform/render_device.h"

namespace QN {

class Mutex;

// The device every texture is created on, set by whoever owns the device (the render
// system; tests set their own). Textures reach the device only through this.
platform::RenderDevice* getRenderDevice();
void setRenderDevice(platform::RenderDevice* device);

enum TextureUsage {
    TU_NONE = 0,
    TU_RENDER_TEXTURE = 1,
};

// Device formats of empty and render textures.
enum TextureFormat {
    TF_BACKBUFFER = 0,
    TF_A8R8G8B8 = 1,
    TF_X8R8G8B8 = 2,
    TF_A8L8 = 3,
    TF_L8 = 4,
};

// One device texture with the image it is made from. Built without the device, so that
// any thread may load it; the image is kept until the main thread uploads it, and the
// texture is drawn only once it is ready.
class Texture {
public:
    // Probes the file (PNG, DDS, QNT in that order) and decodes it.
    Texture(const char* name, const char* package);
    // Takes ownership of an already decoded image.
    explicit Texture(Image* image);
    // An empty record, ready; the texture manager fills it in.
    Texture();
    // A render texture; its device texture is created at once.
    Texture(int usage, int format, uint32_t width, uint32_t height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Creates the device texture and fills it from the image; main thread only. The
    // image bytes uploaded (0 when the device texture exists already or cannot be made).
    uint32_t upload();
    // Copies a pixel buffer into the top-left corner of the device texture (video
    // frames). 0 when copied, 1 when there is nothing to copy into or the lock failed.
    int updateData(const uint8_t* data, uint32_t width, uint32_t height, int pixelFormat);
    // Re-creates the device texture of a render texture (after a device reset).
    void reset();
    // Deletes the image and the device texture.
    void destroy();
    // Deletes the image now (the texture is about to be destroyed).
    void releaseImage();

    bool isReady() const { return mReady != 0; }
    void addRef();
    int getRefCount() const { return mRefCount; }
    uint32_t getMemorySize() const { return mSize; }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    int getUsage() const { return mTextureUsage; }
    int getFormat() const { return mTextureFormat; }
    bool hasImage() const { return mImage != nullptr; }
    platform::DeviceTexture* getHandle() const { return mHandle; }

    static platform::DeviceFormat toDeviceFormat(int format);

private:
    friend class TextureManager;

    void takeImage(Image* image);
    void deleteImage();

    platform::DeviceTexture* mHandle = nullptr;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mSize = 0;
    int mRefCount = 0;
    std::unique_ptr<Image> mImage;
    uint8_t* mPixels = nullptr;
    uint8_t mReady = 0;
    int mTextureUsage = TU_NONE;
    int mTextureFormat = TF_A8R8G8B8;

    // Kept by the texture manager: references promised to callers of its get and create
    // operations that have not been taken yet (a promised texture is not destroyed), and
    // the lock that guards both counts while the texture is in its table.
    int mPromised = 0;
    Mutex* mReferenceLock = nullptr;
};

}  // namespace QN
