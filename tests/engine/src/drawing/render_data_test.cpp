/*
 * Checks that a vertex format number gives the right byte offsets and device format code, and that
 * vertex arrays and the RenderData holding them keep their own layout and contents. The current
 * format is a setting of the config manager that a vertex array takes up when it is made, so the
 * tests switch it between constructions. RenderData is then tried for its defaults and for
 * copying.
 */
#include "drawing/render_data.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/config_manager.h"
#include "memory_files.h"
#include "render_system_fixture.h"

namespace {

TEST(VertexLayoutTest, FormatsInUse) {
    struct Case {
        int format;
        int size, normal, diffuse, texcoord;
        uint32_t fvf;
    };
    // Format 23 is 21 with bit 2 added, which inserts a 12-byte normal: diffuse moves from 12 to
    // 24, texcoord from 16 to 28 and the size from 24 to 36. An offset of -1 marks an element the
    // format lacks.
    const Case cases[] = {
        {21, 24, -1, 12, 16, 0x142},
        {23, 36, 12, 24, 28, 0x152},
        {1 | 4 | 8 | 16 | 32, 36, -1, 12, 20, 0x242},
    };
    for (const Case& c : cases) {
        const QN::VertexLayout layout = QN::VertexLayout::forFormat(c.format);
        EXPECT_EQ(layout.size, c.size) << c.format;
        EXPECT_EQ(layout.position, 0) << c.format;
        EXPECT_EQ(layout.normal, c.normal) << c.format;
        EXPECT_EQ(layout.diffuse, c.diffuse) << c.format;
        EXPECT_EQ(layout.texcoord[0], c.texcoord) << c.format;
        EXPECT_EQ(QN::vertexFormatToFvf(c.format), c.fvf) << c.format;
    }
}

class RenderDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.add("/config.lua", rendertest::configText(16, 16));
        config = std::make_unique<QN::ConfigManager>();
    }
    testfiles::MemoryFileSystem files;
    std::unique_ptr<QN::ConfigManager> config;
};

TEST_F(RenderDataTest, EachArrayKeepsTheFormatItWasMadeWith) {
    config->setVertexFormat(21);
    QN::VertexArray early(4);
    config->setVertexFormat(23);
    QN::VertexArray late(4);
    EXPECT_EQ(QN::getVertexSize(), 36);
    EXPECT_EQ(early.getLayout().size, 24);
    EXPECT_EQ(late.getLayout().size, 36);
    // Accessors use the array's own layout and stay inside it.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(early.getColor(3)), early.getData() + 3 * 24 + 12);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(late.getColor(3)), late.getData() + 3 * 36 + 24);
    // Format 21 has no normal, and index 4 is one past the last of four vertices. Both give null
    // instead of an address outside the element asked for.
    EXPECT_EQ(early.getNormal(0), nullptr);
    EXPECT_EQ(early.getPosition(4), nullptr);

    *early.getColor(1) = 0x80112233u;
    early.getTexCoord(1)[1] = 0.75f;
    QN::VertexArray converted(4);
    QN::convertVertices(early.getData(), early.getLayout(), converted.getData(), converted.getLayout(), 4);
    EXPECT_EQ(*converted.getColor(1), 0x80112233u);
    EXPECT_EQ(converted.getTexCoord(1)[1], 0.75f);
    // The 24-byte source has no normal to copy, so the converted vertex must read as zero there.
    EXPECT_EQ(converted.getNormal(1)[2], 0.0f);
}

TEST_F(RenderDataTest, DefaultsAndCopies) {
    QN::RenderData data;
    EXPECT_EQ(data.mVertexArray, nullptr);
    EXPECT_TRUE(data.mTextures.empty());
    EXPECT_EQ(data.mPrimitiveKind, QN::PK_QUADS);
    EXPECT_EQ(data.mBlendMode, QN::BM_ALPHA);
    EXPECT_EQ(data.mFlag, 1);
    EXPECT_EQ(data.mAddressMode, QN::AM_WRAP);
    EXPECT_EQ(data.mPairedTextures, 0);
    data.addTexture(nullptr);
    EXPECT_TRUE(data.mTextures.empty());

    data.mVertexArray = new QN::VertexArray(4);
    *data.mVertexArray->getColor(2) = 0xFF00FF00u;
    data.mBlendMode = QN::BM_ADD;
    data.mAddressMode = QN::AM_CLAMP;
    data.mPairedTextures = 1;
    QN::RenderData copy(data);
    ASSERT_NE(copy.mVertexArray, nullptr);
    // A different pointer with equal contents: the copy has its own array, so releasing it does
    // not touch the original's vertices.
    EXPECT_NE(copy.mVertexArray, data.mVertexArray);
    EXPECT_EQ(*copy.mVertexArray->getColor(2), 0xFF00FF00u);
    EXPECT_EQ(copy.mBlendMode, QN::BM_ADD);
    EXPECT_EQ(copy.mAddressMode, QN::AM_CLAMP);
    EXPECT_EQ(copy.mPairedTextures, 1);
    copy.release();
    EXPECT_EQ(copy.mVertexArray, nullptr);
}

}  // namespace
