/*
 * Copies what a node's animation holds at one key frame into a plain record. The base capture
 * reads the parameters that all node kinds share and, on request, turns the transform into world
 * space. Each derived capture runs the base one first and then reads its own parameters by the
 * same key index. The records keep values only, so they hold no link to the node afterwards.
 */
#include "scene/frame_data.h"

#include "foundation/math_utils.h"
#include "scene/node_transform.h"
#include "scene/scene_node.h"

namespace SG {

using V2 = QN::Vector2<float>;

// A virtual call made in a constructor runs this class's own version. The derived classes
// therefore default-construct the base and call capture from their own constructors; passing the
// arguments up would fill the base fields alone.
IFrameData::IFrameData(ISceneNode* node, int frame, bool world) { capture(node, frame, world); }

// The captures hand this index straight to the parameter getters, so frame has to be one of the
// node's key frames.
int IFrameData::keyIndexOf(ISceneNode* node, int frame) {
    int index = -1;
    node->getAnimation()->findKeyFrame(frame, &index);
    return index;
}

void IFrameData::capture(ISceneNode* node, int frame, bool world) {
    SceneNodeAnimation& a = *node->getAnimation();
    const int k = keyIndexOf(node, frame);
    position = V2(a.getParameterValue<float>("posX", k), a.getParameterValue<float>("posY", k));
    rotation = a.getParameterValue<float>("rotation", k);
    pivot = a.getParameterValue<V2>("pivotPoint", k);
    scale = V2(a.getParameterValue<float>("scaleX", k), a.getParameterValue<float>("scaleY", k));
    posZ = a.getParameterValue<float>("posZ", k);
    color = a.getParameterValue<QN::Color>("color", k);
    shear.m[0][0] = a.getParameterValue<float>("shear00", k);
    shear.m[0][1] = a.getParameterValue<float>("shear01", k);
    shear.m[1][0] = a.getParameterValue<float>("shear10", k);
    shear.m[1][1] = a.getParameterValue<float>("shear11", k);
    positionTangent = V2(a.getParameterTangent("posX", k), a.getParameterTangent("posY", k));
    positionCoefficient = V2(a.getParameterCoefficient("posX", k), a.getParameterCoefficient("posY", k));
    rotationTangent = a.getParameterTangent("rotation", k);
    rotationCoefficient = a.getParameterCoefficient("rotation", k);
    scaleTangent = V2(a.getParameterTangent("scaleX", k), a.getParameterTangent("scaleY", k));
    scaleCoefficient = V2(a.getParameterCoefficient("scaleX", k), a.getParameterCoefficient("scaleY", k));
    // Position and scale keep one smooth flag for both axes, taken from the X channel.
    positionSmooth = a.getParameterSmooth("posX", k);
    rotationSmooth = a.getParameterSmooth("rotation", k);
    scaleSmooth = a.getParameterSmooth("scaleX", k);
    // World space touches position, rotation, scale and shear only; posZ, tangents and
    // coefficients stay as the keys hold them.
    if (!world) return;

    // Built from the key's values, not from the node's present pose. The parent matrix is taken at
    // the same frame, so both describe one moment; a root's own matrix already is its world
    // matrix.
    QN::Matrix3 m = composeTransform(position, rotation, scale, pivot, shear);
    if (node->getParent() != nullptr) m = m * node->getParent()->getWorldMatrixAtFrame(frame);
    V2 worldPosition, worldScale;
    float worldRotation = rotation;
    QN::Matrix3 worldShear;
    // A singular transform keeps the local values.
    if (!decomposeTransform(m, worldPosition, worldRotation, worldScale, pivot, worldShear)) return;
    position = worldPosition;
    // The decomposition gives radians and the record keeps degrees: half of pi becomes 90.
    rotation = worldRotation * QN::kRadToDeg;
    scale = worldScale;
    shear = worldShear;
}

void SpriteFrameData::capture(ISceneNode* node, int frame, bool world) {
    IFrameData::capture(node, frame, world);
    SceneNodeAnimation& a = *node->getAnimation();
    // The base capture keeps its key index in a local, so it is looked up again here. The world
    // flag has no effect on the fields added below.
    const int k = keyIndexOf(node, frame);
    blendMode = a.getParameterValue<int32_t>("blendMode", k);
    frameIndex = a.getParameterValue<int32_t>("frameIndex", k);
    texPos = a.getParameterValue<V2>("texPos", k);
    animFrameIndex = a.getParameterValue<bool>("animFrameIndex", k);
}

void ParticleFrameData::capture(ISceneNode* node, int frame, bool world) {
    IFrameData::capture(node, frame, world);
    SceneNodeAnimation& a = *node->getAnimation();
    const int k = keyIndexOf(node, frame);
    emitCoef = a.getParameterValue<float>("emitCoef", k);
    play = a.getParameterValue<int32_t>("play", k);
}

void SoundFrameData::capture(ISceneNode* node, int frame, bool world) {
    IFrameData::capture(node, frame, world);
    SceneNodeAnimation& a = *node->getAnimation();
    const int k = keyIndexOf(node, frame);
    play = a.getParameterValue<int32_t>("play", k);
    volume = a.getParameterValue<float>("volume", k);
}

void TextFrameData::capture(ISceneNode* node, int frame, bool world) {
    IFrameData::capture(node, frame, world);
    SceneNodeAnimation& a = *node->getAnimation();
    const int k = keyIndexOf(node, frame);
    textArea = a.getParameterValue<V2>("textArea", k);
    maxChar = a.getParameterValue<int32_t>("maxChar", k);
    xcoeff = a.getParameterValue<float>("xcoeff", k);
    ycoeff = a.getParameterValue<float>("ycoeff", k);
    halign = a.getParameterValue<int32_t>("halign", k);
    valign = a.getParameterValue<int32_t>("valign", k);
    clipLT = a.getParameterValue<V2>("clipLT", k);
    clipRB = a.getParameterValue<V2>("clipRB", k);
}

}  // namespace SG
