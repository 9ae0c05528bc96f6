/*
 * Holds a tree of scene nodes whose position, scale, colour and other fields are driven by
 * keyframes, and draws it sorted by depth. An update first moves animation time, then rebuilds
 * matrices, then derives colours and markers, and last picks a camera. The tree walks visit a
 * parent before its children, because a child builds on the parent's fresh matrix and colour. A
 * node owns its children and markers, and setParent, addChild and removeChild call one another
 * until both ends of a link agree. Drawing flattens the tree into a list and uses the state the
 * last update left.
 */
#include "scene/scene_node.h"

#include <algorithm>
#include <cmath>

#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "foundation/math_utils.h"
#include "drawing/render_system.h"
#include "scene/frame_data.h"
#include "scene/loaded_roots.h"
#include "scene/marker.h"
#include "scene/movie_camera.h"
#include "scene/node_stream.h"
#include "scene/node_transform.h"
#include "scene/scene_globals.h"
#include "scene/scene_node_data.h"

namespace SG {

using QN::Color;
using QN::Matrix3;
using V2 = QN::Vector2<float>;

namespace {

constexpr char kSource[] = "scene_node";
// Differences up to this size count as no change in updateTransform: a shift of 0.0005 keeps the
// old matrices, one of 0.002 rebuilds them.
constexpr float kChangeThreshold = 0.001f;
constexpr size_t kRenderListCapacity = 1024;

bool moved(float a, float b) { return std::fabs(a - b) > kChangeThreshold; }

// One list per nesting level of renderTree on this thread: a node that draws another
// tree while being drawn gets a list of its own, and each list keeps its capacity.
struct RenderLists {
    // Held through pointers so that growing the outer vector at a deeper nesting level does not
    // move a list that an outer drawSorted is still iterating.
    std::vector<std::unique_ptr<std::vector<ISceneNode*>>> lists;
    size_t depth = 0;
};
thread_local RenderLists gRenderLists;

// Borrows the list of the current nesting level for one scope. Leases must end in the reverse
// order of their creation, which local variables guarantee, because depth is a plain counter.
class RenderListLease {
public:
    RenderListLease() {
        // True the first time this thread reaches this depth; later visits reuse the list with the
        // capacity it has gained.
        if (gRenderLists.depth == gRenderLists.lists.size()) {
            gRenderLists.lists.emplace_back(new std::vector<ISceneNode*>());
            gRenderLists.lists.back()->reserve(kRenderListCapacity);
        }
        mList = gRenderLists.lists[gRenderLists.depth++].get();
        mList->clear();
    }
    ~RenderListLease() {
        // Drops the node pointers but keeps the capacity, so no stale pointers wait in the list
        // between two draws.
        mList->clear();
        --gRenderLists.depth;
    }
    // A copy would lower depth a second time when destroyed and hand a list still in use to the
    // next lease.
    RenderListLease(const RenderListLease&) = delete;
    RenderListLease& operator=(const RenderListLease&) = delete;
    std::vector<ISceneNode*>& list() { return *mList; }

private:
    std::vector<ISceneNode*>* mList;
};

// Smaller z comes first and is drawn underneath. The sort has to be stable: nodes of equal z keep
// the order flatten gave them, parent before child and siblings in list order.
void sortByDepth(std::vector<ISceneNode*>& nodes) {
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const ISceneNode* a, const ISceneNode* b) { return a->getPosZ() < b->getPosZ(); });
}

// The vector serves as a queue that is read by index and not popped, so nodes are met level by
// level and the shallowest match wins. The root itself is tested first. Indexing also stays valid
// when push_back reallocates, where an iterator would not.
ISceneNode* breadthFirstFind(const std::string& name, const ISceneNode* root) {
    std::vector<const ISceneNode*> work;
    work.reserve(32);
    work.push_back(root);
    for (size_t i = 0; i < work.size(); ++i) {
        const ISceneNode* node = work[i];
        if (node->getName() == name) return const_cast<ISceneNode*>(node);
        for (unsigned c = 0; c < node->getChildCount(); ++c) work.push_back(node->getChild(c));
    }
    return nullptr;
}

