// fontgen TTF PIXELS ATLAS.png TABLE.lua [--image NAME] [--codes FIRST-LAST,...]
//         [--mip1 PIXELS2 ATLAS2.png NAME2] [--fallback TTF2] [--pad X Y]
// Rasterises the listed codes of a TrueType font into one white-on-transparent atlas
// and writes the Lua table that places each glyph in it: "Image" and "CharList" with
// one { code, x, y, width, height } entry per glyph in ascending code order. Every
// glyph cell has the font's line height, so text lines up on one baseline. With --mip1
// a second atlas at another size becomes level 1 ("MIP1", "MIP1Scale", "CharList1",
// the glyphs in the same order). Codes the font lacks come from the --fallback font (CJK
// from a font made for it), drawn on the first font's baseline in cells of its height.
// With --pad every cell is X pixels wider and Y higher, the glyph in its middle, for text
// drawn with negative spacing coefficients (the second level's padding is scaled with it).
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

struct Entry {
    unsigned code;
    int x, y, width, height;
};

struct Level {
    imagegen::RgbaImage atlas;
    std::vector<Entry> entries;
};

// Every listed code one of the faces has (the first that has it), in cells of advance x
// the first face's line height (each with the padding) packed in rows of a 512-wide atlas
// (the height a power of two).
bool rasterise(const std::vector<FT_Face>& faces, int pixels, const std::vector<Range>& ranges, int padX, int padY,
               Level& out) {
    for (FT_Face f : faces) FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixels));
    const FT_Face face = faces.front();
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6) + padY;
    struct Glyph {
        unsigned code;
        int advance, left, top, width, rows;
        std::vector<uint8_t> coverage;
    };
    std::vector<Glyph> glyphs;
    for (const Range& r : ranges) {
        for (unsigned code = r.first; code <= r.last && code < 0xFFFF; ++code) {
            FT_Face source = face;
            FT_UInt index = FT_Get_Char_Index(face, code);
            for (size_t i = 1; index == 0 && i < faces.size(); ++i) {
                index = FT_Get_Char_Index(faces[i], code);
                if (index != 0) source = faces[i];
            }
            if (index == 0 && code != 32) continue;
            if (FT_Load_Glyph(source, index, FT_LOAD_DEFAULT) != 0) continue;
            if (FT_Render_Glyph(source->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
            const FT_Bitmap& bitmap = source->glyph->bitmap;
            Glyph g;
            g.code = code;
            g.advance = static_cast<int>(source->glyph->advance.x >> 6);
            g.left = source->glyph->bitmap_left;
            g.top = source->glyph->bitmap_top;
            g.width = static_cast<int>(bitmap.width);
            g.rows = static_cast<int>(bitmap.rows);
            for (int y = 0; y < g.rows; ++y) {
                for (int x = 0; x < g.width; ++x) g.coverage.push_back(bitmap.buffer[y * bitmap.pitch + x]);
            }
            glyphs.push_back(std::move(g));
        }
    }
    if (glyphs.empty()) return false;
    const int atlasWidth = 512;
    int x = 0;
    int y = 0;
    for (const Glyph& g : glyphs) {
        const int cellWidth = (g.advance > 0 ? g.advance : 1) + padX;
        if (x + cellWidth + 1 > atlasWidth) {
            x = 0;
            y += lineHeight + 1;
        }
        out.entries.push_back(Entry{g.code, x, y, cellWidth, lineHeight});
        x += cellWidth + 1;
    }
    int atlasHeight = 1;
    while (atlasHeight < y + lineHeight + 1) atlasHeight *= 2;
    out.atlas = imagegen::RgbaImage(atlasWidth, static_cast<uint32_t>(atlasHeight));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const Entry& cell = out.entries[i];
        for (int gy = 0; gy < g.rows; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                const int px = cell.x + padX / 2 + g.left + gx;
                const int py = cell.y + padY / 2 + ascender - g.top + gy;
                if (px < cell.x || px >= cell.x + cell.width || py < cell.y || py >= cell.y + lineHeight) continue;
                uint8_t* p = out.atlas.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
                p[0] = p[1] = p[2] = 255;
                p[3] = g.coverage[static_cast<size_t>(gy * g.width + gx)];
            }
        }
    }
    return true;
}

void writeList(std::ofstream& table, const char* name, const Level& level) {
    table << name << " = {\n";
    for (const Entry& e : level.entries) {
        table << "    { " << e.code << ", " << e.x << ", " << e.y << ", " << e.width << ", " << e.height << " },\n";
    }
    table << "}\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5)
        return fail(
            "usage: fontgen TTF PIXELS ATLAS.png TABLE.lua [--image NAME] [--codes RANGES] [--mip1 PIXELS ATLAS NAME] "
            "[--fallback TTF] [--pad X Y]");
    const std::string ttf = argv[1];
    const int pixels = std::atoi(argv[2]);
    const std::string atlasPath = argv[3];
    const std::string tablePath = argv[4];
    std::string image = "font2_image";
    std::vector<Range> ranges = {{32, 126}};
    int mipPixels = 0;
    std::string mipAtlasPath;
    std::string mipImage;
    std::string fallback;
    int padX = 0;
    int padY = 0;
    for (int i = 5; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--image") {
            image = argv[i + 1];
        } else if (option == "--mip1" && i + 3 < argc) {
            // A second level: PIXELS ATLAS.png NAME.
            mipPixels = std::atoi(argv[i + 1]);
            mipAtlasPath = argv[i + 2];
            mipImage = argv[i + 3];
            i += 2;
        } else if (option == "--pad" && i + 2 < argc) {
            padX = std::atoi(argv[i + 1]);
            padY = std::atoi(argv[i + 2]);
            ++i;
        } else if (option == "--fallback") {
            fallback = argv[i + 1];
        } else if (option == "--codes") {
            ranges = parseRanges(argv[i + 1]);
        } else {
            return fail("unknown option " + option);
        }
    }
    if (pixels <= 0 || pixels > 256) return fail("pixel size out of range");
    if (padX < 0 || padX > 64 || padY < 0 || padY > 64) return fail("padding out of range");

    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return fail("FreeType did not start");
    std::vector<FT_Face> faces;
    for (const std::string& path : {ttf, fallback}) {
        if (path.empty()) continue;
        FT_Face face;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return fail("cannot open " + path);
        faces.push_back(face);
    }
    Level level0;
    if (!rasterise(faces, pixels, ranges, padX, padY, level0)) return fail("no glyphs");
    std::string error;
    if (!imagegen::writePng(atlasPath, level0.atlas, imagegen::PngOptions(), error)) return fail(error);
    std::ofstream table(tablePath);
    table << "Image = \"" << image << "\"\n";
    writeList(table, "CharList", level0);
    if (mipPixels > 0) {
        Level level1;
        if (!rasterise(faces, mipPixels, ranges, padX * mipPixels / pixels, padY * mipPixels / pixels, level1))
            return fail("no glyphs at the second size");
        if (level1.entries.size() != level0.entries.size()) return fail("the two sizes list different glyphs");
        if (!imagegen::writePng(mipAtlasPath, level1.atlas, imagegen::PngOptions(), error)) return fail(error);
        table << "MIP1 = \"" << mipImage << "\"\nMIP1Scale = " << static_cast<double>(mipPixels) / pixels << "\n";
        writeList(table, "CharList1", level1);
    }
    if (!table) return fail("cannot write " + tablePath);
    for (FT_Face face : faces) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
