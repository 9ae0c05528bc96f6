#pragma once

#include <cstdint>

#include "foundation/color.h"
#include "foundation/matrix3.h"
#include "foundation/vector2.h"

namespace SG {

class ISceneNode;

// The keys one key frame of a node holds for its base parameters, with their Bezier
// settings. getDataSize is the record's size in the 32-bit layout: a constant, never a
// sizeof, and never a length to copy the record by.
class IFrameData {
public:
    IFrameData() = default;
    // Reads the keys at frame (one of the node's key frames); world makes the transform
    // part absolute.
    IFrameData(ISceneNode* node, int frame, bool world);
    virtual ~IFrameData() = default;

    virtual void capture(ISceneNode* node, int frame, bool world);
    virtual int getDataSize() const { return 124; }

    QN::Vector2<float> position;
    QN::Vector2<float> positionTangent;
    QN::Vector2<float> positionCoefficient;
    bool positionSmooth = false;
    QN::Vector2<float> pivot;
    float rotation = 0.0f;
    float rotationTangent = 0.0f;
    float rotationCoefficient = 0.0f;
    bool rotationSmooth = false;
    QN::Vector2<float> scale;
    QN::Vector2<float> scaleTangent;
    QN::Vector2<float> scaleCoefficient;
    bool scaleSmooth = false;
    float posZ = 0.0f;
    QN::Color color;
    QN::Matrix3 shear;

protected:
    // The key index of frame in node's animation.
    static int keyIndexOf(ISceneNode* node, int frame);
};

class SpriteFrameData : public IFrameData {
public:
    SpriteFrameData() = default;
    SpriteFrameData(ISceneNode* node, int frame, bool world) { capture(node, frame, world); }
    void capture(ISceneNode* node, int frame, bool world) override;
    int getDataSize() const override { return 144; }

    int32_t blendMode = 0;
    int32_t frameIndex = 0;
    bool animFrameIndex = false;
    QN::Vector2<float> texPos;
};

class ParticleFrameData : public IFrameData {
public:
    ParticleFrameData() = default;
    ParticleFrameData(ISceneNode* node, int frame, bool world) { capture(node, frame, world); }
    void capture(ISceneNode* node, int frame, bool world) override;
    int getDataSize() const override { return 132; }

    float emitCoef = 0.0f;
    int32_t play = 0;
};

class SoundFrameData : public IFrameData {
public:
    SoundFrameData() = default;
    SoundFrameData(ISceneNode* node, int frame, bool world) { capture(node, frame, world); }
    void capture(ISceneNode* node, int frame, bool world) override;
    int getDataSize() const override { return 132; }

    int32_t play = 0;
    float volume = 0.0f;
};

class TextFrameData : public IFrameData {
public:
    TextFrameData() = default;
    TextFrameData(ISceneNode* node, int frame, bool world) { capture(node, frame, world); }
    void capture(ISceneNode* node, int frame, bool world) override;
    int getDataSize() const override { return 168; }

    QN::Vector2<float> textArea;
    QN::Vector2<float> clipLT;
    QN::Vector2<float> clipRB;
    float xcoeff = 0.0f;
    float ycoeff = 0.0f;
    int32_t halign = 0;
    int32_t valign = 0;
    int32_t maxChar = 0;
};

}  // namespace SG