const ISceneNode* rootOf(const ISceneNode* node) {
    while (node->getParent() != nullptr) node = node->getParent();
    return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction, copies, destruction

ISceneNode::ISceneNode() : mAnimation(std::make_unique<SceneNodeAnimation>(true)) {
    // The animation receives the addresses of this object's own fields, so it must be bound before
    // keys can drive the node.
    bindBaseParameters();
    // Fills the cached values as well, so the first updateTransform has something real to compare
    // with.
    recomputeMatrices();
}

// Copies the node's own values but not its parent, children or markers; finishClone adds those.
// The copy starts out not playing, even when the source plays.
ISceneNode::ISceneNode(const ISceneNode& other)
    : mFileName(other.mFileName),
      mName(other.mName),
      mPackage(other.mPackage),
      mPosZ(other.mPosZ),
      mPosition(other.mPosition),
      mWorldPosition(other.mWorldPosition),
      mRotation(other.mRotation),
      mPivotPoint(other.mPivotPoint),
      mScaleX(other.mScaleX),
      mScaleY(other.mScaleY),
      mColor(other.mColor),
      mWorldColor(other.mWorldColor),
      mActiveCamera(other.mActiveCamera),
      mPlaying(false),
      mEnabled(other.mEnabled),
      mAnimation(other.mAnimation->clone()),
      mLooped(other.mLooped),
      mReverse(other.mReverse),
      mFromFrame(other.mFromFrame),
      mToFrame(other.mToFrame),
      mChoosesCamera(other.mChoosesCamera),
      mWorldMatrix(other.mWorldMatrix),
      mShear(other.mShear),
      mParallax(other.mParallax) {
    mSpareFlags[3] = other.mSpareFlags[3];
    // The cloned animation must write into this object's fields, not into those of the source.
    bindBaseParameters();
}

// The names are the keys that keyValuesAt, setKeyFrameValues and applyFrameData use later, so a
// renamed or added parameter has to be changed there too. Since raw field addresses are handed
// over, a node has to stay at its address for as long as its animation lives. Of the shear matrix
// just the upper 2x2 part is animated.
void ISceneNode::bindBaseParameters() {
    SceneNodeAnimation& a = *mAnimation;
    a.bindParameter<float>("posX", &mPosition.x);
    a.bindParameter<float>("posY", &mPosition.y);
    a.bindParameter<float>("rotation", &mRotation);
    a.bindParameter<float>("scaleX", &mScaleX);
    a.bindParameter<float>("scaleY", &mScaleY);
    a.bindParameter<V2>("pivotPoint", &mPivotPoint);
    a.bindParameter<float>("posZ", &mPosZ);
    a.bindParameter<Color>("color", &mColor);
    a.bindParameter<float>("shear00", &mShear.m[0][0]);
    a.bindParameter<float>("shear01", &mShear.m[0][1]);
    a.bindParameter<float>("shear10", &mShear.m[1][0]);
    a.bindParameter<float>("shear11", &mShear.m[1][1]);
}

// Children go first, while this node's markers still exist: each child's destructor calls
// setParent(nullptr), which leads to removeChild here, and that walks mMarkers. Leaving the parent
// comes after the node's own contents are gone, and the parent's markers are told in the same way.
ISceneNode::~ISceneNode() {
    // Each child's destructor takes it out of mChildren.
    while (!mChildren.empty()) delete mChildren.back();
    for (Marker* marker : mMarkers) delete marker;
    mMarkers.clear();
    mAnimation.reset();
    setParent(nullptr, true);
    removeLoadedRoot(this);
}

// Copies the whole subtree and hangs it under parent; with parent null the result is a free root
// that the caller owns.
ISceneNode* ISceneNode::clone(ISceneNode* parent) const { return (new ISceneNode(*this))->finishClone(*this, parent); }

// Second half of cloning, run on the fresh copy. Matrices are computed while the copy has no
// parent; once it is attached, the differing mCachedParent makes the next updateTransform rebuild
// them. Children clone themselves through their own clone, with this node as parent, and markers
// follow when the copied subtree is in place.
ISceneNode* ISceneNode::finishClone(const ISceneNode& source, ISceneNode* parent) {
    recomputeMatrices();
    setParent(parent, true);
    for (ISceneNode* child : source.mChildren) child->clone(this);
    for (Marker* marker : source.mMarkers) mMarkers.push_back(marker->clone(this));
    return this;
}

// ---------------------------------------------------------------------------------------
// Accessors

ISceneNode* ISceneNode::getChild(unsigned index) const {
    if (index >= mChildren.size()) {
        QN::reportAssert("QN",
                         QN::formatString("Child index %u out of range: node '%s' has %u children", index,
                                          mName.c_str(), getChildCount()),
                         kSource, __LINE__);
    }
    return mChildren[index];
}

Marker* ISceneNode::getMarkerAt(unsigned index) const {
    if (index >= mMarkers.size()) {
        QN::reportAssert("QN",
                         QN::formatString("Marker index %u out of range: node '%s' has %u markers", index,
                                          mName.c_str(), getMarkerCount()),
                         kSource, __LINE__);
    }
    return mMarkers[index];
}

// An index without a key gives 0, which looks the same as a key at frame 0; callers that care must
// check the key count first.
unsigned ISceneNode::getKeyFrame(unsigned index) const {
    unsigned frame = 0;
    return mAnimation->getKeyFrame(index, &frame) ? frame : 0;
}

// The camera is read from the root, so a camera chosen by a node further down has no effect on
// this answer.
MovieCamera* ISceneNode::findActiveCamera() const { return rootOf(this)->mActiveCamera; }

bool ISceneNode::isCameraChooserRoot() const { return rootOf(this)->mChoosesCamera; }

// Refreshes the world colour at once from the parent's current one. Children keep their old world
// colour until their next updateDerived.
void ISceneNode::setColor(const Color& color) {
    mColor = color;
    mWorldColor = mParent != nullptr ? color * mParent->mWorldColor : color;
}

// Sets just the local colour; mWorldColor follows when updateDerived next runs.
void ISceneNode::setColor(float r, float g, float b, float a) { mColor.set(r, g, b, a); }

// Adds up the angles along the parent chain: 30 under a parent at 45 gives 75. Shear and mirrored
// scales do not enter the sum.
float ISceneNode::getWorldRotation() const {
    return mRotation + (mParent != nullptr ? mParent->getWorldRotation() : 0.0f);
}

V2 ISceneNode::getWorldPivot() const { return mWorldMatrix.transform(mPivotPoint); }

// Converts the world point into the parent's space with the inverse of the parent's last computed
// matrix, so the parent should be up to date. If that matrix has no inverse, for instance at zero
// scale, the position stays as it was.
void ISceneNode::setWorldPosition(const V2& position) {
    if (mParent == nullptr) {
        mPosition = position;
    } else {
        Matrix3 inverse;
        if (invertMatrix(inverse, mParent->mWorldMatrix)) mPosition = inverse.transform(position);
    }
    updateTransform();
}

// Keeps the other coordinate by reading it from the third row of the world matrix, where the
// translation stands.
void ISceneNode::setWorldPositionX(float x) { setWorldPosition(V2(x, mWorldMatrix.m[2][1])); }

void ISceneNode::setWorldPositionY(float y) { setWorldPosition(V2(mWorldMatrix.m[2][0], y)); }

// ---------------------------------------------------------------------------------------
// Virtual operations of the plain node

void ISceneNode::updateDerived(float dt) {
    // Relies on the parent having been handled earlier in the same pass, which updateDerivedTree
    // ensures. A half-transparent parent thereby fades its whole branch.
    mWorldColor = mParent != nullptr ? mColor * mParent->mWorldColor : mColor;
    for (size_t i = 0; i < mMarkers.size(); ++i) mMarkers[i]->update(dt);
}

V2 ISceneNode::getReferencePosition() const {
    if (mChildren.empty()) return mWorldMatrix.getTranslation();
    return mChildren.front()->mWorldMatrix.getTranslation();
}

// Rebuilds the matrices of this node and its subtree at once, as do the scale setters. setPosition
// does not; its value takes effect at the next updateTransform.
void ISceneNode::setRotation(float degrees) {
    mRotation = degrees;
    updateTransform();
}

void ISceneNode::setScaleX(float scale) {
    mScaleX = scale;
    updateTransform();
}

void ISceneNode::setScaleY(float scale) {
    mScaleY = scale;
    updateTransform();
}

// The animation is set running for either value of play; the gate is mPlaying, which advanceTime
// checks before it moves time on.
void ISceneNode::setPlaying(bool play, bool recursive) {
    mPlaying = play;
    mAnimation->setRunning(true);
    if (recursive) {
        for (ISceneNode* child : mChildren) child->setPlaying(play, true);
    }
}

bool ISceneNode::moveKeyFrame(int from, int to) { return mAnimation->moveKeyFrame(from, to); }

// A plain node has no area of its own, so a hit can come just from a child. With alphaTest a world
// alpha of 0 rules out the whole branch. Scales below 0.0001, negative ones included, do the same.
bool ISceneNode::hitTest(float x, float y, bool alphaTest) {
    if (alphaTest && mWorldColor.getAlpha() == 0) return false;
    if (mChildren.empty()) return false;
    if (mScaleX < 0.0001f || mScaleY < 0.0001f) return false;
    for (ISceneNode* child : mChildren) {
        if (child->hitTest(x, y, alphaTest)) return true;
    }
    return false;
}

// A plain node counts as a 64 unit square times its own scale, so a scale of 0.5 gives 32. The
// scale of the parents is left out, and a root has no size.
V2 ISceneNode::getSize() const { return mParent != nullptr ? V2(mScaleX * 64.0f, mScaleY * 64.0f) : V2(0, 0); }

// Walks the subtree with an explicit stack and grows a box around the world positions and sizes.
// Two 64 by 64 nodes at (100,100) and (150,100) span (100,100) to (214,164), so the result is
// (114,64).
V2 ISceneNode::getExtent() const {
    // Measured from the node itself, wherever it stands, not from the origin.
    V2 low = mWorldPosition, high = mWorldPosition;
    std::vector<const ISceneNode*> stack{this};
    while (!stack.empty()) {
        const ISceneNode* node = stack.back();
        stack.pop_back();
        const V2 p = node->mWorldPosition;
        const V2 q = p + node->getSize();
        low = V2(std::min(low.x, p.x), std::min(low.y, p.y));
        high = V2(std::max(high.x, q.x), std::max(high.y, q.y));
        for (auto it = node->mChildren.rbegin(); it != node->mChildren.rend(); ++it) stack.push_back(*it);
    }
    return high - low;
}

void ISceneNode::captureKeyFrame(int frame) {
    setKeyFrameValues(frame, mPosition.x, mPosition.y, mPosZ, mRotation, mScaleX, mScaleY, mColor, mPivotPoint,
                      mShear);
}

// The values go in first because that creates the key whose index the curve settings below need.
// One smooth flag serves both axes of position and likewise of scale; depth, colour, pivot and
// shear get no curve settings here.
void ISceneNode::applyFrameData(int frame, IFrameData* data) {
    setKeyFrameValues(frame, data->position.x, data->position.y, data->posZ, data->rotation, data->scale.x,
                      data->scale.y, data->color, data->pivot, data->shear);
    SceneNodeAnimation& a = *mAnimation;
    int k = 0;
    a.findKeyFrame(frame, &k);
    struct Bezier {
        const char* name;
        float tangent, coefficient;
        bool smooth;
    };
    const Bezier settings[] = {
        {"posX", data->positionTangent.x, data->positionCoefficient.x, data->positionSmooth},
        {"posY", data->positionTangent.y, data->positionCoefficient.y, data->positionSmooth},
        {"rotation", data->rotationTangent, data->rotationCoefficient, data->rotationSmooth},
        {"scaleX", data->scaleTangent.x, data->scaleCoefficient.x, data->scaleSmooth},
        {"scaleY", data->scaleTangent.y, data->scaleCoefficient.y, data->scaleSmooth},
    };
    // The getters return references, so these assignments write straight into the key.
    for (const Bezier& b : settings) {
        a.getParameterTangent(b.name, k) = b.tangent;
        a.getParameterCoefficient(b.name, k) = b.coefficient;
        a.getParameterSmooth(b.name, k) = b.smooth;
    }
}

void ISceneNode::deleteKeyFrame(int frame) {
    int index = 0;
    if (mAnimation->findKeyFrame(frame, &index)) mAnimation->removeKeyFrameAt(static_cast<unsigned>(index));
}

// Turns the frame into seconds with this node's frame duration: at 0.04 seconds a frame, frame 10
// is time 0.4.
void ISceneNode::setFrame(int frame) {
    setTime(static_cast<float>(frame) * mAnimation->getFrameDuration(), false);
}

void ISceneNode::setPosition(const V2& position) { mPosition = position; }

// Jumps to a time in seconds whether or not the node is playing. The update with zero dt carries
// the new values on into matrices, colours and the camera choice. Without recursive the children
// keep their own time, though their transforms still follow this node.
void ISceneNode::setTime(float t, bool recursive) {
    mAnimation->setTime(t);
    mAnimation->advance(0.0f);
    update(0.0f);
    if (recursive) {
        for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->setTime(t, true);
    }
}

// Takes a key index, not a frame number. The values are returned as copies, which lets the callers
// add a key afterwards without caring whether the existing keys change places.
ISceneNode::BaseKeyValues ISceneNode::keyValuesAt(int k) {
    SceneNodeAnimation& a = *mAnimation;
    BaseKeyValues v;
    v.posX = a.getParameterValue<float>("posX", k);
    v.posY = a.getParameterValue<float>("posY", k);
    v.posZ = a.getParameterValue<float>("posZ", k);
    v.rotation = a.getParameterValue<float>("rotation", k);
    v.scaleX = a.getParameterValue<float>("scaleX", k);
    v.scaleY = a.getParameterValue<float>("scaleY", k);
    v.color = a.getParameterValue<Color>("color", k);
    v.pivotPoint = a.getParameterValue<V2>("pivotPoint", k);
    v.shear.m[0][0] = a.getParameterValue<float>("shear00", k);
    v.shear.m[0][1] = a.getParameterValue<float>("shear01", k);
    v.shear.m[1][0] = a.getParameterValue<float>("shear10", k);
    v.shear.m[1][1] = a.getParameterValue<float>("shear11", k);
    return v;
}

// True when the target frame is still free and the source frame has a key. The order matters: the
// second lookup must come last so that keyIndex ends up naming the source. With keys at 0 and 10,
// copying 10 to 20 gives index 1, while 0 to 10 is refused.
bool ISceneNode::findKeyToCopy(int from, int to, int* keyIndex) const {
    return !mAnimation->findKeyFrame(to, keyIndex) && mAnimation->findKeyFrame(from, keyIndex);
}

// The key to copy from is chosen by the animation's current time, not by frame. The result -1 is
// kept for an animation with no keys; a negative answer from keyIndexAtTime is raised to 0, so the
// two cases stay apart.
bool ISceneNode::findKeyToInsert(int frame, int* keyIndex) const {
    if (mAnimation->findKeyFrame(frame, keyIndex)) return false;
    *keyIndex = mAnimation->getKeyFrameCount() == 0 ? -1 : std::max(mAnimation->keyIndexAtTime(), 0);
    return true;
}

void ISceneNode::copyKeyFrame(int from, int to) {
    int index = 0;
    if (!findKeyToCopy(from, to, &index)) return;
    const BaseKeyValues v = keyValuesAt(index);
    setKeyFrameValues(to, v.posX, v.posY, v.posZ, v.rotation, v.scaleX, v.scaleY, v.color, v.pivotPoint, v.shear);
}

// Does nothing when the frame already has a key. Otherwise the new key repeats the stored values
// of the current key, without blending between neighbours.
void ISceneNode::insertKeyFrame(int frame) {
    int current = 0;
    if (!findKeyToInsert(frame, &current)) return;
    // With no key to copy, the node's live values become the first one.
    if (current < 0) {
        captureKeyFrame(frame);
        return;
    }
    const BaseKeyValues v = keyValuesAt(current);
    setKeyFrameValues(frame, v.posX, v.posY, v.posZ, v.rotation, v.scaleX, v.scaleY, v.color, v.pivotPoint, v.shear);
}

// The index is looked up after the insertion because a new key may land between existing ones.
int ISceneNode::addKeyFrameIndex(int frame) {
    mAnimation->addKeyFrame(frame, false);
    int k = 0;
    mAnimation->findKeyFrame(frame, &k);
    return k;
}

void ISceneNode::setShearKey(int keyIndex, const Matrix3& shear) {
    SceneNodeAnimation& a = *mAnimation;
    a.getParameterValue<float>("shear00", keyIndex) = shear.m[0][0];
    a.getParameterValue<float>("shear01", keyIndex) = shear.m[0][1];
    a.getParameterValue<float>("shear10", keyIndex) = shear.m[1][0];
    a.getParameterValue<float>("shear11", keyIndex) = shear.m[1][1];
}

// Writes one complete key, one value for each parameter bound in bindBaseParameters, so a new
// parameter needs a line here as well.
void ISceneNode::setKeyFrameValues(int frame, float posX, float posY, float posZ, float rotation, float scaleX,
                                   float scaleY, const Color& color, const V2& pivotPoint, const Matrix3& shear) {
    SceneNodeAnimation& a = *mAnimation;
    const int k = addKeyFrameIndex(frame);
    a.getParameterValue<float>("posX", k) = posX;
    a.getParameterValue<float>("posY", k) = posY;
    a.getParameterValue<float>("rotation", k) = rotation;
    a.getParameterValue<float>("scaleX", k) = scaleX;
    a.getParameterValue<float>("scaleY", k) = scaleY;
    a.getParameterValue<V2>("pivotPoint", k) = pivotPoint;
    a.getParameterValue<float>("posZ", k) = posZ;
    a.getParameterValue<Color>("color", k) = color;
    setShearKey(k, shear);
}

// Builds the matrix from keys alone, without touching the node's state, and asks the parents for
// the same frame number instead of using their cached matrices. A node without keys contributes
// its live values.
Matrix3 ISceneNode::getWorldMatrixAtFrame(int frame) const {
    Matrix3 local;
    SceneNodeAnimation& a = *mAnimation;
    if (a.getKeyFrameCount() == 0) {
        local = composeTransform(mPosition, mRotation, V2(mScaleX, mScaleY), mPivotPoint, mShear);
    } else {
        int k = 0;
        // Finds the last key at or before the frame, with no blending: keys at 0, 10 and 20 give
        // index 1 for frame 15. A frame ahead of the first key keeps index 0.
        for (unsigned i = 0; i < a.getKeyFrameCount(); ++i) {
            if (a.getKeyFrames()[i] <= static_cast<uint32_t>(frame)) k = static_cast<int>(i);
        }
        // A negative frame becomes a huge number in the unsigned comparison above (-1 turns into
        // 4294967295) and would pick the last key; this sends it to the first.
        if (frame < 0) k = 0;
        local = composeTransform(V2(a.getParameterValue<float>("posX", k), a.getParameterValue<float>("posY", k)),
                                 a.getParameterValue<float>("rotation", k),
                                 V2(a.getParameterValue<float>("scaleX", k), a.getParameterValue<float>("scaleY", k)),
                                 V2(0, 0), Matrix3());
    }
    return mParent != nullptr ? local * mParent->getWorldMatrixAtFrame(frame) : local;
}

IFrameData* ISceneNode::createFrameData(int frame, bool world) { return new IFrameData(this, frame, world); }

// Stores the values directly and takes world matrix and colour from the data without computing
// them. The cached values stay untouched, so the next updateTransform notices a difference and
// rebuilds.
void ISceneNode::applyNodeData(ISceneNodeData* data) {
    mPosition = data->position;
    mRotation = data->rotation;
    mPivotPoint = data->pivot;
    mScaleX = data->scaleX;
    mScaleY = data->scaleY;
    mPosZ = data->posZ;
    mColor = data->color;
    mWorldColor = data->worldColor;
    mWorldMatrix = data->worldMatrix;
    mShear = data->shear;
    mParallax = data->parallax;
    mEnabled = data->enabled;
    mLooped = data->looped;
}

ISceneNodeData* ISceneNode::createNodeData(bool relative) { return createFilledNodeData<ISceneNodeData>(relative); }

// Local values are filled in first and stay if no relative transform is wanted or possible. On
// success just position, rotation, scale and shear are replaced; the pivot and the rest remain the
// node's own.
void ISceneNode::fillNodeData(ISceneNodeData* data, bool relative) {
    data->position = mPosition;
    data->rotation = mRotation;
    data->pivot = mPivotPoint;
    data->scaleX = mScaleX;
    data->scaleY = mScaleY;
    data->posZ = mPosZ;
    data->color = mColor;
    data->worldColor = mWorldColor;
    data->worldMatrix = mWorldMatrix;
    data->shear = mShear;
    data->parallax = mParallax;
    data->enabled = mEnabled;
    data->looped = mLooped;
    V2 position, scale;
    float rotation = 0.0f;
    Matrix3 shear;
    if (!relative || !relativeTransform(position, rotation, scale, shear)) return;
    data->position = position;
    data->rotation = rotation;
    data->scaleX = scale.x;
    data->scaleY = scale.y;
    data->shear = shear;
}

// Recovers the local transform from the world matrices: world is local times parent, so local is
// world times the parent's inverse. A node at world (130,0) under an unrotated, unscaled parent at
// (100,0) gets (30,0). Fails for a root, for a parent without an inverse and when the
// decomposition fails; rotation, in degrees, is written on success only.
bool ISceneNode::relativeTransform(V2& position, float& rotation, V2& scale, Matrix3& shear) const {
    if (mParent == nullptr) return false;
    Matrix3 inverseParent;
    if (!invertMatrix(inverseParent, mParent->mWorldMatrix)) return false;
    float radians = mRotation;
    if (!decomposeTransform(mWorldMatrix * inverseParent, position, radians, scale, mPivotPoint, shear)) return false;
    rotation = radians * QN::kRadToDeg;
    return true;
}

// ---------------------------------------------------------------------------------------
// Binary snapshot

void ISceneNode::save(NodeOutputStream& out, bool relative) {
    out.writeString(mFileName);
    out.writeString(mName);
    out.writeString(mPackage);
    V2 position = mPosition, scale(mScaleX, mScaleY);
    float rotation = mRotation;
    Matrix3 shear = mShear;
    const bool written = relative && relativeTransform(position, rotation, scale, shear);
    // A failed attempt may have changed some of the locals already, so they are all taken afresh
    // from the node.
    if (!written) {
        position = mPosition;
        rotation = mRotation;
        scale = V2(mScaleX, mScaleY);
        shear = mShear;
    }
    out.writeVector(position);
    out.writeFloat(rotation);
    out.writeVector(mPivotPoint);
    out.writeFloat(scale.x);
    out.writeFloat(scale.y);
    out.writeMatrix(shear);
    out.writeFloat(mPosZ);
    out.writeVector(mSparePair);
    out.writeBool(mParallax);
    out.writeColor(mColor);
    out.writeColor(mWorldColor);
    out.writeBool(mPlaying);
    out.writeBool(mEnabled);
    out.writeBool(mLooped);
    out.write(mSpareFlags, sizeof(mSpareFlags));
    out.writeBool(mReverse);
    out.writeInt(mFromFrame);
    out.writeInt(mToFrame);
    out.writeBool(mChoosesCamera);
    out.writeMatrix(mWorldMatrix);
    mAnimation->save(out);
    out.writeBool(written);
}

// On false the fields read so far have already been overwritten, so a node that failed to load
// should not be used further.
bool ISceneNode::load(NodeInputStream& in) {
    mFileName = in.readString();
    mName = in.readString();
    mPackage = in.readString();
    mPosition = in.readVector();
    mRotation = in.readFloat();
    mPivotPoint = in.readVector();
    mScaleX = in.readFloat();
    mScaleY = in.readFloat();
    mShear = in.readMatrix();
    mPosZ = in.readFloat();
    mSparePair = in.readVector();
    mParallax = in.readBool();
    mColor = in.readColor();
    mWorldColor = in.readColor();
    mPlaying = in.readBool();
    mEnabled = in.readBool();
    mLooped = in.readBool();
    in.readExact(mSpareFlags, sizeof(mSpareFlags));
    mReverse = in.readBool();
    mFromFrame = in.readInt();
    mToFrame = in.readInt();
    mChoosesCamera = in.readBool();
    mWorldMatrix = in.readMatrix();
    // Stops before the animation is touched when the stream has already run out or failed.
    if (in.failed()) return false;
    mAnimation->load(in);
    in.readByte();  // whether the transform was relative: the values are taken as they are
    return !in.failed();
}

// ---------------------------------------------------------------------------------------
// Tree structure

void ISceneNode::addChild(ISceneNode* child, bool keepLocal) {
    // Besides refusing duplicates, this ends the mutual call with setParent: the second visit
    // finds the child in the list and returns.
    if (std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end()) return;
    mChildren.push_back(child);
    child->setParent(this, keepLocal);
}

// Moves the node between parents. With keepLocal the local values stay and the node moves along
// with its new parent; without it the local values are recomputed so that the node keeps its place
// in the world. At world (130,0), a new parent at (100,0) gives local (30,0).
void ISceneNode::setParent(ISceneNode* newParent, bool keepLocal) {
    if (newParent == mParent) return;
    // removeChild calls setParent(nullptr) on this node in turn. That nested call finds the node
    // already out of the list and clears mParent, so the recursion ends there.
    if (mParent != nullptr) mParent->removeChild(this, keepLocal);
    mParent = newParent;
    // Detaching stops here whatever keepLocal says. The world matrix keeps its last value, which
    // the recomputation below depends on when a node passes from one parent to another.
    if (newParent == nullptr) return;
    if (!keepLocal) {
        Matrix3 inverseParent;
        V2 position, scale;
        float rotation = mRotation;
        Matrix3 shear;
        // Under a parent that cannot be inverted the local values stay as they are.
        if (invertMatrix(inverseParent, newParent->mWorldMatrix) &&
            decomposeTransform(mWorldMatrix * inverseParent, position, rotation, scale, mPivotPoint, shear)) {
            // The decomposition is finished by now, as it must be: the setters recompute
            // mWorldMatrix, the matrix it was derived from.
            setRotation(rotation * QN::kRadToDeg);
            setScaleX(scale.x);
            setScaleY(scale.y);
            setPosition(position);
            mShear = shear;
        }
        // Picks up the position and shear, which were stored without an update of their own.
        updateTransform();
    }
    // Has no effect when the call came from addChild, because the node is in the list by then.
    newParent->addChild(this, keepLocal);
}

// Unlinks the child without deleting it, so ownership passes to the caller.
void ISceneNode::removeChild(ISceneNode* child, bool keepLocal) {
    auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found == mChildren.end()) return;
    mChildren.erase(found);
    // Markers on this node or on an ancestor may refer to the child, so the whole chain upward is
    // told to forget it before the link is cut.
    for (ISceneNode* node = this; node != nullptr; node = node->mParent) {
        for (Marker* marker : node->mMarkers) marker->removeNode(child);
    }
    child->setParent(nullptr, keepLocal);
}

