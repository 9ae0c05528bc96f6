#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/matrix3.h"
#include "scene/scene_node_animation.h"
#include "foundation/vector2.h"

namespace SG {

class IFrameData;
class ISceneNodeData;
class Marker;
class MovieCamera;
class NodeInputStream;
class NodeOutputStream;

// What getType returns.
enum class SceneNodeType : int { Node = 0, Sprite = 1, Particle = 2, Sound = 3, Text = 4, MovieCamera = 5 };

// A named node of an animated 2D tree: transform, colour, key-frame tracks bound to its
// fields, markers and playback flags. Created alone it is a plain node that draws
// nothing and groups its children; the drawing kinds derive from it.
class ISceneNode {
public:
    ISceneNode();
    virtual ~ISceneNode();
    ISceneNode& operator=(const ISceneNode&) = delete;

    virtual int getType() const { return static_cast<int>(SceneNodeType::Node); }
    // World colour from the parent's, then the markers in list order.
    virtual void updateDerived(float dt);
    virtual QN::Vector2<float> getReferencePosition() const;
    virtual void setRotation(float degrees);
    virtual void setScaleX(float scale);
    virtual void setScaleY(float scale);
    // The animation is left running even when play is false.
    virtual void setPlaying(bool play, bool recursive);
    virtual bool moveKeyFrame(int from, int to);
    virtual bool hitTest(float x, float y, bool alphaTest);
    virtual QN::Vector2<float> getSize() const;
    virtual QN::Vector2<float> getExtent() const;
    virtual void captureKeyFrame(int frame);
    virtual void applyFrameData(int frame, IFrameData* data);
    virtual void deleteKeyFrame(int frame);
    virtual void setFrame(int frame);
    // No matrix work: the next transform pass sees the change.
    virtual void setPosition(const QN::Vector2<float>& position);
    virtual void setTime(float t, bool recursive);
    // A copy of this node and its subtree, attached to parent.
    virtual ISceneNode* clone(ISceneNode* parent) const;
    virtual void copyKeyFrame(int from, int to);
    virtual void insertKeyFrame(int frame);
    virtual IFrameData* createFrameData(int frame, bool world);
    virtual void applyNodeData(ISceneNodeData* data);
    virtual ISceneNodeData* createNodeData(bool relative);
    virtual void fillNodeData(ISceneNodeData* data, bool relative);
    virtual void stopDerived() {}
    // The node's binary snapshot, without children and markers. With relative (and a
    // parent) the transform is written relative to the parent's world matrix.
    virtual void save(NodeOutputStream& out, bool relative);
    // Reads a snapshot written by a node of the same kind; false when the stream ended
    // early or was damaged (the node then holds what was read up to there).
    virtual bool load(NodeInputStream& in);
    // The derived state's update for a node that is disabled (its updateDerived is skipped).
    virtual void updateDisabled() {}
    virtual void render() {}

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    const std::string& getFileName() const { return mFileName; }
    void setFileName(const std::string& fileName) { mFileName = fileName; }
    const std::string& getPackage() const { return mPackage; }
    void setPackage(const std::string& package) { mPackage = package; }
    const QN::Vector2<float>& getPosition() const { return mPosition; }
    const QN::Vector2<float>& getWorldPosition() const { return mWorldPosition; }
    float getRotation() const { return mRotation; }
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    float getPosZ() const { return mPosZ; }
    void setPosZ(float z) { mPosZ = z; }
    const QN::Vector2<float>& getPivotPoint() const { return mPivotPoint; }
    void setPivotPoint(float x, float y) { mPivotPoint = QN::Vector2<float>(x, y); }
    const QN::Color& getColor() const { return mColor; }
    const QN::Color& getWorldColor() const { return mWorldColor; }
    const QN::Matrix3& getLocalMatrix() const { return mLocalMatrix; }
    const QN::Matrix3& getWorldMatrix() const { return mWorldMatrix; }
    const QN::Matrix3& getShear() const { return mShear; }
    void setShear(const QN::Matrix3& shear) { mShear = shear; }
    bool isTransformChanged() const { return mTransformChanged; }
    bool isPlaying() const { return mPlaying; }
    bool isReverse() const { return mReverse; }
    bool isEnabled() const { return mEnabled; }
    bool isLooped() const { return mLooped; }
    bool getParallax() const { return mParallax; }
    void setParallax(bool parallax) { mParallax = parallax; }
    bool getChoosesCamera() const { return mChoosesCamera; }
    void setChoosesCamera(bool chooses) { mChoosesCamera = chooses; }
    SceneNodeAnimation* getAnimation() const { return mAnimation.get(); }
    ISceneNode* getParent() const { return mParent; }
    unsigned getChildCount() const { return static_cast<unsigned>(mChildren.size()); }
    // Fatal for an index out of range.
    ISceneNode* getChild(unsigned index) const;
    float getFrameRate() const { return mAnimation->getFrameRate(); }
    unsigned getKeyFrameCount() const { return mAnimation->getKeyFrameCount(); }
    // 0 for an index out of range.
    unsigned getKeyFrame(unsigned index) const;
    unsigned getMarkerCount() const { return static_cast<unsigned>(mMarkers.size()); }
    // Fatal for an index out of range.
    Marker* getMarkerAt(unsigned index) const;
    int getFromFrame() const { return mFromFrame; }
    int getToFrame() const { return mToFrame; }

