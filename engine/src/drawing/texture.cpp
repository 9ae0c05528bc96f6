// Textures on the platform layer's render device (OpenGL 3.3 core), loaded on any thread and uploaded on the main one.
#include "drawing/texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "foundation/config_manager.h"
#include "images/dds_image.h"
#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "foundation/mutex.h"
#include "images/png_image.h"
#include "images/qnt_image.h"

namespace QN {

namespace {

// Holds the device without owning it: nothing here deletes it. It is atomic because textures may
// be loaded on any thread while another one sets it.
std::atomic<platform::RenderDevice*> gRenderDevice{nullptr};

// For code that cannot go on without a device. Callers that accept a null device use
// getRenderDevice instead.
platform::RenderDevice* device() {
    platform::RenderDevice* d = gRenderDevice.load();
    if (d == nullptr) reportAssert("QN", "No render device for textures", "texture_dx8", __LINE__);
    return d;
}

// Compressed formats hold blocks of pixels, not rows, so upload copies them by block row and
// updateData refuses them.
bool isCompressed(platform::DeviceFormat format) {
    return format == platform::DeviceFormat::DXT1 || format == platform::DeviceFormat::DXT3 ||
           format == platform::DeviceFormat::DXT5;
}

// 32-bit pixels red, green, blue, alpha become blue, green, red, alpha.
void copySwappedRow(uint8_t* dst, const uint8_t* src, uint32_t pixels) {
    for (uint32_t x = 0; x < pixels; ++x) {
        // Bytes 10, 20, 30, 255 become 30, 20, 10, 255. The two rows must not overlap: red would
        // be overwritten before it is read.
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = src[3];
        dst += 4;
        src += 4;
    }
}

}  // namespace

platform::RenderDevice* getRenderDevice() { return gRenderDevice.load(); }
void setRenderDevice(platform::RenderDevice* d) { gRenderDevice.store(d); }

// Touches no device, so it can run on a loading thread. mReady stays 0 until upload has run.
Texture::Texture(const char* name, const char* package) {
    Image* image = nullptr;
    if (PngImage::isPngFile(name, package)) {
        image = new PngImage();
    } else if (DDSImage::isDdsFile(name, package)) {
        image = new DDSImage();
    } else if (QNTImage::isQntFile(name, package)) {
        image = new QNTImage();
    } else {
        reportAssert("QN", "Failed to load image", "texture_dx8", __LINE__);
    }
    // A non-zero result means failure. The image belongs to no unique_ptr yet, so it has to be
    // deleted by hand here.
    if (image->load(name, package) != 0) {
        delete image;
        reportAssert("QN", "Failed to load image", "texture_dx8", __LINE__);
    }
    takeImage(image);
}

Texture::Texture(Image* image) { takeImage(image); }

// Ready from the start, so the manager clears mReady when it wants uploadTextures to create a
// device texture for the record.
Texture::Texture() : mReady(1) {}

Texture::Texture(int usage, int format, uint32_t width, uint32_t height)
    : mWidth(width), mHeight(height), mTextureUsage(usage), mTextureFormat(format) {
    // Unlike the image constructors this needs a device at once, because reset creates the device
    // texture. The handle is still null, so the destroy inside it finds nothing to delete.
    reset();
}

Texture::~Texture() { destroy(); }

void Texture::takeImage(Image* image) {
    mImage.reset(image);
    if (image == nullptr) return;
    // Borrowed from the image, which keeps ownership. deleteImage therefore clears the pointer
    // together with the image.
    mPixels = image->getData();
    mWidth = image->getWidth();
    mHeight = image->getHeight();
    // Kept after the image is gone, so the manager can subtract on release the same amount it
    // added on insert.
    mSize = image->getDataSize();
}

void Texture::deleteImage() {
    mImage.reset();
    mPixels = nullptr;
}

// Turns one promise made by the manager into a real reference. Both counts change under one lock,
// so a release on another thread cannot find the texture with neither. Without an open promise
// just the reference count grows.
void Texture::addRef() {
    ScopedLock lock(mReferenceLock);
    ++mRefCount;
    if (mPromised > 0) --mPromised;
}

platform::DeviceFormat Texture::toDeviceFormat(int format) {
    switch (format) {
        case TF_BACKBUFFER: {
            platform::DeviceResult result = platform::DeviceResult::Ok;
            platform::Surface* backBuffer = device()->getBackBuffer(&result);
            if (backBuffer == nullptr) reportAssert("QN", "Failed to get back buffer", "texture_dx8", __LINE__);
            const platform::DeviceFormat deviceFormat = backBuffer->getFormat();
            // getBackBuffer hands over a surface object that the caller must delete, so the format
            // is read first.
            delete backBuffer;
            return deviceFormat;
        }
        case TF_A8R8G8B8: return platform::DeviceFormat::A8R8G8B8;
        case TF_X8R8G8B8: return platform::DeviceFormat::X8R8G8B8;
        case TF_A8L8: return platform::DeviceFormat::A8L8;
        case TF_L8: return platform::DeviceFormat::L8;
        default: reportAssert("QN", "Unknow texture format", "texture_dx8", __LINE__);
    }
}

// Picks the device format, creates the texture, copies the pixels and drops the image. If creation
// fails, the image stays and mReady remains 0, which is how uploadTextures notices.
uint32_t Texture::upload() {
    if (mHandle != nullptr) return 0;

    platform::DeviceFormat format = platform::DeviceFormat::Unknown;
    const int pixelFormat = mImage ? mImage->getPixelFormat() : PF_UNKNOWN;
    if (!mImage) {
        // No image means an empty texture: it gets the format it was created with and no content.
        format = toDeviceFormat(mTextureFormat);
    } else {
        switch (pixelFormat) {
            case PF_DXT1:
                format = platform::DeviceFormat::DXT1;
                mTextureFormat = TF_A8R8G8B8;
                break;
            case PF_DXT3:
                format = platform::DeviceFormat::DXT3;
                mTextureFormat = TF_A8R8G8B8;
                break;
            case PF_DXT5:
                format = platform::DeviceFormat::DXT5;
                mTextureFormat = TF_A8R8G8B8;
                break;
            case PF_LUMINANCE_ALPHA:
                format = platform::DeviceFormat::A8L8;
                mTextureFormat = TF_A8L8;
                break;
            case PF_LUMINANCE:
                format = platform::DeviceFormat::L8;
                mTextureFormat = TF_L8;
                break;
            case PF_PALETTE8:
                // Palette data is not converted: the texture gets its size and no content.
                format = platform::DeviceFormat::A8R8G8B8;
                break;
            default:
                // PF_RGB, PF_RGBA and any other code take the 32-bit path.
                format = platform::DeviceFormat::A8R8G8B8;
                mTextureFormat = TF_A8R8G8B8;
                break;
        }
    }

    platform::DeviceResult result = platform::DeviceResult::Ok;
    // One level, no special usage, in the managed pool. Render textures use the default pool
    // instead, see reset.
    mHandle = device()->createTexture(static_cast<int>(mWidth), static_cast<int>(mHeight), 1, 0, format,
                                      platform::Pool::Managed, &result);
    if (mHandle == nullptr) {
        log("Failed to create texture %u x %u: %s", mWidth, mHeight, platform::deviceResultName(result));
        return 0;
    }

    // Taken before deleteImage below. It is the size of the whole image, even if fewer bytes are
    // copied or, for a palette image, none.
    const uint32_t uploaded = mImage ? mImage->getDataSize() : 0;
    if (mImage && mPixels != nullptr && pixelFormat != PF_PALETTE8) {
        platform::LockedRect rect;
        if (mHandle->lockRect(0, rect, platform::LOCK_DISCARD) != platform::DeviceResult::Ok || rect.bits == nullptr) {
            reportAssert("QN", "Failed to lock dx8 teture", "texture_dx8", __LINE__);
        }
        const uint64_t dataSize = mImage->getDataSize();
        const uint64_t pitch = static_cast<uint64_t>(rect.pitch);
        if (isCompressed(format)) {
            // The blocks of level 0 are stored as they are, within the image's data and
            // the locked level.
            const uint64_t blockRows = (mHeight + 3) / 4;
            // Blocks are 4 pixels high, so heights are rounded up: height 5 gives 8 / 4 = 2 block
            // rows, height 4 gives 7 / 4 = 1. The smallest of the three sizes keeps the copy
            // inside both the image data and the locked memory.
            const uint64_t levelSize = DDSImage::firstLevelSize(static_cast<PixelFormat>(pixelFormat), mWidth, mHeight);
            const uint64_t bytes = std::min({levelSize, dataSize, pitch * blockRows});
            std::memcpy(rect.bits, mPixels, static_cast<size_t>(bytes));
        } else {
            const uint32_t bytesPerPixel = format == platform::DeviceFormat::L8    ? 1u
                                           : format == platform::DeviceFormat::A8L8 ? 2u
                                                                                    : 4u;
            const uint64_t rowBytes = static_cast<uint64_t>(mWidth) * bytesPerPixel;
            // Whole rows only, as far as the image's data goes.
            const uint64_t rows = rowBytes == 0 ? 0 : std::min<uint64_t>(mHeight, dataSize / rowBytes);
            // With width 100 at 4 bytes a row takes 400 bytes, so 10000 bytes of data fill 25 rows
            // even if the texture is 64 high. The remaining rows are not written.
            for (uint64_t y = 0; y < rows; ++y) {
                // The device may pad its rows, so the target advances by pitch while the source
                // advances by its packed row size.
                uint8_t* dst = rect.bits + y * pitch;
                const uint8_t* src = mPixels + y * rowBytes;
                if (bytesPerPixel == 4) {
                    copySwappedRow(dst, src, mWidth);
                } else {
                    std::memcpy(dst, src, static_cast<size_t>(rowBytes));
                }
            }
        }
        mHandle->unlockRect(0);
    }

    mReady = 1;
    // The device now has the pixels, so the main memory copy is freed.
    deleteImage();
    return uploaded;
}

// Needs a device texture, so it returns 1 before upload has run. pixelFormat describes the buffer
// and is not compared with the texture's own format.
int Texture::updateData(const uint8_t* data, uint32_t width, uint32_t height, int pixelFormat) {
    if (mHandle == nullptr || data == nullptr) return 1;
    uint32_t bytesPerPixel = 0;
    switch (pixelFormat) {
        case PF_LUMINANCE_ALPHA: bytesPerPixel = 2; break;
        case PF_LUMINANCE: bytesPerPixel = 1; break;
        case PF_RGB:
        // PF_RGB is also read as 4 bytes per pixel, and its fourth byte lands in alpha.
        case PF_RGBA: bytesPerPixel = 4; break;
        default: return 1;
    }
    if (isCompressed(mHandle->getFormat())) return 1;

    platform::LockedRect rect;
    if (mHandle->lockRect(0, rect, 0) != platform::DeviceResult::Ok || rect.bits == nullptr) return 1;
    // A row of the buffer may be wider in bytes than a row of the texture: copy no more
    // pixels than a locked row holds.
    const uint32_t fitting = static_cast<uint32_t>(rect.pitch) / bytesPerPixel;
    const uint32_t copyWidth = std::min({width, mWidth, fitting});
    const uint32_t copyHeight = std::min(height, mHeight);
    for (uint32_t y = 0; y < copyHeight; ++y) {
        uint8_t* dst = rect.bits + static_cast<size_t>(y) * static_cast<size_t>(rect.pitch);
        const uint8_t* src = data + static_cast<size_t>(y) * copyWidth * bytesPerPixel;
        if (bytesPerPixel == 4) {
            copySwappedRow(dst, src, copyWidth);
        } else {
            std::memcpy(dst, src, static_cast<size_t>(copyWidth) * bytesPerPixel);
        }
    }
    mHandle->unlockRect(0);
    return 0;
}

// Serves both the first creation and the return after a device reset. Textures made from images
// have usage TU_NONE and are left as they are.
void Texture::reset() {
    if (mTextureUsage == TU_NONE) return;
    log("Texture::reset() mTextureUsage %i mTextureFormat %i mHandle %p", mTextureUsage, mTextureFormat,
        static_cast<void*>(mHandle));
    // Must come before createTexture, which overwrites mHandle and would leak the old device
    // texture. It can clear mReady, so that is set afterwards.
    destroy();
    mReady = 1;
    deleteImage();

    platform::RenderDevice* d = device();
    // If either side is zero, both are replaced by the viewport size, limited by the configured
    // resolution. A 1280 x 720 viewport with a 1024 x 768 resolution gives 1024 x 720. The result
    // is stored, so later resets reuse it.
    if (mWidth == 0 || mHeight == 0) {
        const platform::Viewport viewport = d->getViewport();
        int width = viewport.width;
        int height = viewport.height;
        ConfigManager::Platform* current = ConfigManager::getInstance()->getCurrentPlatform();
        if (current != nullptr) {
            width = std::min(width, current->resolution.x);
            height = std::min(height, current->resolution.y);
        }
        // Negative sizes become 0 before the cast, since -1 would turn into 4294967295.
        mWidth = static_cast<uint32_t>(std::max(width, 0));
        mHeight = static_cast<uint32_t>(std::max(height, 0));
    }
    // Counts 4 bytes per pixel whatever the format: 256 x 256 gives 262144.
    mSize = mWidth * mHeight * 4;

    if (mTextureUsage != TU_RENDER_TEXTURE) {
        reportAssert("QN", "ERROR: There is no implementation for creating texture with specified usage type",
                     "texture_dx8", __LINE__);
    }
    log("Create texture TU_RENDER_TEXTURE size (%i, %i)", static_cast<int>(mWidth), static_cast<int>(mHeight));
    platform::DeviceResult result = platform::DeviceResult::Ok;
    // Render targets live in the default pool, whose contents do not survive a device reset. The
    // manager therefore destroys them before one and calls reset after it.
    mHandle = d->createTexture(static_cast<int>(mWidth), static_cast<int>(mHeight), 1, platform::USAGE_RENDERTARGET,
                               toDeviceFormat(mTextureFormat), platform::Pool::Default, &result);
    log("mHandle %p", static_cast<void*>(mHandle));
    // Without a device texture there is nothing to draw.
    if (mHandle == nullptr) mReady = 0;
}

// Can be called repeatedly, because the handle is nulled after deletion. mReady is cleared just
// when a device texture existed.
void Texture::destroy() {
    log("Texture::destroy() mTextureUsage %i mTextureFormat %i mHandle %p", mTextureUsage, mTextureFormat,
        static_cast<void*>(mHandle));
    deleteImage();
    if (mHandle != nullptr) {
        delete mHandle;
        mHandle = nullptr;
        mReady = 0;
    }
}

// Lets the manager free the image on the releasing thread, while the device texture waits for the
// main thread.
void Texture::releaseImage() { deleteImage(); }

}  // namespace QN
