/*
 * Synthesises a short sound from a recipe and encodes it as Ogg Vorbis in memory. encodeOggVorbis
 * checks the recipe, writes the header pages, then feeds chunks of computed samples to the encoder
 * and collects the finished pages in a string. Sample values depend on the recipe, frame and
 * channel, plus one noise generator shared by the whole run, so samples must be requested in a
 * fixed order for repeatable output. writeOggVorbis saves the result and treats an empty string as
 * failure.
 */
#include "sound_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <vorbis/vorbisenc.h>

namespace soundgen {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// A small fixed generator, so the same recipe always gives the same file.
struct Noise {
    uint32_t state = 22222;
    float next() {
        // Unsigned overflow wraps and serves as the generator's modulus. The top 24 bits fit a
        // float exactly; dividing by 2 to the 23rd and subtracting 1 gives values from -1 up to
        // just below 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

float sample(const SoundRecipe& recipe, int frame, int channel, Noise& noise) {
    const float t = static_cast<float>(frame) / static_cast<float>(recipe.rate);
    const float a = recipe.amplitude;
    const float f = recipe.frequency;
    if (recipe.kind == "tone") return a * std::sin(kTwoPi * f * t);
    if (recipe.kind == "clicks") {
        const float phase = std::fmod(t, 0.25f);
        // Each burst lasts 10 ms and fades linearly, so 5 ms in it is at half strength. Noise is
        // drawn only inside a burst.
        return phase < 0.01f ? a * noise.next() * (1.0f - phase / 0.01f) : 0.0f;
    }
    if (recipe.kind == "ambience") {
        // The swell moves between 0.2 and 1.0 over four seconds, offset by one radian per channel.
        // The noise and sine weights add up to 1, so the result stays within the amplitude.
        const float swell = 0.6f + 0.4f * std::sin(kTwoPi * 0.25f * t + static_cast<float>(channel));
        return a * swell * (0.3f * noise.next() + 0.7f * std::sin(kTwoPi * f * t));
    }
    if (recipe.kind == "music") {
        static const float kSteps[] = {1.0f, 1.25f, 1.5f, 2.0f, 1.5f, 1.25f, 1.0f, 0.75f};
        // Eight quarter-second notes make a two-second loop. At t = 0.6, 0.6 / 0.25 truncates to
        // note 2, which plays 1.5 times the base frequency.
        const int note = static_cast<int>(t / 0.25f) % 8;
        const float inNote = std::fmod(t, 0.25f);
        return a * std::exp(-6.0f * inNote) * std::sin(kTwoPi * f * kSteps[note] * t);
    }
    if (recipe.kind == "blips") {
        const float inBlip = std::fmod(t, 0.15f);
        if (inBlip > 0.1f) return 0.0f;
        const int blip = static_cast<int>(t / 0.15f);
        // Each blip is 0.1 s of tone and 0.05 s of silence, stepping through 1, 1.3 and 1.6 times
        // the base pitch. At t = 0.35 this is blip 2, 0.05 s in, so pitch is f * 1.6 * 1.05 = 1.68
        // f.
        const float pitch = f * (1.0f + 0.3f * static_cast<float>(blip % 3)) * (1.0f + inBlip);
        return a * std::sin(kTwoPi * pitch * inBlip);
    }
    return 0.0f;
}

// Keep in step with sample, which returns 0 for a kind it has no branch for. "silence" relies on
// exactly that.
bool knownKind(const std::string& kind) {
    return kind == "tone" || kind == "silence" || kind == "clicks" || kind == "ambience" || kind == "music" ||
           kind == "blips";
}

void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::string encodeOggVorbis(const SoundRecipe& recipe) {
    if (!knownKind(recipe.kind) || recipe.channels < 1 || recipe.channels > 8 || recipe.rate < 8000 ||
        recipe.frames < 0)
        return {};
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, recipe.channels, recipe.rate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    Noise noise;
    constexpr int kChunk = 1024;
    int done = 0;
    bool ended = false;
    while (!ended) {
        // For 2500 frames the passes take 1024, 1024 and 452. The next finds nothing left and
        // submits 0 samples, which tells the encoder that the sound has ended; zero frames go
        // straight to that step.
        const int count = recipe.frames - done < kChunk ? recipe.frames - done : kChunk;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < recipe.channels; ++c) buffer[c][i] = sample(recipe, done + i, c, noise);
            vorbis_analysis_wrote(&dsp, count);
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    // The loop ends on the page marked end of stream, not on the frame count,
                    // because the encoder holds samples back and still has packets to give after
                    // the last chunk.
                    if (ogg_page_eos(&page) != 0) ended = true;
                }
            }
        }
    }
    // Released in reverse order of set-up: the block and the encoder state refer to info, so info
    // goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool writeOggVorbis(const std::string& path, const SoundRecipe& recipe) {
    const std::string bytes = encodeOggVorbis(recipe);
    if (bytes.empty()) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

}  // namespace soundgen
