/*
 * Tests the painter of the demo's pictures against the data that uses them. The world description
 * gives names, sizes, colours and positions, and the places players click must land on opaque
 * pixels of those pictures. Cursor hot spots are read from the cursor scenes and checked the same
 * way. The remaining tests cover item pictures, refused names and sizes, and names that borrow
 * another picture.
 */
#include "demo_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "demo_play.h"

namespace {

struct Painted {
    std::string view;
    std::string name;
    uint32_t width = 0, height = 0;
    uint8_t colour[4] = {};
    float x = 0, y = 0;  // in the view; a background at its origin
};

// Takes eight hex digits, two for each channel with alpha last: "40e060ff" gives 0x40, 0xe0, 0x60,
// 0xff. Text of another length is refused and leaves out untouched.
bool parseColour(const std::string& text, uint8_t out[4]) {
    if (text.size() != 8) return false;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(std::stoul(text.substr(i * 2, 2), nullptr, 16));
    return true;
}

// The backgrounds and node pictures the world description asks for, as content/world.cmake
// hands them to the tool.
std::vector<Painted> worldPictures() {
    std::ifstream in(std::string(QN_TEST_SOURCE_DIR) + "/content/world/demo_world.txt");
    std::vector<Painted> out;
    // view outlives the loop's single pass: a node line belongs to the nearest view line above it.
    std::string line, view;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, colour;
        Painted p;
        if (!(words >> kind)) continue;
        if (kind == "view") {
            std::string id, type;
            words >> view >> id >> type >> p.width >> p.height >> colour;
            p.name = view + "_background";
            // Picture names use underscores where view names have dashes: "town-desk" becomes
            // "town_desk_background".
            for (char& c : p.name) c = c == '-' ? '_' : c;
        } else if (kind == "node") {
            words >> p.name >> p.width >> p.height >> colour >> p.x >> p.y;
        } else {
            continue;
        }
        p.view = view;
        EXPECT_TRUE(parseColour(colour, p.colour)) << line;
        out.push_back(p);
    }
    return out;
}

// Alpha is part of the packed value, so two pixels that differ in opacity alone count as two
// colours.
size_t distinctColours(const imagegen::RgbaImage& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        // The first channel is widened to unsigned before the shift, since a value of 128 or more
        // moved up 24 bits does not fit a signed int.
        colours.insert(static_cast<uint32_t>(image.pixels[i]) << 24 | image.pixels[i + 1] << 16 |
                       image.pixels[i + 2] << 8 | image.pixels[i + 3]);
    }
    return colours.size();
}

TEST(DemoPicturesTest, EveryViewAndNodeIsPaintedAtItsSizeAndCoversThePlacesPlayersClick) {
    const std::vector<Painted> pictures = worldPictures();
    // Without a lower bound, an unreadable description would give an empty list and the loop below
    // would pass having checked nothing.
    ASSERT_GE(pictures.size(), 30u);
    for (const Painted& p : pictures) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(imagegen::isPicture(p.name));
        imagegen::RgbaImage image;
        std::string error;
        ASSERT_TRUE(imagegen::paintPicture(p.name, p.width, p.height, p.colour, image, error)) << error;
        EXPECT_EQ(image.width, p.width);
        EXPECT_EQ(image.height, p.height);
        // Drawn, not a flat field.
        EXPECT_GE(distinctColours(image), 4u);
        // Close-ups stand in the middle of the workspace, where the players' clicks land.
        const bool closeup = p.view == "town-desk";
        const float left = closeup ? 233 : 0, top = closeup ? 174 : 0;
        for (const testsupport::WorldSpot& spot : testsupport::kWorldSpots) {
            if (p.view != spot.view) continue;
            // Moves the spot from the screen into the picture. In the close-up, a spot at 300,200
            // and a node at 10,6 give x = 300 - 233 - 10 = 57 and y = 200 - 174 - 6 = 20.
            const float x = spot.x - left - p.x, y = spot.y - top - p.y;
            // A spot beside the picture says nothing about it. One that lies on both a node and
            // the background is checked in both.
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            EXPECT_EQ(image.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y))[3], 255)
                << "trigger " << spot.trigger << " at " << spot.x << "," << spot.y;
        }
    }
}