// ---------------------------------------------------------------------------------------
// Update

void ISceneNode::update(float dt) {
    // A disabled node does not advance in advanceTime, so its clock is moved here. This covers the
    // node update was called on, not its descendants.
    if (!mEnabled) mAnimation->setTime(mAnimation->getTime() + dt);
    advanceTime(dt);
    updateTransform();
    updateDerivedTree(dt);
    chooseCamera();
}

// Moves the clocks of the subtree. Children are visited even when this node is paused or disabled,
// since each one answers to its own flags.
void ISceneNode::advanceTime(float dt) {
    SceneNodeAnimation& a = *mAnimation;
    // A zero step serves setTime: the animation is evaluated even on a node that is not playing.
    if (dt == 0.0f) a.advance(0.0f);
    if (mPlaying && mEnabled) {
        // Comes ahead of isLoopedWithKeys below, since load and applyNodeData change mLooped
        // without telling the animation.
        a.setLooped(mLooped);
        // Both ends at 0 stand for no range, so playRange(0, 0) also plays the whole animation.
        if (mFromFrame == 0 && mToFrame == 0) {
            a.advance(mReverse ? -dt : dt);
        } else {
            // Frames 10 to 20 at 25 frames a second run from 0.4 to 0.8. At time 0.78 a step of
            // 0.04 would reach 0.82, so a looping node restarts at exactly 0.4 and a single run
            // ends at exactly 0.8. The overshoot is dropped in both cases.
            const float fromTime = static_cast<float>(mFromFrame) / a.getFrameRate();
            const float toTime = static_cast<float>(mToFrame) / a.getFrameRate();
            const bool loops = a.isLoopedWithKeys() && runtimeMode > 0;
            if (!mReverse) {
                if (a.getTime() + dt < toTime) {
                    a.advance(dt);
                } else if (loops) {
                    a.setTime(fromTime);
                    a.advance(0.0f);
                } else {
                    mPlaying = false;
                    // Puts the node exactly on the last frame of the range, whatever the step
                    // size, before the animation is halted.
                    a.setTime(toTime);
                    a.advance(0.0f);
                    a.halt();
                }
            } else {
                // The same rules mirrored: time runs down to fromTime, and a loop starts again
                // from toTime.
                if (a.getTime() - dt > fromTime) {
                    a.advance(-dt);
                } else if (loops) {
                    a.setTime(toTime);
                    a.advance(0.0f);
                } else {
                    mPlaying = false;
                    a.setTime(fromTime);
                    a.advance(0.0f);
                    a.halt();
                }
            }
        }
    }
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->advanceTime(dt);
}

