// PNG decoding of a 1024 x 1024 RGBA image: the engine's reader against a bare libpng
// read loop over the same bytes.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "images/png_image.h"

namespace {

// Encodes one generated picture into memory with libpng, then times two decoders on those bytes.
// Both benchmarks take them from testPng(), which builds them on first use and keeps them in a
// static vector, so encoding stays outside the timed loops. Both report kSide * kSide * 4 =
// 4,194,304 decoded bytes per iteration, which makes their throughput directly comparable.
constexpr uint32_t kSide = 1024;

// libpng delivers its output in pieces; the io pointer given to png_set_write_fn is the vector
// that each piece is appended to.
void writeToVector(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// The vector needs no flushing, but a null callback would make libpng fall back to its stdio
// flush, which takes the io pointer for a FILE.
void flushNothing(png_structp) {}

// A smooth picture with some noise, so the encoder's filters and zlib have work to do.
const std::vector<uint8_t>& testPng() {
    // Empty means not built yet. A failed encoding clears the vector too, so the next call tries
    // again.
    static std::vector<uint8_t> bytes;
    if (!bytes.empty()) return bytes;
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    uint32_t noise = 1;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            // A fixed seed and unsigned wraparound give the same noise, and so the same picture,
            // on every run.
            noise = noise * 1103515245u + 12345u;
            uint8_t* p = &pixels[(y * kSide + x) * 4];
            p[0] = static_cast<uint8_t>(x / 4);
            p[1] = static_cast<uint8_t>(y / 4);
            // The shift keeps the top three bits, adding 0 to 7. At the far corner 2046 / 8 = 255,
            // so a noise of 7 makes 262, which the cast wraps to 6.
            p[2] = static_cast<uint8_t>((x + y) / 8 + (noise >> 29));
            // x ^ y is at most 1023, and 1023 / 8 = 127, so alpha stays between 128 and 255.
            p[3] = static_cast<uint8_t>(255 - (x ^ y) / 8);
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        bytes.clear();
        return bytes;
    }
    png_set_write_fn(png, &bytes, writeToVector, flushNothing);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kSide; ++y) png_write_row(png, &pixels[y * kSide * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. With 2 bytes left a
    // request for 4 ends in png_error, which jumps to the setjmp point and does not return here.
    if (count > reader->size - reader->at) png_error(png, "short");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

void BM_PngImageDecode(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = testPng();
    std::string error;
    for (auto _ : state) {
        QN::PngImage image;
        if (image.decode(bytes.data(), bytes.size(), error) != QN::IMAGE_DECODED) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(image.getData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_PngImageDecode)->Unit(benchmark::kMillisecond);

// The same transforms the reader asks for, with the rows into one reused block.
void BM_LibpngReadLoop(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = testPng();
    std::vector<uint8_t> block(kSide * kSide * 4);
    std::vector<png_bytep> rows(kSide);
    for (uint32_t y = 0; y < kSide; ++y) rows[y] = &block[y * kSide * 4];
    for (auto _ : state) {
        // A new reader for each iteration starts again at byte 0.
        MemoryReader reader{bytes.data(), bytes.size(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)) != 0) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &reader, readFromMemory);
        png_read_info(png, info);
        // The filler is added only to pixels without alpha, so this RGBA picture keeps its own.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        // This has to follow the transform requests and precede the reading, because it settles
        // the row layout they lead to.
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_LibpngReadLoop)->Unit(benchmark::kMillisecond);

}  // namespace
