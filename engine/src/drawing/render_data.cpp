/*
 * Describes how vertices are laid out in memory, stores them as raw bytes, and groups them with
 * the textures and state of one draw. A format is a set of flags from which the byte offsets are
 * computed. Each vertex array keeps the layout it was made with, so data made under another format
 * must pass through convertVertices. Render data owns its vertex array and holds one reference for
 * each texture entry, taken when the entry is added or copied and given back on release.
 */
#include "drawing/render_data.h"

#include <cstring>

#include "foundation/config_manager.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"

namespace QN {

namespace {

// Reference counting of the textures a batch holds.
void holdTexture(Texture* texture) { texture->addRef(); }
// Does nothing once the manager is gone, so render data may be destroyed after it.
void giveBackTexture(Texture* texture) {
    if (TextureManager* manager = TextureManager::getInstancePtr()) manager->releaseTexture(texture);
}

// One vertex element: its format flag and its size in bytes.
struct Element {
    int flag;
    int bytes;
};
// The order here is the order in memory, since forFormat adds up offsets along it. The sizes must
// agree with those convertVertices copies.
constexpr Element kElements[] = {
    {VF_POSITION, 12}, {VF_NORMAL, 12},     {VF_DIFFUSE, 4},      {VF_SPECULAR, 4},
    {VF_TEXCOORD0, 8}, {VF_TEXCOORD1, 8},   {VF_TEXCOORD2, 8},    {VF_TEXCOORD3, 8},
    {VF_TEXCOORD4, 8}, {VF_TEXCOORD5, 8},   {VF_TEXCOORD6, 8},    {VF_TEXCOORD7, 8},
};

}  // namespace

// Position, diffuse and texture set 0 land at 0, 12 and 16, with size 24. An absent element keeps
// the layout's initial offset, which has to be negative for element and convertVertices to see it
// as absent.
VertexLayout VertexLayout::forFormat(int format) {
    VertexLayout layout;
    layout.format = format;
    int offset = 0;
    for (const Element& element : kElements) {
        if ((format & element.flag) == 0) continue;
        switch (element.flag) {
            case VF_POSITION: layout.position = offset; break;
            case VF_NORMAL: layout.normal = offset; break;
            case VF_DIFFUSE: layout.diffuse = offset; break;
            case VF_SPECULAR: layout.specular = offset; break;
            default: {
                int set = 0;
                // Counts the shifts down to set 0, so VF_TEXCOORD2 gives 2. This relies on the
                // eight flags being consecutive bits.
                for (int flag = element.flag; flag > VF_TEXCOORD0; flag >>= 1) ++set;
                layout.texcoord[set] = offset;
                break;
            }
        }
        offset += element.bytes;
    }
    layout.size = offset;
    return layout;
}

int getVertexFormat() {
    const ConfigManager* config = ConfigManager::getInstancePtr();
    return config != nullptr ? config->getVertexFormat() : 21;
}

// Recomputed only when the configured format changes. The reference leads to one shared object
// whose content then changes, so code that needs a lasting layout must copy it, as VertexArray
// does.
const VertexLayout& getVertexLayout() {
    static VertexLayout layout;
    static bool computed = false;
    const int format = getVertexFormat();
    if (!computed || layout.format != format) {
        layout = VertexLayout::forFormat(format);
        computed = true;
    }
    return layout;
}

int getVertexSize() { return getVertexLayout().size; }

// Builds Direct3D flexible vertex format bits, with the texture set count from bit 8 up. Position,
// diffuse and sets 0 and 1 give 0x002 + 0x040 + 0x200 = 0x242.
uint32_t vertexFormatToFvf(int format) {
    uint32_t bits = 0;
    if (format & VF_POSITION) bits |= 0x002;
    if (format & VF_NORMAL) bits |= 0x010;
    if (format & VF_DIFFUSE) bits |= 0x040;
    // The texture coordinate count: the highest set present.
    for (int set = 7; set >= 0; --set) {
        if (format & (VF_TEXCOORD0 << set)) {
            bits |= static_cast<uint32_t>(set + 1) << 8;
            break;
        }
    }
    return bits;
}

uint32_t vertexFormatToFvf() { return vertexFormatToFvf(getVertexFormat()); }

// The destination needs room for count vertices of the target size and must not overlap the
// source, as both paths use memcpy.
void convertVertices(const uint8_t* source, const VertexLayout& from, uint8_t* destination, const VertexLayout& to,
                     uint32_t count) {
    if (from.format == to.format) {
        std::memcpy(destination, source, static_cast<size_t>(count) * static_cast<size_t>(to.size));
        return;
    }
    // An element the target lacks is dropped; one the source lacks is filled with zeros, so no old
    // bytes remain in the destination.
    auto copy = [](const uint8_t* src, int fromOffset, uint8_t* dst, int toOffset, int bytes) {
        if (toOffset < 0) return;
        if (fromOffset < 0) {
            std::memset(dst + toOffset, 0, static_cast<size_t>(bytes));
        } else {
            std::memcpy(dst + toOffset, src + fromOffset, static_cast<size_t>(bytes));
        }
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* src = source + static_cast<size_t>(i) * static_cast<size_t>(from.size);
        uint8_t* dst = destination + static_cast<size_t>(i) * static_cast<size_t>(to.size);
        copy(src, from.position, dst, to.position, 12);
        copy(src, from.normal, dst, to.normal, 12);
        copy(src, from.diffuse, dst, to.diffuse, 4);
        copy(src, from.specular, dst, to.specular, 4);
        for (int set = 0; set < 8; ++set) copy(src, from.texcoord[set], dst, to.texcoord[set], 8);
    }
}

VertexArray::VertexArray(uint32_t count) : mCount(count), mLayout(getVertexLayout()) {
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(mLayout.size);
    // The trailing parentheses zero the bytes. At least one byte is allocated, so the pointer is
    // valid even for no vertices.
    mData = new uint8_t[bytes > 0 ? bytes : 1]();
}

// Takes the other array's layout, not the current one, because the bytes are copied as they are.
VertexArray::VertexArray(const VertexArray& other) : mCount(other.mCount), mLayout(other.mLayout) {
    const size_t bytes = static_cast<size_t>(mCount) * static_cast<size_t>(mLayout.size);
    mData = new uint8_t[bytes > 0 ? bytes : 1];
    std::memcpy(mData, other.mData, bytes);
}

VertexArray& VertexArray::operator=(const VertexArray& other) {
    if (this == &other) return *this;
    // The copy is made before anything changes, so a failed allocation leaves this array intact.
    // After the swaps the old bytes are freed with the local copy.
    VertexArray copy(other);
    std::swap(mData, copy.mData);
    std::swap(mCount, copy.mCount);
    std::swap(mLayout, copy.mLayout);
    return *this;
}

VertexArray::~VertexArray() { delete[] mData; }

// Null for an absent element or an index past the end. With size 24, offset 12 of vertex 2 is byte
// 60.
uint8_t* VertexArray::element(uint32_t index, int offset) {
    if (offset < 0 || index >= mCount) return nullptr;
    return mData + static_cast<size_t>(index) * static_cast<size_t>(mLayout.size) + static_cast<size_t>(offset);
}

RenderData::RenderData() = default;

RenderData::RenderData(const RenderData& other)
    : mVertexArray(other.mVertexArray != nullptr ? new VertexArray(*other.mVertexArray) : nullptr),
      mTextures(other.mTextures),
      mPrimitiveKind(other.mPrimitiveKind),
      mBlendMode(other.mBlendMode),
      mFlag(other.mFlag),
      mAddressMode(other.mAddressMode),
      mPairedTextures(other.mPairedTextures) {
    for (Texture* texture : mTextures) {
        if (texture != nullptr) holdTexture(texture);
    }
}

RenderData& RenderData::operator=(const RenderData& other) {
    if (this == &other) return *this;
    // The new references are taken before the old ones are given back, so a texture in both lists
    // does not drop to zero in between.
    for (Texture* texture : other.mTextures) {
        if (texture != nullptr) holdTexture(texture);
    }
    releaseTextures();
    mTextures = other.mTextures;
    VertexArray* vertices = other.mVertexArray != nullptr ? new VertexArray(*other.mVertexArray) : nullptr;
    delete mVertexArray;
    mVertexArray = vertices;
    mPrimitiveKind = other.mPrimitiveKind;
    mBlendMode = other.mBlendMode;
    mFlag = other.mFlag;
    mAddressMode = other.mAddressMode;
    mPairedTextures = other.mPairedTextures;
    return *this;
}

RenderData::~RenderData() {
    releaseTextures();
    delete mVertexArray;
}

// Adding a texture twice makes two entries and two references, and releaseTextures gives both
// back.
void RenderData::addTexture(Texture* texture) {
    if (texture == nullptr) return;
    mTextures.push_back(texture);
    holdTexture(texture);
}

void RenderData::addTextures(const RenderData& other) {
    for (Texture* texture : other.mTextures) addTexture(texture);
}

void RenderData::releaseTextures() {
    for (Texture* texture : mTextures) {
        if (texture != nullptr) giveBackTexture(texture);
    }
    // Clearing the list keeps a second call from giving back the same references again.
    mTextures.clear();
}

void RenderData::release() {
    releaseTextures();
    delete mVertexArray;
    // The destructor deletes this pointer again, so it must be null by then.
    mVertexArray = nullptr;
}

}  // namespace QN