void ISceneNode::updateTransform() {
    // Compares with the values the matrices were last built from, not with those of the previous
    // call, so slow drift adds up: three steps of 0.0004 make 0.0012 and trigger a rebuild. Depth
    // is missing from the list because it has no part in the matrices.
    const bool changed = moved(mPosition.x, mCachedPosition.x) || moved(mPosition.y, mCachedPosition.y) ||
                         moved(mRotation, mCachedRotation) || moved(mScaleX, mCachedScaleX) ||
                         moved(mScaleY, mCachedScaleY) || moved(mPivotPoint.x, mCachedPivot.x) ||
                         moved(mPivotPoint.y, mCachedPivot.y) || moved(mShear.m[1][0], mCachedShear.m[1][0]) ||
                         moved(mShear.m[1][1], mCachedShear.m[1][1]) || moved(mShear.m[0][0], mCachedShear.m[0][0]) ||
                         moved(mShear.m[0][1], mCachedShear.m[0][1]) || mParent != mCachedParent;
    mTransformChanged = changed;
    if (changed) {
        recomputeMatrices();
    } else if (mParent != nullptr && mParent->mTransformChanged) {
        // The node itself stood still but its parent moved, so the local matrix is reused and just
        // the world values are redone.
        mWorldMatrix = mLocalMatrix * mParent->mWorldMatrix;
        mWorldPosition = mParent->mWorldMatrix.transform(mPosition);
        // Passes the change on to the children, which look at this flag when their turn comes.
        mTransformChanged = true;
    }
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->updateTransform();
}