    template <typename T>
    T& getParameterValue(const std::string& name, int keyIndex) {
        return mAnimation->getParameterValue<T>(name, keyIndex);
    }

    void setActiveCamera(MovieCamera* camera) { mActiveCamera = camera; }
    MovieCamera* getActiveCamera() const { return mActiveCamera; }
    // The root's active camera and camera-choice flag.
    MovieCamera* findActiveCamera() const;
    bool isCameraChooserRoot() const;

    // Sets the world colour at once; the float form leaves it to the next update.
    void setColor(const QN::Color& color);
    void setColor(float r, float g, float b, float a);
    float getWorldRotation() const;
    QN::Vector2<float> getWorldPivot() const;
    // The position is left as it was when the parent's matrix cannot be inverted.
    void setWorldPosition(const QN::Vector2<float>& position);
    void setWorldPositionX(float x);
    void setWorldPositionY(float y);

    void addChild(ISceneNode* child, bool keepLocal);
    // With keepLocal false the local values are recomputed so the world transform stays.
    void setParent(ISceneNode* newParent, bool keepLocal);

    // The per-frame entry on a root: time, transforms, derived state, camera choice.
    void update(float dt);
    void updateTransform();
    void recomputeMatrices();

    void play(bool recursive);
    void playInDirection(bool reverse, bool recursive);
    void playRange(int a, int b, bool reverse, bool recursive);
    void stop(bool recursive);
    void pause(bool recursive);
    void setLooped(bool looped, bool recursive);
    void setEnabled(bool enabled);
    void setFrameRecursive(int frame);
    void rewindToBegin();
    void rewindToEnd();
    float getMaxTime() const;

    // getMarker, playMarker and stopMarker log a missing name.
    Marker* getMarker(const std::string& name) const;
    void playMarker(const std::string& name, bool restart);
    void playMarkerIfPresent(const std::string& name, bool restart);
    void stopMarker(const std::string& name, bool all);
    void stopMarkers(bool recursive, bool rewind);
    // The node owns the marker from now on.
    void addMarker(Marker* marker);

    // Breadth-first from this node, first exact name match.
    ISceneNode* findChild(const std::string& name) const;
    // Each path element matches a node whose name begins with it; see the .cpp.
    ISceneNode* findByPath(const char* path) const;
    std::vector<ISceneNode*> getDescendants() const;
    std::vector<uint32_t> getKeyFrames() const { return mAnimation->getKeyFrames(); }

    // Writes the values as the keys at frame of the base tracks, adding the key frame.
    void setKeyFrameValues(int frame, float posX, float posY, float posZ, float rotation, float scaleX, float scaleY,
                           const QN::Color& color, const QN::Vector2<float>& pivotPoint, const QN::Matrix3& shear);
    QN::Matrix3 getWorldMatrixAtFrame(int frame) const;

