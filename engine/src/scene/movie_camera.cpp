/*
 * Keeps a view transform in step with a camera node's pose and decides which of several sibling
 * cameras is active. Each camera has a sorted list of activation frames; when the time is set, the
 * chooser root compares these lists across its siblings and gives the parent the camera whose
 * latest passed frame is nearest. During playback the camera steps through its own list, with an
 * index counting passed frames and two times for the last passed and the next one. Edits to key
 * frames keep the list sorted, and everything here relies on that.
 */
#include "scene/movie_camera.h"

#include <algorithm>
#include <cmath>

#include "scene/node_stream.h"
#include "scene/scene_node_data.h"

namespace SG {

using V2 = QN::Vector2<float>;

namespace {

// The activation index as a count of passed frames: a stream may hold any float there.
size_t passedActivations(float index) {
    // Negative values count as none passed. Huge ones saturate and then fail the size check in
    // updateDerived.
    const int32_t passed = QN::doubleToInt32(index);
    return passed > 0 ? static_cast<size_t>(passed) : 0;
}

}  // namespace

MovieCamera::MovieCamera() { mParallax = false; }

// Seconds on the camera clock: frame 50 at 25 frames a second is 2.0. The index must be within the
// list.
float MovieCamera::activationTime(size_t index) const {
    return static_cast<float>(mActivationFrames[index]) / mAnimation->getFrameRate();
}

void MovieCamera::updateDerived(float dt) {
    // Neither world colour nor markers: a camera only carries the view.
    mViewTransform.mPosition = V2(-mPosition.x, -mPosition.y);
    // Only the position is negated, since the scene shifts against the camera's movement; angle
    // and scale are taken over unchanged.
    mViewTransform.mAngle = mRotation;
    mViewTransform.mScale = V2(mScaleX, mScaleY);
    if (!mPlaying || !isCameraChooserRoot()) return;
    mTime += dt;
    // One activation frame at most per update; each is passed once as the clock goes by.
    size_t index = passedActivations(mActivationIndex);
    // With activation times 0.4 and 2.0 and index 0, a clock of 0.44 sets the value to 0.4, the
    // index to 1 and the next time to 2.0. A clock exactly on a frame has not passed it yet, which
    // agrees with setTime. After the last frame the next time keeps its old value.
    if (index < mActivationFrames.size() && mTime > activationTime(index)) {
        mActivationValue = activationTime(index);
        ++index;
        mActivationIndex = static_cast<float>(index);
        if (index < mActivationFrames.size()) mNextActivationTime = activationTime(index);
    }
}

void MovieCamera::setRotation(float degrees) {
    ISceneNode::setRotation(degrees);
    // Written through at once, as the scale setters do too, so the view is right before the next
    // derived update.
    mViewTransform.mAngle = degrees;
}

void MovieCamera::setScaleX(float scale) {
    ISceneNode::setScaleX(scale);
    mViewTransform.mScale.x = scale;
}

void MovieCamera::setScaleY(float scale) {
    ISceneNode::setScaleY(scale);
    mViewTransform.mScale.y = scale;
}

bool MovieCamera::moveKeyFrame(int from, int to) {
    const bool moved = ISceneNode::moveKeyFrame(from, to);
    auto found = std::find(mActivationFrames.begin(), mActivationFrames.end(), from);
    if (found != mActivationFrames.end()) {
        *found = to;
        // Moving 10 to 60 in the list 10, 50 must give 50, 60, because the camera choice takes the
        // front as the earliest frame and setTime stops at the first one not passed.
        std::sort(mActivationFrames.begin(), mActivationFrames.end());
    }
    return moved;
}

// Writes the present local pose as the key at frame.
void MovieCamera::captureKeyFrame(int frame) { setKeyFrameValues(mPosition, mRotation, V2(mScaleX, mScaleY), frame); }

void MovieCamera::deleteKeyFrame(int frame) {
    ISceneNode::deleteKeyFrame(frame);
    removeActivationFrame(frame);
}

void MovieCamera::setPosition(const V2& position) {
    ISceneNode::setPosition(position);
    // The world position of this moment: the new one arrives with the next transform pass.
    mViewTransform.mPosition = V2(-mWorldPosition.x, -mWorldPosition.y);
}

void MovieCamera::setTime(float t, bool recursive) {
    // Must come before the camera choice, which reads the clock from mTime.
    mTime = t;
    ISceneNode::setTime(t, recursive);
    chooseCameraAtTime();
    mActivationValue = 0.0f;
    // Stands when every frame has been passed. Otherwise the loop stops at the first frame not yet
    // passed: for times 0.4 and 2.0, t = 1.0 gives value 0.4, index 1 and next time 2.0.
    mActivationIndex = static_cast<float>(mActivationFrames.size());
    for (size_t i = 0; i < mActivationFrames.size(); ++i) {
        const float c = activationTime(i);
        if (t <= c) {
            mNextActivationTime = c;
            mActivationIndex = static_cast<float>(i);
            break;
        }
        mActivationValue = c;
    }
}

void MovieCamera::chooseCameraAtTime() {
    if (!isCameraChooserRoot() || mParent == nullptr) return;
    // Saturated: the frame rate and the clock may come from a stream, or be set to anything.
    const int32_t f = QN::doubleToInt32(mAnimation->getFrameRate() * mTime);
    // Distances to frames anywhere in the 32-bit range do not overflow.
    int64_t best = f;
    MovieCamera* chosen = nullptr;
    for (unsigned i = 0; i < mParent->getChildCount(); ++i) {
        ISceneNode* child = mParent->getChild(i);
        if (child->getType() != static_cast<int>(SceneNodeType::MovieCamera)) continue;
        MovieCamera* camera = static_cast<MovieCamera*>(child);
        const std::vector<int32_t>& frames = camera->mActivationFrames;
        // A camera whose earliest activation still lies ahead cannot be chosen.
        if (frames.empty() || frames.front() > f) continue;
        int last = frames.front();
        for (int32_t frame : frames) {
            if (frame <= f) last = frame;
        }
        // Of equal distances the later child wins.
        const int64_t distance = static_cast<int64_t>(f) - last;
        // The best distance starts at f, the distance of frame 0, so an activation at frame 0
        // still qualifies and a negative one does not. At f = 30 a camera with 0 and 20 is 10 away
        // and one with 10 and 25 is 5 away, so the second is chosen.
        if (best >= distance) {
            best = distance;
            chosen = camera;
        }
    }
    // Null when no camera qualifies, which replaces whatever camera was active before.
    mParent->setActiveCamera(chosen);
}

void MovieCamera::setKeyFrameValues(const V2& position, float rotation, const V2& scale, int frame) {
    SceneNodeAnimation& a = *mAnimation;
    const int k = addKeyFrameIndex(frame);
    a.getParameterValue<float>("posX", k) = position.x;
    a.getParameterValue<float>("posY", k) = position.y;
    a.getParameterValue<float>("rotation", k) = rotation;
    a.getParameterValue<float>("scaleX", k) = scale.x;
    a.getParameterValue<float>("scaleY", k) = scale.y;
    setShearKey(k, mShear);
    // Only the camera already active gains an activation here. The key has to exist by now, as
    // addActivationFrame refuses frames without one.
    if (mParent != nullptr && findActiveCamera() == this) addActivationFrame(frame);
}

void MovieCamera::addActivationFrame(int frame) {
    int index = 0;
    if (!mAnimation->findKeyFrame(frame, &index)) return;
    if (std::find(mActivationFrames.begin(), mActivationFrames.end(), frame) != mActivationFrames.end()) return;
    mActivationFrames.push_back(frame);
    std::sort(mActivationFrames.begin(), mActivationFrames.end());
}

void MovieCamera::removeActivationFrame(int frame) {
    auto found = std::find(mActivationFrames.begin(), mActivationFrames.end(), frame);
    if (found != mActivationFrames.end()) mActivationFrames.erase(found);
}

void MovieCamera::applyNodeData(ISceneNodeData* data) {
    ISceneNode::applyNodeData(data);
    // Data of another kind leaves the camera fields alone. The index and the two activation times
    // are not part of the data; setTime works them out again.
    if (auto* camera = dynamic_cast<CameraData*>(data)) {
        mViewTransform = camera->viewTransform;
        mTime = camera->time;
        mParallaxCoef = camera->parallaxCoef;
        mActivationFrames = camera->activationFrames;
    }
}

ISceneNodeData* MovieCamera::createNodeData(bool relative) { return createFilledNodeData<CameraData>(relative); }

void MovieCamera::fillNodeData(ISceneNodeData* data, bool relative) {
    ISceneNode::fillNodeData(data, relative);
    if (auto* camera = dynamic_cast<CameraData*>(data)) {
        camera->viewTransform = mViewTransform;
        camera->time = mTime;
        camera->parallaxCoef = mParallaxCoef;
        camera->activationFrames = mActivationFrames;
        camera->activationFrameCount = static_cast<int32_t>(mActivationFrames.size());
    }
}

// The values carry no tags, so load has to read them in exactly this order.
void MovieCamera::save(NodeOutputStream& out, bool relative) {
    ISceneNode::save(out, relative);
    out.writeVector(mViewTransform.mPosition);
    out.writeVector(mViewTransform.mScale);
    out.writeFloat(mViewTransform.mAngle);
    out.writeFloat(mTime);
    out.writeFloat(mNextActivationTime);
    out.writeFloat(mActivationIndex);
    out.writeFloat(mActivationValue);
    out.writeUInt(static_cast<uint32_t>(mActivationFrames.size()));
    for (int32_t frame : mActivationFrames) out.writeInt(frame);
    out.writeFloat(mParallaxCoef);
}

bool MovieCamera::load(NodeInputStream& in) {
    if (!ISceneNode::load(in)) return false;
    mViewTransform.mPosition = in.readVector();
    mViewTransform.mScale = in.readVector();
    mViewTransform.mAngle = in.readFloat();
    mTime = in.readFloat();
    mNextActivationTime = in.readFloat();
    mActivationIndex = in.readFloat();
    mActivationValue = in.readFloat();
    mActivationFrames.clear();
    const uint32_t count = in.readCount(4);
    mActivationFrames.reserve(count);
    // Stops at the first failed read, so a count larger than the stream does not fill the list
    // with invented frames.
    for (uint32_t i = 0; i < count && !in.failed(); ++i) mActivationFrames.push_back(in.readInt());
    mParallaxCoef = in.readFloat();
    // On failure the camera has already taken over part of the stream's values.
    return !in.failed();
}

}  // namespace SG
