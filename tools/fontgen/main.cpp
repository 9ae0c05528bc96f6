// fontgen TTF PIXELS ATLAS.png TABLE.lua [--image NAME] [--codes FIRST-LAST,...]
// Rasterises the listed codes of a TrueType font into one white-on-transparent atlas
// and writes the Lua table that places each glyph in it: "Image" and "CharList" with
// one { code, x, y, width, height } entry per glyph in ascending code order. Every
// glyph cell has the font's line height, so text lines up on one baseline.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "image_writers.h"

namespace {

struct Range {
    unsigned first;
    unsigned last;
};

std::vector<Range> parseRanges(const std::string& text) {
    std::vector<Range> ranges;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t dash = part.find('-');
        Range r;
        r.first = static_cast<unsigned>(std::strtoul(part.c_str(), nullptr, 0));
        r.last = dash == std::string::npos ? r.first
                                           : static_cast<unsigned>(std::strtoul(part.c_str() + dash + 1, nullptr, 0));
        ranges.push_back(r);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ranges;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "fontgen: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return fail("usage: fontgen TTF PIXELS ATLAS.png TABLE.lua [--image NAME] [--codes RANGES]");
    const std::string ttf = argv[1];
    const int pixels = std::atoi(argv[2]);
    const std::string atlasPath = argv[3];
    const std::string tablePath = argv[4];
    std::string image = "font2_image";
    std::vector<Range> ranges = {{32, 126}};
    for (int i = 5; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--image") {
            image = argv[i + 1];
        } else if (option == "--codes") {
            ranges = parseRanges(argv[i + 1]);
        } else {
            return fail("unknown option " + option);
        }
    }
    if (pixels <= 0 || pixels > 256) return fail("pixel size out of range");

    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return fail("FreeType did not start");
    FT_Face face;
    if (FT_New_Face(library, ttf.c_str(), 0, &face) != 0) return fail("cannot open " + ttf);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);

    struct Glyph {
        unsigned code;
        int advance;
        int left;
        int top;
        int width;
        int rows;
        std::vector<uint8_t> coverage;
    };
    std::vector<Glyph> glyphs;
    for (const Range& r : ranges) {
        for (unsigned code = r.first; code <= r.last && code < 0xFFFF; ++code) {
            FT_UInt index = FT_Get_Char_Index(face, code);
            if (index == 0 && code != 32) continue;
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            Glyph g;
            g.code = code;
            g.advance = static_cast<int>(face->glyph->advance.x >> 6);
            g.left = face->glyph->bitmap_left;
            g.top = face->glyph->bitmap_top;
            g.width = static_cast<int>(bitmap.width);
            g.rows = static_cast<int>(bitmap.rows);
            for (int y = 0; y < g.rows; ++y) {
                for (int x = 0; x < g.width; ++x) g.coverage.push_back(bitmap.buffer[y * bitmap.pitch + x]);
            }
            glyphs.push_back(std::move(g));
        }
    }

    // Cells of advance x line height, packed in rows of a 512-wide atlas.
    const int atlasWidth = 512;
    int x = 0;
    int y = 0;
    std::vector<std::pair<int, int>> cells;
    for (const Glyph& g : glyphs) {
        const int cellWidth = g.advance > 0 ? g.advance : 1;
        if (x + cellWidth + 1 > atlasWidth) {
            x = 0;
            y += lineHeight + 1;
        }
        cells.emplace_back(x, y);
        x += cellWidth + 1;
    }
    int atlasHeight = 1;
    while (atlasHeight < y + lineHeight + 1) atlasHeight *= 2;
    imagegen::RgbaImage atlas(atlasWidth, static_cast<uint32_t>(atlasHeight));
    std::ofstream table(tablePath);
    table << "Image = \"" << image << "\"\nCharList = {\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const int cellX = cells[i].first;
        const int cellY = cells[i].second;
        const int cellWidth = g.advance > 0 ? g.advance : 1;
        for (int gy = 0; gy < g.rows; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                const int px = cellX + g.left + gx;
                const int py = cellY + ascender - g.top + gy;
                if (px < cellX || px >= cellX + cellWidth || py < cellY || py >= cellY + lineHeight) continue;
                uint8_t* p = atlas.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
                p[0] = p[1] = p[2] = 255;
                p[3] = g.coverage[static_cast<size_t>(gy * g.width + gx)];
            }
        }
        table << "    { " << g.code << ", " << cellX << ", " << cellY << ", " << cellWidth << ", " << lineHeight
              << " },\n";
    }
    table << "}\n";
    if (!table) return fail("cannot write " + tablePath);
    std::string error;
    if (!imagegen::writePng(atlasPath, atlas, imagegen::PngOptions(), error)) return fail(error);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
