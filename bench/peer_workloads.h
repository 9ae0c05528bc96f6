#pragma once

// The workloads set side by side with the peer engine (bench/peer): their pictures, made
// in code, the particle effect and the text screen. The window program and the Google
// benchmarks share them; bench/peer/*/main.lua draw the same.

#include <cmath>
#include <string>
#include <vector>

#include "image_writers.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "images/png_image.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "ui/ui_font.h"

namespace peerbench {

// The workspace and window of every side-by-side workload.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

struct Picture {
    const char* file;
    imagegen::RgbaImage image;
};

// A white disc whose alpha falls smoothly from the centre to nothing at the rim.
inline imagegen::RgbaImage softDisc(uint32_t size) {
    imagegen::RgbaImage image(size, size);
    const float radius = static_cast<float>(size) * 0.5f;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - radius) / radius;
            const float dy = (static_cast<float>(y) + 0.5f - radius) / radius;
            const float fall = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            uint8_t* pixel = image.at(x, y);
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<uint8_t>(std::lround(fall * fall * 255.0f));
        }
    }
    return image;
}

inline imagegen::RgbaImage pattern(const char* name, uint32_t size, const uint8_t first[4], const uint8_t second[4],
                                   uint32_t cell) {
    imagegen::RgbaImage image;
    std::string error;
    imagegen::makePattern(name, size, size, first, second, cell, image, error);
    return image;
}

// The pictures the peer loads from files: the one sprite (64 x 64 rings), the tiny sprite
// (8 x 8 checker) and the particle (16 x 16 soft disc).
inline std::vector<Picture> pictures() {
    const uint8_t amber[4] = {255, 190, 60, 255};
    const uint8_t teal[4] = {30, 140, 150, 255};
    std::vector<Picture> out;
    out.push_back({"sprite.png", pattern("rings", 64, amber, teal, 8)});
    out.push_back({"tiny.png", pattern("checker", 8, amber, teal, 2)});
    out.push_back({"disc.png", softDisc(16)});
    return out;
}

inline std::vector<uint8_t> encode(const imagegen::RgbaImage& image) {
    std::vector<uint8_t> png;
    std::string error;
    imagegen::encodePng(image, imagegen::PngOptions(), png, error);
    return png;
}

// A sprite over the picture's PNG, decoded by the engine's reader as a file would be.
inline QN::Sprite* makeSprite(const Picture& picture) {
    const std::vector<uint8_t> png = encode(picture.image);
    auto* image = new QN::PngImage();
    std::string error;
    if (image->decode(png.data(), png.size(), error) != QN::IMAGE_DECODED) {
        delete image;
        return nullptr;
    }
    QN::Texture* texture = QN::TextureManager::getInstance()->createTexture(image, picture.file, "peer");
    return QN::SpriteManager<QN::Sprite>::getInstance()->createSprite(texture);
}

inline QN::TimedValueInterval<float> flat(float value) { return QN::TimedValueInterval<float>(1, value, value); }

// One box emitter keeping `count` particles alive: each lives 2 s, thrown upwards within
// 45 degrees of the vertical and pulled down by gravity; no sprite yet.
inline QN::ParticleBoxEmitter* particleEmitter(int count) {
    auto* box = new QN::ParticleBoxEmitter();
    box->mRect = QN::Rect(-100, -100, 100, 100);
    box->mEmitRate = flat(static_cast<float>(count));
    box->mInitialLifeTime = flat(2.0f);
    box->mInitialScaleX = flat(1.0f);
    box->mInitialScaleY = flat(1.0f);
    box->mParticleColor = QN::TimedValueInterval<QN::Color>(1, QN::Color(255), QN::Color(255));
    box->mMaxParticlesCount = count;
    box->mEmitterLifeTime = -1.0f;
    box->mLooped = true;
    auto* gravity = new QN::ParticleGravityAffector();
    gravity->mForce = flat(40.0f);
    box->mParticleAffectors.push_back(gravity);
    auto* linear = new QN::ParticleLinearMovementAffector();
    linear->mInitialDirection =
        QN::ValueRange<QN::Vector2<float>>(QN::Vector2<float>(-1, -1), QN::Vector2<float>(1, -1));
    linear->mInitialVelocity = flat(60.0f);
    box->mParticleAffectors.push_back(linear);
    return box;
}

// The side-by-side particle workload: that emitter, owning `sprite`, in the middle of the
// screen and already full.
inline void buildParticles(QN::ParticleFX& fx, int count, QN::Sprite* sprite) {
    QN::ParticleBoxEmitter* box = particleEmitter(count);
    box->setSprite(sprite);
    fx.addEmitter(box);
    fx.init();
    fx.setPosition(QN::Vector2<float>(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
    // 2.5 s on the 60 Hz clock: the emitter is full and its first particles have died.
    for (int i = 0; i < 150; ++i) fx.update(1.0f / 60.0f);
}

// The text screen: 40 lines of 50 characters, 2,000 in all.
constexpr int kTextLines = 40;
constexpr size_t kTextLineLength = 50;

inline std::vector<std::u16string> textScreen() {
    const std::u16string words = u"the ember vault opens at dusk when the lamps are lit, ";
    std::vector<std::u16string> lines;
    for (int i = 0; i < kTextLines; ++i) {
        std::u16string line;
        // Each line starts a few words further on, so the screen is not one line repeated.
        const size_t start = static_cast<size_t>(i * 7) % words.size();
        while (line.size() < kTextLineLength) line += words.substr(line.empty() ? start : 0);
        line.resize(kTextLineLength);
        lines.push_back(line);
    }
    return lines;
}

// The lines one under another from (20, 20), left-aligned, at the font's line height.
inline void drawTextScreen(QN::UIFont& font, const std::vector<std::u16string>& lines) {
    const float lineHeight = font.getLineHeight(0.0f);
    for (size_t i = 0; i < lines.size(); ++i) {
        font.drawText(QN::Vector2<float>(20.0f, 20.0f + static_cast<float>(i) * lineHeight), lines[i], false,
                      kScreenWidth - 40.0f, lineHeight, 0, 0, 0.0f, 0.0f, false, QN::Rect(), true, 0);
    }
}

}  // namespace peerbench