    // The root's camera as the render system's view, with this node's parallax.
    void applyCamera();
    // The whole tree in depth order; the caller's view transform comes back afterwards.
    void renderTree();
    void renderLayer(float minZ, float maxZ);

protected:
    // Copies the node's own state (no children, no markers) and binds the copied tracks
    // to the copy's fields; finishClone does the rest and hands back the copy.
    ISceneNode(const ISceneNode& other);
    ISceneNode* finishClone(const ISceneNode& source, ISceneNode* parent);
    // A node data of the node's own kind, filled by fillNodeData.
    template <class Data>
    ISceneNodeData* createFilledNodeData(bool relative) {
        Data* data = new Data();
        fillNodeData(data, relative);
        return data;
    }

    void bindBaseParameters();
    void advanceTime(float dt);
    void updateDerivedTree(float dt);
    void chooseCamera();
    void removeChild(ISceneNode* child, bool keepLocal);
    void flatten(std::vector<ISceneNode*>& out);
    // Pre-order, stably sorted by posZ; with layer only minZ <= posZ < maxZ is drawn.
    void drawSorted(bool layer, float minZ, float maxZ);
    struct BaseKeyValues {
        float posX, posY, posZ, rotation, scaleX, scaleY;
        QN::Color color;
        QN::Vector2<float> pivotPoint;
        QN::Matrix3 shear;
    };
    BaseKeyValues keyValuesAt(int keyIndex);
    // Adds the key frame unless it is there and gives its key index.
    int addKeyFrameIndex(int frame);
    void setShearKey(int keyIndex, const QN::Matrix3& shear);
    // The key copyKeyFrame copies: none when to has a key frame already or from has none.
    bool findKeyToCopy(int from, int to, int* keyIndex) const;
    // The key insertKeyFrame copies, the one in force: none when frame has a key frame
    // already; -1 when the node has no key frame yet, so the new one takes its values.
    bool findKeyToInsert(int frame, int* keyIndex) const;
    // Keys a track of applyFrameData at keyIndex: the frame data's value when it has one
    // (fromData), else the previous key's, else the node's own.
    template <typename T>
    void applyFrameDataKey(const char* track, int keyIndex, const T* fromData, const T& nodeValue) {
        SceneNodeAnimation& a = *mAnimation;
        T value = nodeValue;
        if (fromData != nullptr) {
            value = *fromData;
        } else if (keyIndex > 0) {
            value = a.getParameterValue<T>(track, keyIndex - 1);
        }
        a.getParameterValue<T>(track, keyIndex) = value;
    }
    // The world matrix decomposed against the parent's: false without a parent or when
    // either matrix cannot be taken apart.
    bool relativeTransform(QN::Vector2<float>& position, float& rotation, QN::Vector2<float>& scale,
                           QN::Matrix3& shear) const;

    std::string mFileName;
    std::string mName = "default";
    std::string mPackage = "default";
    std::vector<ISceneNode*> mChildren;
    ISceneNode* mParent = nullptr;
    float mPosZ = 0.0f;
    QN::Vector2<float> mPosition;
    QN::Vector2<float> mWorldPosition;
    float mRotation = 0.0f;
    QN::Vector2<float> mPivotPoint;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    // The inputs of the last composition.
    QN::Vector2<float> mCachedPosition;
    float mCachedRotation = 0.0f;
    QN::Vector2<float> mCachedPivot;
    float mCachedScaleX = 0.0f;
    float mCachedScaleY = 0.0f;
    QN::Matrix3 mCachedShear;
    ISceneNode* mCachedParent = nullptr;
    bool mTransformChanged = true;
    QN::Matrix3 mLocalMatrix;
    QN::Vector2<float> mSparePair;
    QN::Color mColor{255, 255, 255, 255};
    QN::Color mWorldColor{255, 255, 255, 255};
    MovieCamera* mActiveCamera = nullptr;
    bool mPlaying = false;
    bool mEnabled = true;
    std::unique_ptr<SceneNodeAnimation> mAnimation;
    bool mLooped = false;
    uint8_t mSpareFlags[5] = {0, 0, 0, 1, 0};
    bool mReverse = false;
    int32_t mFromFrame = 0;
    int32_t mToFrame = 0;
    bool mChoosesCamera = true;
    QN::Matrix3 mWorldMatrix;
    QN::Matrix3 mShear;
    std::vector<Marker*> mMarkers;
    bool mParallax = true;
};

// Breadth-first from root, first exact name match.
ISceneNode* findNode(const std::string& name, ISceneNode* root);

}  // namespace SG