// Expects the parent's world matrix to be current. The cached copies must be refreshed together
// with the matrix, or updateTransform would compare with values the matrix was not built from.
// World position is mPosition carried through the parent's matrix, separate from the translation
// in mWorldMatrix.
void ISceneNode::recomputeMatrices() {
    mLocalMatrix = composeTransform(mPosition, mRotation, V2(mScaleX, mScaleY), mPivotPoint, mShear);
    mCachedPosition = mPosition;
    mCachedRotation = mRotation;
    mCachedPivot = mPivotPoint;
    mCachedScaleX = mScaleX;
    mCachedScaleY = mScaleY;
    mCachedShear = mShear;
    mCachedParent = mParent;
    if (mParent != nullptr) {
        mWorldMatrix = mLocalMatrix * mParent->mWorldMatrix;
        mWorldPosition = mParent->mWorldMatrix.transform(mPosition);
    } else {
        mWorldMatrix = mLocalMatrix;
        mWorldPosition = mPosition;
    }
    mTransformChanged = true;
}

void ISceneNode::updateDerivedTree(float dt) {
    if (mEnabled)
        updateDerived(dt);
    else
        updateDisabled();
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->updateDerivedTree(dt);
}

// Takes the playing camera with the highest activation value among the direct children. Values 2,
// 5, 5 choose the third, since a tie goes to the later child; negative values lose to the starting
// 0.
void ISceneNode::chooseCamera() {
    if (!mChoosesCamera) return;
    MovieCamera* chosen = nullptr;
    float best = 0.0f;
    for (ISceneNode* child : mChildren) {
        if (child->getType() != static_cast<int>(SceneNodeType::MovieCamera) || !child->mPlaying) continue;
        MovieCamera* camera = static_cast<MovieCamera*>(child);
        if (camera->getActivationValue() >= best) {
            best = camera->getActivationValue();
            chosen = camera;
        }
    }
    // With no camera playing the previous one stays active, so the view does not drop out.
    if (chosen != nullptr) mActiveCamera = chosen;
}

