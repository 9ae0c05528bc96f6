#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/matrix3.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "drawing/view_transform.h"

namespace SG {

// A snapshot of a node's current state. getDataSize gives the size of the record's
// fields in the 32-bit layout the tools exchange; it is a constant, never a sizeof.
class ISceneNodeData {
public:
    virtual ~ISceneNodeData() = default;
    virtual int getDataSize() const { return 115; }

    QN::Vector2<float> position;
    float rotation = 0.0f;
    QN::Vector2<float> pivot;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float posZ = 0.0f;
    QN::Color color;
    QN::Color worldColor;
    QN::Matrix3 worldMatrix;
    QN::Matrix3 shear;
    bool parallax = false;
    bool enabled = false;
    bool looped = false;
};

// The node kinds fill these with their own fields.
class SpriteSceneNodeData : public ISceneNodeData {
public:
    int getDataSize() const override { return 176; }

    int32_t blendMode = 0;
    int32_t frameIndex = 0;
    QN::Vector2<float> texPos;
    QN::Rect srcRect;
    QN::Rect textureRect;
    int32_t frameCount = 0;
    bool distortion = false;
    int32_t stencilMode = 0;
    // frameCount rectangles, not counted in the data size.
    std::vector<QN::Rect> frames;
};

class ParticleSceneNodeData : public ISceneNodeData {
public:
    int getDataSize() const override { return 126; }

    float emitCoef = 0.0f;
    int32_t play = 0;
    bool stencil = false;
    bool distortion = false;
};

class SoundSceneNodeData : public ISceneNodeData {
public:
    int getDataSize() const override { return 129; }

    int32_t play = 0;
    float volume = 0.0f;
    int32_t group = 0;
    uint8_t spare = 0;
};

class TextSceneNodeData : public ISceneNodeData {
public:
    int getDataSize() const override { return 175; }

    QN::Vector2<float> textArea;
    QN::Vector2<float> clipLT;
    QN::Vector2<float> clipRB;
    bool wordWrap = false;
    bool clipping = false;
    bool pixelSnap = false;
    bool localized = false;
    float xcoeff = 0.0f;
    float ycoeff = 0.0f;
    int32_t valign = 0;
    int32_t halign = 0;
    int32_t maxChar = 0;
    int32_t textBytes = 0;
    int32_t presetBytes = 0;
    bool usePreset = false;
    uint8_t spare = 0;
    bool distortion = false;
    std::u16string text;
    std::string presetName;
};

class CameraData : public ISceneNodeData {
public:
    int getDataSize() const override { return 152; }

    QN::ViewTransform viewTransform;
    float time = 0.0f;
    int32_t activationFrameCount = 0;
    float parallaxCoef = 0.0f;
    std::vector<int32_t> activationFrames;
};

}  // namespace SG
