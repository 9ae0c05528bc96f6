/*
 * Draws simple video frames and encodes them as an Ogg Theora clip in memory. encodeOggTheora
 * checks the recipe, sets up the encoder and writes the header pages; then, for each frame,
 * fillFrame paints one reused set of planes, which goes to the encoder, and the resulting packets
 * are gathered into pages. Frames must go in order, and the last one is flagged so that the stream
 * is ended. Once the encoder exists, failures lead to one shared cleanup and an empty string,
 * which writeOggTheora reports as false.
 */
#include "video_writer.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace videogen {

namespace {

// Clamping comes before the cast, since a value outside 0 to 255 would not survive the conversion
// to a byte.
uint8_t clampByte(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// The planes of one frame in the stream's coded size.
struct FrameBuffers {
    // Rows are stored without padding, so each plane's width is also its stride.
    int width = 0;
    int height = 0;
    int chromaWidth = 0;
    int chromaHeight = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};

void fillFlat(FrameBuffers& f, const Yuv& colour) {
    std::fill(f.y.begin(), f.y.end(), colour.y);
    std::fill(f.u.begin(), f.u.end(), colour.u);
    std::fill(f.v.begin(), f.v.end(), colour.v);
}

// The gradient slides left by four pixels a frame, so that frames differ as in a film.
void fillGradient(FrameBuffers& f, int index) {
    for (int r = 0; r < f.height; ++r) {
        for (int c = 0; c < f.width; ++c) {
            const int x = (c + 4 * index) % f.width;
            // Luma runs from 16 at x = 0 to 239 at the last column. In a frame 64 wide, column 0
            // of frame 1 has x = 4 and gets 16 + 892 / 63 = 30. The max keeps the divisor from
            // being zero.
            f.y[static_cast<size_t>(r) * f.width + c] = static_cast<uint8_t>(16 + 223 * x / std::max(1, f.width - 1));
        }
    }
    // Scales the slide to the chroma width so that colour keeps pace with brightness: 2 columns a
    // frame when chroma is half as wide, 4 when it has full width.
    const int shift = 4 * index * f.chromaWidth / std::max(1, f.width);
    for (int r = 0; r < f.chromaHeight; ++r) {
        for (int c = 0; c < f.chromaWidth; ++c) {
            const size_t i = static_cast<size_t>(r) * f.chromaWidth + c;
            const int x = (c + shift) % f.chromaWidth;
            // U varies down the picture from 64 to 192 and does not move; V falls from 192 to 64
            // across it and slides.
            f.u[i] = static_cast<uint8_t>(64 + 128 * r / std::max(1, f.chromaHeight - 1));
            f.v[i] = static_cast<uint8_t>(192 - 128 * x / std::max(1, f.chromaWidth - 1));
        }
    }
}

void fillFrame(FrameBuffers& f, const VideoRecipe& recipe, int index) {
    if (recipe.kind == "flat") {
        fillFlat(f, recipe.flat);
    } else if (recipe.kind == "gradient") {
        fillGradient(f, index);
    } else {
        // The intro: red, blue, then the moving gradient. Ten frames give third = 3, so frames 0
        // to 2 are red, 3 to 5 blue and 6 to 9 gradient. The minimum of 1 means a one-frame clip
        // is just red.
        const int third = std::max(1, recipe.frames / 3);
        if (index < third) {
            fillFlat(f, yuvFromRgb(kIntroRed[0], kIntroRed[1], kIntroRed[2]));
        } else if (index < 2 * third) {
            fillFlat(f, yuvFromRgb(kIntroBlue[0], kIntroBlue[1], kIntroBlue[2]));
        } else {
            // The index is counted from the start of this part, so the gradient begins unshifted.
            fillGradient(f, index - 2 * third);
        }
    }
}

// fillFrame treats any kind it does not name as the intro, so a new kind needs an entry here and a
// branch there.
bool knownKind(const std::string& kind) { return kind == "flat" || kind == "gradient" || kind == "intro"; }

void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

Yuv yuvFromRgb(int red, int green, int blue) {
    // The inverse of R = Y + 1.367 (V - 128), G = Y - 0.344 (U - 128) - 0.711 (V - 128),
    // B = Y + 1.766 (U - 128): full-range samples.
    const double y = 0.299 * red + 0.587 * green + 0.114 * blue;
    Yuv out;
    // Strong colours can leave the byte range. Pure red has y = 76.245, giving Y 76 and U 85,
    // while V comes to about 258.8 and is clamped to 255, so converting back is not exact.
    out.y = clampByte(y);
    out.u = clampByte(128.0 + (blue - y) / 1.766);
    out.v = clampByte(128.0 + (red - y) / 1.367);
    return out;
}

std::string encodeOggTheora(const VideoRecipe& recipe) {
    if (!knownKind(recipe.kind) || recipe.width <= 0 || recipe.height <= 0 || recipe.width > 4096 ||
        recipe.height > 4096 || recipe.frames <= 0 || recipe.fpsNumerator <= 0 || recipe.fpsDenominator <= 0) {
        return {};
    }
    th_pixel_fmt format;
    switch (recipe.chroma) {
        case 420: format = TH_PF_420; break;
        case 422: format = TH_PF_422; break;
        case 444: format = TH_PF_444; break;
        default: return {};
    }

    th_info info;
    th_info_init(&info);
    // Theora codes whole 16 x 16 macroblocks, so the size is rounded up: 100 becomes 115 & ~15 =
    // 112. The picture size keeps the real dimensions for players to crop to, and the even coded
    // size lets chroma be halved exactly.
    info.frame_width = static_cast<ogg_uint32_t>((recipe.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((recipe.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(recipe.width);
    info.pic_height = static_cast<ogg_uint32_t>(recipe.height);
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = static_cast<ogg_uint32_t>(recipe.fpsNumerator);
    info.fps_denominator = static_cast<ogg_uint32_t>(recipe.fpsDenominator);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = format;
    // A bitrate of 0 makes the encoder work from the quality value instead.
    info.target_bitrate = 0;
    info.quality = std::clamp(recipe.quality, 0, 63);
    // A key frame now and then keeps the clips seekable by eye in a player.
    info.keyframe_granule_shift = 6;

    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (encoder == nullptr) {
        th_info_clear(&info);
        return {};
    }
    th_comment comment;
    th_comment_init(&comment);
    // th_comment_add wants a writable, zero-terminated char pointer, which the const recipe
    // strings cannot give, so each text is copied first.
    std::vector<std::vector<char>> texts;
    for (const std::string& text : recipe.comments) {
        texts.emplace_back(text.begin(), text.end());
        texts.back().push_back('\0');
        th_comment_add(&comment, texts.back().data());
    }

    ogg_stream_state stream;
    // The fixed serial number keeps the stream identity the same from run to run.
    ogg_stream_init(&stream, 0x5176);
    std::string out;
    ogg_packet packet;
    ogg_page page;
    bool ok = true;
    // The first header alone on the first page, as readers expect.
    bool first = true;
    int result;
    // A positive result means a header packet was produced, 0 that the headers are complete, and a
    // negative value an error. They must all be taken before the first frame goes in.
    while ((result = th_encode_flushheader(encoder, &comment, &packet)) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first) {
            while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);
            first = false;
        }
    }
    if (result < 0) ok = false;
    while (ok && ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    FrameBuffers frame;
    frame.width = static_cast<int>(info.frame_width);
    frame.height = static_cast<int>(info.frame_height);
    // For a 64 x 48 frame the chroma planes are 32 x 24 in 420, 32 x 48 in 422 and 64 x 48 in 444.
    frame.chromaWidth = format == TH_PF_444 ? frame.width : frame.width / 2;
    frame.chromaHeight = format == TH_PF_420 ? frame.height / 2 : frame.height;
    frame.y.resize(static_cast<size_t>(frame.width) * frame.height);
    frame.u.resize(static_cast<size_t>(frame.chromaWidth) * frame.chromaHeight);
    frame.v.resize(frame.u.size());

    for (int i = 0; ok && i < recipe.frames; ++i) {
        fillFrame(frame, recipe, i);
        th_ycbcr_buffer buffer;
        // The fields are width, height, stride and data, with the planes in the order Y, Cb, Cr.
        buffer[0] = {frame.width, frame.height, frame.width, frame.y.data()};
        buffer[1] = {frame.chromaWidth, frame.chromaHeight, frame.chromaWidth, frame.u.data()};
        buffer[2] = {frame.chromaWidth, frame.chromaHeight, frame.chromaWidth, frame.v.data()};
        if (th_encode_ycbcr_in(encoder, buffer) != 0) {
            ok = false;
            break;
        }
        // Marks the final frame so that the encoder sets the end-of-stream flag on its last
        // packet.
        const int last = i + 1 == recipe.frames ? 1 : 0;
        // The encoder is drained after each frame, before the next goes in. Pages are written as
        // they fill up; what remains is flushed after the loop.
        while ((result = th_encode_packetout(encoder, last, &packet)) > 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0) appendPage(out, page);
        }
        if (result < 0) ok = false;
    }
    while (ok && ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // Runs for success and failure alike, so the loops above leave through ok instead of
    // returning.
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    if (!ok) return {};
    return out;
}

bool writeOggTheora(const std::string& path, const VideoRecipe& recipe) {
    const std::string bytes = encodeOggTheora(recipe);
    if (bytes.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings errors in buffered output to light before the result is returned; a
    // failed open or write also makes it false.
    return static_cast<bool>(file.flush());
}

}  // namespace videogen