// ---------------------------------------------------------------------------------------
// Playback

void ISceneNode::play(bool recursive) { playInDirection(false, recursive); }

// Clearing the range makes advanceTime run over the whole animation again after an earlier
// playRange.
void ISceneNode::playInDirection(bool reverse, bool recursive) {
    mPlaying = true;
    mAnimation->start();
    mFromFrame = 0;
    mToFrame = 0;
    mReverse = reverse;
    if (recursive) {
        for (ISceneNode* child : mChildren) child->playInDirection(reverse, true);
    }
}

// The ends may come in either order: (20, 10) with reverse set stores 10 to 20 and starts at 20.
// Children get the same frame numbers and convert them with their own frame rates.
void ISceneNode::playRange(int a, int b, bool reverse, bool recursive) {
    mPlaying = true;
    mReverse = reverse;
    mAnimation->halt();
    mFromFrame = std::min(a, b);
    mToFrame = std::max(a, b);
    const int start = reverse ? mToFrame : mFromFrame;
    mAnimation->setTime(static_cast<float>(start) / mAnimation->getFrameRate());
    mAnimation->start();
    if (recursive) {
        for (ISceneNode* child : mChildren) child->playRange(a, b, reverse, true);
    }
}

// Unlike pause, this also returns the clock to 0 and gives derived nodes a chance to stop through
// stopDerived.
void ISceneNode::stop(bool recursive) {
    mPlaying = false;
    mAnimation->halt();
    mAnimation->setTime(0.0f);
    stopDerived();
    if (recursive) {
        for (ISceneNode* child : mChildren) child->stop(true);
    }
}

