#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QN {

class Texture;

// Elements a vertex may have; the layout puts the present ones in ascending flag order.
enum VertexFormat : int {
    VF_POSITION = 1,
    VF_NORMAL = 2,
    VF_DIFFUSE = 4,
    VF_SPECULAR = 8,
    VF_TEXCOORD0 = 16,
    VF_TEXCOORD1 = 32,
    VF_TEXCOORD2 = 64,
    VF_TEXCOORD3 = 128,
    VF_TEXCOORD4 = 256,
    VF_TEXCOORD5 = 512,
    VF_TEXCOORD6 = 1024,
    VF_TEXCOORD7 = 2048,
};

// Where each element of a vertex format lies (-1: absent) and how large a vertex is.
struct VertexLayout {
    int format = 0;
    int size = 0;
    int position = -1;
    int normal = -1;
    int diffuse = -1;
    int specular = -1;
    int texcoord[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

    static VertexLayout forFormat(int format);
};

// The vertex format word in force (the configuration manager's; 21 while there is none).
int getVertexFormat();
// The layout of the format in force, recomputed whenever the word changes.
const VertexLayout& getVertexLayout();
// The vertex size in bytes of the format in force.
int getVertexSize();
// The fixed-function vertex bits of the format in force.
uint32_t vertexFormatToFvf();
uint32_t vertexFormatToFvf(int format);

// Copies vertices from one layout into another: elements both have are copied, the
// others are zeroed.
void convertVertices(const uint8_t* source, const VertexLayout& from, uint8_t* destination, const VertexLayout& to,
                     uint32_t count);

// A block of vertices. Each array keeps the layout of the format in force when it was
// made, so it is never read or written with a larger one.
class VertexArray {
public:
    explicit VertexArray(uint32_t count);
    VertexArray(const VertexArray& other);
    VertexArray& operator=(const VertexArray& other);
    ~VertexArray();

    float* getPosition(uint32_t index) { return reinterpret_cast<float*>(element(index, mLayout.position)); }
    uint32_t* getColor(uint32_t index) { return reinterpret_cast<uint32_t*>(element(index, mLayout.diffuse)); }
    float* getTexCoord(uint32_t index) { return reinterpret_cast<float*>(element(index, mLayout.texcoord[0])); }
    float* getNormal(uint32_t index) { return reinterpret_cast<float*>(element(index, mLayout.normal)); }

    uint32_t getCount() const { return mCount; }
    const uint8_t* getData() const { return mData; }
    uint8_t* getData() { return mData; }
    const VertexLayout& getLayout() const { return mLayout; }

private:
    // Null for an element the layout lacks or an index past the end.
    uint8_t* element(uint32_t index, int offset);

    uint8_t* mData = nullptr;
    uint32_t mCount = 0;
    VertexLayout mLayout;
};

enum BlendMode : int {
    BM_ALPHA = 0,
    BM_COLOR = 1,
    BM_ADD = 2,
    // Leaves the device's destination blend as it is (the render system's lines).
    BM_KEEP = 3,
};

enum PrimitiveKind : int {
    PK_QUADS = 0,
    PK_LINES = 1,
};

enum AddressMode : int {
    AM_WRAP = 0,
    AM_MIRROR = 1,
    AM_CLAMP = 2,
};

// One draw batch: vertices, the textures they sample (the first is bound) and the states
// they need. Holds one reference on each texture.
class RenderData {
public:
    RenderData();
    RenderData(const RenderData& other);
    RenderData& operator=(const RenderData& other);
    virtual ~RenderData();

    // Null is ignored.
    void addTexture(Texture* texture);
    // Null for an index outside the list.
    Texture* getTexture(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < mTextures.size() ? mTextures[static_cast<std::size_t>(index)] : nullptr;
    }
    void addTextures(const RenderData& other);
    void releaseTextures();
    // Textures given back and the vertex array freed.
    void release();

    VertexArray* mVertexArray = nullptr;
    std::vector<Texture*> mTextures;
    int mPrimitiveKind = PK_QUADS;
    int mBlendMode = BM_ALPHA;
    int mFlag = 1;
    int mAddressMode = AM_WRAP;
    int mPairedTextures = 0;
};

}  // namespace QN
