// From the demo content to the screen: textures loaded by name from the built media
// folder through the texture manager, uploaded by the program's own frame, drawn as
// textured quads into the scene texture and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "game_app_fixture.h"
#include "game_application.h"
#include "gl_test_context.h"
#include "image_writers.h"
#include "input/input_manager.h"
#include "drawing/render_data.h"
#include "drawing/render_system.h"
#include "render_system_fixture.h"
#include "scripted_input_source.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"

namespace {

// One demo texture as the content build describes it: imagegen's format, size, pattern,
// colours and cell.
struct DemoTexture {
    std::string format;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string pattern;
    uint8_t first[4] = {0, 0, 0, 255};
    uint8_t second[4] = {255, 255, 255, 255};
    uint32_t cell = 8;  // imagegen's default
};

void parseColour(const std::string& text, uint8_t out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(std::strtoul(text.substr(k * 2, 2).c_str(), nullptr, 16));
}

// The entry of content/textures.cmake for a path below the content tree.
bool findDemoTexture(const std::string& path, DemoTexture& out) {
    std::ifstream file(std::string(QN_TEST_SOURCE_DIR) + "/content/textures.cmake");
    std::string line;
    while (std::getline(file, line)) {
        const size_t open = line.find("\"" + path + "|");
        if (open == std::string::npos) continue;
        const size_t close = line.find('"', open + 1);
        std::vector<std::string> fields;
        std::stringstream entry(line.substr(open + 1, close - open - 1));
        std::string field;
        while (std::getline(entry, field, '|')) fields.push_back(field);
        if (fields.size() < 5) return false;
        out.format = fields[1];
        out.width = static_cast<uint32_t>(std::stoul(fields[2]));
        out.height = static_cast<uint32_t>(std::stoul(fields[3]));
        out.pattern = fields[4];
        if (fields.size() > 5) parseColour(fields[5], out.first);
        if (fields.size() > 6) parseColour(fields[6], out.second);
        if (fields.size() > 7) out.cell = static_cast<uint32_t>(std::stoul(fields[7]));
        return true;
    }
    return false;
}

// The pixels the file holds, decoded: the generated pattern, without alpha for RGB PNG,
// through the DXT5 blocks for DDS.
imagegen::RgbaImage decodedSource(const DemoTexture& demo) {
    imagegen::RgbaImage image;
    std::string error;
    EXPECT_TRUE(imagegen::makePattern(demo.pattern, demo.width, demo.height, demo.first, demo.second, demo.cell,
                                      image, error))
        << error;
    if (demo.format == "png-rgb") {
        for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    }
    if (demo.format == "dds-dxt5") {
        const std::vector<uint8_t> blocks = imagegen::compressDxt5(image);
        image = imagegen::decompressDxt5(blocks.data(), demo.width, demo.height);
    }
    return image;
}

// A texel drawn with alpha blending over the scene's opaque black, as 0x00RRGGBB; alpha
// 0 fails the alpha test and leaves the black.
void blendOverBlack(const uint8_t* texel, int out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = texel[3] == 0 ? 0 : (texel[k] * texel[3] + 127) / 255;
}

struct DrawCase {
    const char* name;  // logical name in package "default"
    const char* path;  // below the content tree
    int x, y;          // where it is drawn in the workspace
    int tolerance;     // per channel, against the decoded source
};

class RenderTexturesEndToEnd : public testsupport::GameAppTest {
protected:
    void TearDown() override {
        mBatches.clear();
        GameAppTest::TearDown();
    }

    // Each texture's quad on the target matches its decoded source.
    void expectDrawn(QN::platform::Surface* target, const DrawCase (&cases)[4], const std::vector<QN::Texture*>& loaded);

    std::vector<std::unique_ptr<QN::RenderData>> mBatches;
};

TEST_F(RenderTexturesEndToEnd, DemoTexturesDrawnIntoTheSceneMatchTheirSourceImages) {
    // Read before the frame is presented, so on the road the game takes.
    mRender->setSceneTextureForced(false);
    const DrawCase cases[] = {
        {"checker_rgba_png", "textures/demo/checker_rgba.png", 10, 10, 1},
        {"gradient_rgb_png", "textures/demo/gradient_rgb.png", 100, 10, 1},
        {"rings_qnt", "textures/demo/rings.qnt", 10, 100, 1},
        // The device's block decoder may round the interpolated colours differently.
        {"rings_dds", "textures/demo/rings.dds", 100, 100, 3},
    };
    QN::TextureManager* textures = QN::TextureManager::getInstance();
    std::vector<QN::Texture*> loaded;
    for (const DrawCase& c : cases) {
        QN::Texture* texture = textures->getTexture(c.name, "default");
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_FALSE(texture->isReady()) << c.name << ": uploaded before any frame";
        loaded.push_back(texture);
    }
    // The same name gives the same texture.
    EXPECT_EQ(textures->getTexture("rings_dds", "default"), loaded[3]);

    // One frame of the program uploads what is queued.
    mApp->render();
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_TRUE(loaded[i]->isReady()) << cases[i].name;
        EXPECT_FALSE(loaded[i]->hasImage()) << cases[i].name << ": the decoded image is kept after the upload";
    }
    EXPECT_EQ(loaded[3]->getHandle()->getFormat(), QN::platform::DeviceFormat::DXT5);

