/*
 * Turns a list of flat colours into a Theora video, returned as the bytes of one Ogg stream.
 * encodeClip must follow libtheora's order: header packets first, then a picture in and its
 * packets out for each colour. Packets go into the stream state, and appendPages moves finished
 * pages from there to the output string. Packets and pages point into memory owned by the encoder
 * and the stream, so each is copied before the next is asked for.
 */
#pragma once

// Small Ogg Theora clips for the video tests: flat-colour frames, each given in Y'CbCr,
// encoded with libtheoraenc in memory.

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <string>
#include <vector>

namespace videotest {

struct Yuv {
    uint8_t y, u, v;
};

// With flush set, a partly filled page is forced out too; otherwise packets stay buffered until
// libogg considers a page full enough.
inline void appendPages(ogg_stream_state& stream, std::string& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) > 0 : ogg_stream_pageout(&stream, &page) > 0) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }
}

// A 4:2:0 clip of width x height (multiples of 16) at fps, one frame per colour.
inline std::string encodeClip(int width, int height, int fps, const std::vector<Yuv>& frames) {
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<uint32_t>(width);
    info.frame_height = static_cast<uint32_t>(height);
    info.pic_width = static_cast<uint32_t>(width);
    info.pic_height = static_cast<uint32_t>(height);
    info.fps_numerator = static_cast<uint32_t>(fps);
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = 48;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    std::string out;
    // An encoder that rejects the settings gives an empty string, which callers can test for.
    if (encoder == nullptr) return out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // The first header goes alone on the first page, the others follow on their own pages.
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first) appendPages(stream, out, true);
        first = false;
    }
    appendPages(stream, out, true);
    std::vector<uint8_t> luma(static_cast<size_t>(width) * height);
    // Each chroma plane has half the width and half the height: 32 x 16 gives 512 luma bytes and
    // 128 each for cb and cr.
    std::vector<uint8_t> cb(luma.size() / 4);
    std::vector<uint8_t> cr(luma.size() / 4);
    for (size_t i = 0; i < frames.size(); ++i) {
        std::fill(luma.begin(), luma.end(), frames[i].y);
        std::fill(cb.begin(), cb.end(), frames[i].u);
        std::fill(cr.begin(), cr.end(), frames[i].v);
        th_ycbcr_buffer buffer;
        buffer[0] = {width, height, width, luma.data()};
        buffer[1] = {width / 2, height / 2, width / 2, cb.data()};
        buffer[2] = {width / 2, height / 2, width / 2, cr.data()};
        th_encode_ycbcr_in(encoder, buffer);
        // Set with the final picture so that its packet carries the end-of-stream mark.
        const int last = i + 1 == frames.size() ? 1 : 0;
        while (th_encode_packetout(encoder, last, &packet) > 0) ogg_stream_packetin(&stream, &packet);
        appendPages(stream, out, false);
    }
    appendPages(stream, out, true);
    th_comment_clear(&comment);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return out;
}

}  // namespace videotest