void ISceneNode::pause(bool recursive) {
    mPlaying = false;
    mAnimation->halt();
    if (recursive) {
        for (ISceneNode* child : mChildren) child->pause(true);
    }
}

// The flag is kept in two places, and both must agree because advanceTime copies mLooped into the
// animation while playing.
void ISceneNode::setLooped(bool looped, bool recursive) {
    mAnimation->setLooped(looped);
    mLooped = looped;
    if (recursive) {
        for (ISceneNode* child : mChildren) child->setLooped(looped, true);
    }
}

// Reaches the whole subtree and overwrites the children's own flags, so an earlier mix of enabled
// and disabled children is not restored.
void ISceneNode::setEnabled(bool enabled) {
    mEnabled = enabled;
    for (ISceneNode* child : mChildren) child->setEnabled(enabled);
}

// Descendants receive the same time, not the same frame: frame 10 at 0.04 seconds is 0.4, which is
// frame 20 for a child at 0.02.
void ISceneNode::setFrameRecursive(int frame) {
    setTime(static_cast<float>(frame) * mAnimation->getFrameDuration(), true);
}

void ISceneNode::rewindToBegin() {
    setFrame(0);
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->rewindToBegin();
}

// Takes each node to its own last key, so the clocks of a tree may end up at different times. A
// node without keys goes to frame 0.
void ISceneNode::rewindToEnd() {
    const unsigned count = mAnimation->getKeyFrameCount();
    setFrame(count == 0 ? 0 : static_cast<int>(getKeyFrame(count - 1)));
    for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->rewindToEnd();
}