    // The next frame draws each texture at its own size.
    mRender->beginFrame();
    ASSERT_TRUE(mRender->isFrameBegun());
    for (size_t i = 0; i < loaded.size(); ++i) {
        const DrawCase& c = cases[i];
        const float w = static_cast<float>(loaded[i]->getWidth()), h = static_cast<float>(loaded[i]->getHeight());
        mBatches.push_back(rendertest::makeQuads(static_cast<float>(c.x), static_cast<float>(c.y),
                                                 static_cast<float>(c.x) + w, static_cast<float>(c.y) + h,
                                                 0xFFFFFFFFu, loaded[i]));
        mRender->render(mBatches.back().get());
    }
    mRender->flush();

    expectDrawn(mRender->getFrameSurface(), cases, loaded);

    // The composition shows the scene in the window pixel for pixel (window and workspace
    // are the same size).
    mRender->renderFrame();
    QN::platform::DeviceResult result = QN::platform::DeviceResult::Ok;
    std::unique_ptr<QN::platform::Surface> backBuffer(mRender->getDevice()->getBackBuffer(&result));
    ASSERT_NE(backBuffer, nullptr);
    expectDrawn(backBuffer.get(), cases, loaded);
    backBuffer.reset();
    mRender->present();
}

void RenderTexturesEndToEnd::expectDrawn(QN::platform::Surface* target, const DrawCase (&cases)[4],
                                         const std::vector<QN::Texture*>& loaded) {
    for (size_t i = 0; i < loaded.size(); ++i) {
        const DrawCase& c = cases[i];
        DemoTexture demo;
        ASSERT_TRUE(findDemoTexture(c.path, demo)) << c.path;
        ASSERT_EQ(loaded[i]->getWidth(), demo.width) << c.name;
        ASSERT_EQ(loaded[i]->getHeight(), demo.height) << c.name;
        const imagegen::RgbaImage source = decodedSource(demo);
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(mRender->getDevice()->readPixels(target, c.x, c.y, static_cast<int>(demo.width),
                                                      static_cast<int>(demo.height), pixels));
        int worst = 0;
        int mismatches = 0;
        for (uint32_t y = 0; y < demo.height; ++y) {
            for (uint32_t x = 0; x < demo.width; ++x) {
                int expected[3];
                blendOverBlack(source.at(x, y), expected);
                const uint32_t got = pixels[y * demo.width + x];
                const int channels[3] = {static_cast<int>((got >> 16) & 0xFF), static_cast<int>((got >> 8) & 0xFF),
                                         static_cast<int>(got & 0xFF)};
                for (int k = 0; k < 3; ++k) {
                    const int difference = std::abs(channels[k] - expected[k]);
                    worst = std::max(worst, difference);
                    if (difference > c.tolerance && mismatches++ < 3) {
                        ADD_FAILURE() << c.name << " pixel (" << x << ", " << y << ") channel " << k << ": " << channels[k]
                                      << " drawn, " << expected[k] << " in the source";
                    }
                }
            }
        }
        EXPECT_LE(worst, c.tolerance) << c.name;
        // Just outside the quad the scene is still black.
        std::vector<uint32_t> outside;
        ASSERT_TRUE(mRender->getDevice()->readPixels(target, c.x - 1, c.y - 1, 1, 1, outside));
        EXPECT_EQ(outside[0] & 0x00FFFFFFu, 0u) << c.name;
    }
}

TEST_F(RenderTexturesEndToEnd, PaletteTextureBecomesReadyAtItsSizeWithoutContent) {
    QN::TextureManager* textures = QN::TextureManager::getInstance();
    QN::Texture* texture = textures->getTexture("checker_palette_qnt", "default");
    DemoTexture demo;
    ASSERT_TRUE(findDemoTexture("textures/demo/checker_palette.qnt", demo));
    EXPECT_EQ(texture->getWidth(), demo.width);
    EXPECT_EQ(texture->getHeight(), demo.height);
    mApp->render();
    EXPECT_TRUE(texture->isReady());
    ASSERT_NE(texture->getHandle(), nullptr);
    EXPECT_EQ(texture->getHandle()->getWidth(), static_cast<int>(demo.width));
    EXPECT_EQ(texture->getHandle()->getFormat(), QN::platform::DeviceFormat::A8R8G8B8);
}

}  // namespace
