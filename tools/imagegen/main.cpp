// Writes a generated test or demo texture:
//   imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]
// FORMAT png-rgb, png-rgba, qnt2, qnt3 or dds-dxt5; PATTERN solid, checker, gradient,
// rings or the name of one of the demo's painted pictures (demo_pictures.h), which takes
// COLOUR1 as its own; colours as RRGGBBAA hex (default ffffffff and 000000ff); CELL in
// pixels (8).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_pictures.h"
#include "image_writers.h"

namespace {

// Checks for exactly eight hex digits before converting, because strtoul by itself would also take
// a sign, blanks or a 0x prefix. "ff8000ff" gives 255, 128, 0, 255; a refused text leaves out as
// it was.
bool parseColour(const char* text, uint8_t out[4]) {
    const std::string s = text;
    if (s.size() != 8 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(std::strtoul(s.substr(i * 2, 2).c_str(), nullptr, 16));
    return true;
}

// Takes a decimal number from 1 to 8192 and leaves out unchanged on failure. The end pointer
// catches empty text and trailing characters such as "64px". strtoul turns "-1" into its largest
// value, which the upper limit then refuses.
bool parseSize(const char* text, uint32_t& out) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value == 0 || value > 8192) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: imagegen FORMAT OUTPUT WIDTH HEIGHT PATTERN [COLOUR1 [COLOUR2 [CELL]]]\n"
                 "  FORMAT  png-rgb | png-rgba | qnt2 | qnt3 | dds-dxt5\n"
                 "  PATTERN solid | checker | gradient | rings | a picture's name\n"
                 "  COLOUR  RRGGBBAA (hex)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 9) return usage();
    const std::string format = argv[1];
    const std::string output = argv[2];
    uint32_t width = 0, height = 0, cell = 8;
    uint8_t first[4] = {255, 255, 255, 255};
    uint8_t second[4] = {0, 0, 0, 255};
    if (!parseSize(argv[3], width) || !parseSize(argv[4], height)) return usage();
    if (argc > 6 && !parseColour(argv[6], first)) return usage();
    if (argc > 7 && !parseColour(argv[7], second)) return usage();
    if (argc > 8 && !parseSize(argv[8], cell)) return usage();

    std::string error;
    imagegen::RgbaImage image;
    // Picture names are tried first, so a picture would hide a pattern of the same name. Pictures
    // get neither the second colour nor the cell size, though both are still parsed above and can
    // fail there.
    const bool made = imagegen::isPicture(argv[5])
                          ? imagegen::paintPicture(argv[5], width, height, first, image, error)
                          : imagegen::makePattern(argv[5], width, height, first, second, cell, image, error);
    if (!made) {
        std::fprintf(stderr, "imagegen: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> data;
    bool ok = false;
    if (format == "png-rgb" || format == "png-rgba") {
        imagegen::PngOptions options;
        options.alpha = format == "png-rgba";
        ok = imagegen::encodePng(image, options, data, error);
    } else if (format == "qnt2") {
        ok = imagegen::encodeQnt32(image, data, error);
    } else if (format == "qnt3") {
        ok = imagegen::encodeQntPalette(image, data, error);
    } else if (format == "dds-dxt5") {
        ok = imagegen::encodeDdsDxt5(image, data, error);
    } else {
        // The format is first looked at here, so a wrong one is reported after the image has been
        // painted, but before any output is written.
        return usage();
    }
    // The || runs writeFile only after a successful encode, so a failed encode leaves the output
    // path alone. Both steps report through the same error string.
    if (!ok || !imagegen::writeFile(output, data, error)) {
        std::fprintf(stderr, "imagegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