// The largest current clock value in the subtree, not the length of its animations.
float ISceneNode::getMaxTime() const {
    float result = mAnimation->getTime();
    for (const ISceneNode* child : mChildren) result = std::max(result, child->getMaxTime());
    return result;
}

// ---------------------------------------------------------------------------------------
// Markers

Marker* ISceneNode::getMarker(const std::string& name) const {
    for (Marker* marker : mMarkers) {
        if (marker->getName() == name) return marker;
    }
    QN::log("ERROR: Can't find marker '%s' in node '%s'", name.c_str(), mName.c_str());
    return nullptr;
}

void ISceneNode::playMarker(const std::string& name, bool restart) {
    if (Marker* marker = getMarker(name)) marker->play(restart);
}

// Searches the list itself instead of calling getMarker, so a missing name leaves no error in the
// log.
void ISceneNode::playMarkerIfPresent(const std::string& name, bool restart) {
    for (Marker* marker : mMarkers) {
        if (marker->getName() == name) {
            marker->play(restart);
            return;
        }
    }
}

void ISceneNode::stopMarker(const std::string& name, bool all) {
    if (Marker* marker = getMarker(name)) marker->stop(all);
}

void ISceneNode::stopMarkers(bool recursive, bool rewind) {
    for (Marker* marker : mMarkers) {
        // A rewind is a restart followed at once by the stop below, so the order of these calls
        // matters.
        if (rewind) marker->play(true);
        marker->stop(true);
    }
    if (recursive) {
        for (ISceneNode* child : mChildren) child->stopMarkers(true, rewind);
    }
}

// The node takes ownership and its destructor deletes the marker. There is no check for
// duplicates, so a marker must be added once and to one node.
void ISceneNode::addMarker(Marker* marker) { mMarkers.push_back(marker); }

// ---------------------------------------------------------------------------------------
// Finders

ISceneNode* ISceneNode::findChild(const std::string& name) const { return breadthFirstFind(name, this); }

ISceneNode* findNode(const std::string& name, ISceneNode* root) {
    return root != nullptr ? breadthFirstFind(name, root) : nullptr;
}

// The name and the path are compared up to their first difference. A path that stops
// there at a '/' matches by prefix and goes on in the children (a '/' with nothing after
// it is this node); otherwise name and path must end together. So a leading '/' matches
// any node, which callers use on scene roots named after their files.
ISceneNode* ISceneNode::findByPath(const char* path) const {
    const char* name = mName.c_str();
    while (*name != '\0' && *path != '\0' && *name == *path) {
        ++name;
        ++path;
    }
    if (*path == '/') {
        const char* rest = path + 1;
        if (*rest == '\0') return const_cast<ISceneNode*>(this);
        // Siblings are tried in turn, so when one matching name leads nowhere the search goes on
        // with the next.
        for (const ISceneNode* child : mChildren) {
            if (ISceneNode* found = child->findByPath(rest)) return found;
        }
        return nullptr;
    }
    return *name == '\0' && *path == '\0' ? const_cast<ISceneNode*>(this) : nullptr;
}

// Lists the subtree level by level without this node. The result grows while it is read, hence the
// index loop.
std::vector<ISceneNode*> ISceneNode::getDescendants() const {
    std::vector<ISceneNode*> result(mChildren.begin(), mChildren.end());
    for (size_t i = 0; i < result.size(); ++i) {
        for (ISceneNode* child : result[i]->mChildren) result.push_back(child);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Drawing

void ISceneNode::applyCamera() {
    mActiveCamera = findActiveCamera();
    if (mActiveCamera == nullptr) return;
    QN::ViewTransform view = mActiveCamera->getViewTransform();
    if (mParallax && mActiveCamera->getParallax()) {
        // Depth acts as distance: with z 4 and a coefficient of 0.5 the camera position is divided
        // by 2, so a camera at x 100 counts as 50 for this node. The sign of z is ignored, and 0
        // is treated as 1 to avoid dividing by zero.
        const float z = mPosZ == 0.0f ? 1.0f : std::fabs(mPosZ);
        // A camera without a coefficient (the loader stores 0) divides by depth alone.
        const float coef = mActiveCamera->getParallaxCoef() == 0.0f ? 1.0f : mActiveCamera->getParallaxCoef();
        view.mPosition /= z * coef;
    }
    QN::RenderSystem::getInstance()->setViewTransform(view);
}

void ISceneNode::flatten(std::vector<ISceneNode*>& out) {
    out.push_back(this);
    for (ISceneNode* child : mChildren) child->flatten(out);
}

void ISceneNode::renderTree() {
    currentMask = nullptr;
    drawSorted(false, 0.0f, 0.0f);
}

// Draws one band of depths and, unlike renderTree, leaves currentMask as it stands.
void ISceneNode::renderLayer(float minZ, float maxZ) { drawSorted(true, minZ, maxZ); }

// Both drawing entry points end here. The list holds plain pointers, so nodes of this tree must
// not be deleted while render runs on it.
void ISceneNode::drawSorted(bool layer, float minZ, float maxZ) {
    RenderListLease lease;
    std::vector<ISceneNode*>& nodes = lease.list();
    flatten(nodes);
    QN::RenderSystem* renderSystem = QN::RenderSystem::getInstance();
    // Nodes may change the view while drawing, as applyCamera does, so the caller's view is put
    // back at the end.
    const QN::ViewTransform saved = renderSystem->getViewTransform();
    sortByDepth(nodes);
    for (ISceneNode* node : nodes) {
        // The upper bound is excluded, so adjoining bands 0 to 10 and 10 to 20 draw a node at
        // depth 10 once. The depth compared is the node's own, not a sum over its parents.
        if (!layer || (minZ <= node->mPosZ && node->mPosZ < maxZ)) node->render();
    }
    renderSystem->setViewTransform(saved);
}

}  // namespace SG