TEST(DemoPicturesTest, CursorsAreOpaqueAtTheHotSpotsTheirScenesGive) {
    const uint8_t colour[4] = {0x40, 0xe0, 0x60, 0xff};
    for (const char* name : {"default", "hand", "take", "apply", "zoom"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(QN_TEST_SOURCE_DIR) + "/content/zip/scenes/cursors/cursor_" + name + ".xml");
        std::stringstream text;
        text << in.rdbuf();
        const std::string scene = text.str();
        // The sprite's place in its scene: the hot spot is that far into the picture.
        const size_t at = scene.find("<Parameters X=\"");
        ASSERT_NE(at, std::string::npos);
        // 15 is the length of the searched text, so the number starts right there, and stoi stops
        // at the closing quote. X="-5" places the sprite 5 to the left of the origin, so the hot
        // spot is at 5.
        const int hotX = -std::stoi(scene.substr(at + 15));
        const int hotY = -std::stoi(scene.substr(scene.find("Y=\"", at) + 3));
        ASSERT_TRUE(hotX >= 0 && hotX < 32 && hotY >= 0 && hotY < 32);
        imagegen::RgbaImage image;
        std::string error;
        ASSERT_TRUE(imagegen::paintPicture(std::string("cursor_") + name, 32, 32, colour, image, error)) << error;
        EXPECT_EQ(image.at(hotX, hotY)[3], 255);
        // The cursor's own colour fills its body; a clear corner shows it is a shape.
        bool body = false;
        for (size_t i = 0; i < image.pixels.size(); i += 4)
            body = body || std::equal(colour, colour + 4, &image.pixels[i]);
        EXPECT_TRUE(body);
        EXPECT_EQ(image.at(31, 0)[3], 0);
    }
}

TEST(DemoPicturesTest, ItemsKeepTheirColourAtTheMiddleOfTheirSlot) {
    const uint8_t colour[4] = {0xe0, 0xb0, 0x30, 0xff};
    for (const std::string& name : imagegen::pictureNames()) {
        // rfind with position 0 can match at the start alone, which makes it a prefix test.
        if (name.rfind("item_", 0) != 0) continue;
        SCOPED_TRACE(name);
        imagegen::RgbaImage image;
        std::string error;
        ASSERT_TRUE(imagegen::paintPicture(name, 64, 64, colour, image, error)) << error;
        EXPECT_GE(distinctColours(image), 4u);
        // The corner is clear, so an item is a shape on a transparent ground.
        EXPECT_EQ(image.at(0, 0)[3], 0);
    }
    imagegen::RgbaImage key;
    std::string error;
    ASSERT_TRUE(imagegen::paintPicture("item_key", 64, 64, colour, key, error));
    // 32,32 is the middle of the 64 x 64 slot, where the given colour must appear unchanged in all
    // four channels.
    EXPECT_TRUE(std::equal(colour, colour + 4, key.at(32, 32)));
    EXPECT_FALSE(imagegen::paintPicture("item_sword", 64, 64, colour, key, error));
    EXPECT_EQ(error, "no picture 'item_sword'");
    EXPECT_FALSE(imagegen::paintPicture("item_key", 0, 64, colour, key, error));
}

TEST(DemoPicturesTest, APieceWithoutAPictureOfItsOwnTakesItsHeadsPicture) {
    const uint8_t colour[4] = {0x60, 0x50, 0x70, 0xff};
    imagegen::RgbaImage door, way;
    std::string error;
    ASSERT_TRUE(imagegen::paintPicture("storeroom_door", 90, 90, colour, door, error)) << error;
    ASSERT_TRUE(imagegen::isPicture("way_lock"));
    ASSERT_TRUE(imagegen::paintPicture("way_lock", 90, 90, colour, way, error)) << error;
    // Both were painted with the same size and colour, so a difference could come from the drawing
    // alone.
    EXPECT_EQ(way.pixels, door.pixels);
    // The head must be a picture itself: "item" and "waylock" are none.
    EXPECT_FALSE(imagegen::isPicture("item_sword"));
    EXPECT_FALSE(imagegen::isPicture("waylock"));
}

}  // namespace
