#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "scene/mask_stencil.h"
#include "scene/scene_node.h"

namespace QN {
class Animation;
class Sprite;
}  // namespace QN

namespace SG {

// A node that draws a sprite by its world matrix: blend mode, a flip book of frame
// rectangles picked by frameIndex, a texture offset, stencil masks between sprite nodes
// and a distortion pass.
class SpriteSceneNode : public ISceneNode {
public:
    enum StencilMode : int { StencilNone = 0, StencilMask = 1, StencilMasked = 2 };

    SpriteSceneNode();
    ~SpriteSceneNode() override;

    int getType() const override { return static_cast<int>(SceneNodeType::Sprite); }
    void updateDerived(float dt) override;
    QN::Vector2<float> getReferencePosition() const override;
    bool hitTest(float x, float y, bool alphaTest) override;
    QN::Vector2<float> getSize() const override;
    void captureKeyFrame(int frame) override;
    void applyFrameData(int frame, IFrameData* data) override;
    ISceneNode* clone(ISceneNode* parent) const override;
    void copyKeyFrame(int from, int to) override;
    void insertKeyFrame(int frame) override;
    IFrameData* createFrameData(int frame, bool world) override;
    void applyNodeData(ISceneNodeData* data) override;
    ISceneNodeData* createNodeData(bool relative) override;
    void fillNodeData(ISceneNodeData* data, bool relative) override;
    void render() override;
    void save(NodeOutputStream& out, bool relative) override;
    // Rebuilds the flip book and takes a new sprite from the file (and table) name.
    bool load(NodeInputStream& in) override;

    void setKeyFrameValues(float posX, float posY, float posZ, float rotation, float scaleX, float scaleY,
                           const QN::Color& color, int blendMode, const QN::Vector2<float>& pivot, int frameIndex,
                           const QN::Vector2<float>& texPos, const QN::Matrix3& shear, bool animFrameIndex, int frame);

    // A missing texture is fatal.
    void loadImage(const char* name);
    // Leaves the node without a sprite when the description cannot be read.
    void loadSprite(const char* file, const char* table);
    // Appends the "Frames" rectangles from..to (to 0: the last) of the description.
    void readFrameAnimation(const char* table, int from, int to, int step);
    // Marks the stencil with this mask node's sprite; it becomes the current mask.
    void drawStencilMask();
    // The nearest mask sprite above node, drawn into the stencil when it is not the current
    // mask, with the stencil test begun; null (no test begun) when there is none.
    static SpriteSceneNode* beginMaskedDraw(const ISceneNode* node, SavedStencil* saved);
    static SpriteSceneNode* findMaskAbove(const ISceneNode* node);

    bool hasSprite() const { return mSprite != nullptr; }
    QN::Sprite* getSprite() const { return mSprite; }
    // Kept within 0..3, the modes the render data knows.
    void setBlendMode(int mode);
    int getBlendMode() const { return mBlendMode; }
    void setStencilMode(int mode) { mStencilMode = mode; }
    int getStencilMode() const { return mStencilMode; }
    void setDistortion(bool distortion) { mDistortion = distortion; }
    bool getDistortion() const { return mDistortion; }
    int getFrameCount() const { return static_cast<int>(mFrameList.size()); }
    // -1 outside the list.
    int getAnimationFrame(int index) const;
    int getFrameIndex() const { return mFrameIndex; }
    const QN::Vector2<float>& getTexPos() const { return mTexPos; }
    const QN::Rect& getSrcRect() const { return mSrcRect; }
    const QN::Rect& getTextureRect() const { return mTextureRect; }
    bool getAnimFrameIndex() const { return mAnimFrameIndex; }

private:
    SpriteSceneNode(const SpriteSceneNode& other);
    void bindSpriteParameters(bool frameIndexInterpolated);
    void createFrameAnimation();
    void appendFrame(const QN::Rect& rect, int listEntry);
    void releaseSprite();
    // The flip-book body over either description reader.
    template <typename Reader>
    void readFrames(Reader& reader, const char* table, int from, int to, int step);
    struct SpriteKeyValues {
        int blendMode;
        int frameIndex;
        QN::Vector2<float> texPos;
        bool animFrameIndex;
    };
    SpriteKeyValues spriteKeyValuesAt(int keyIndex);
    void writeKeys(int frame, const BaseKeyValues& base, const SpriteKeyValues& sprite);

    QN::Sprite* mSprite = nullptr;
    int32_t mBlendMode = 0;
    bool mDistortion = false;
    std::unique_ptr<QN::Animation> mFrameAnimation;
    int32_t mFrameIndex = 0;
    QN::Vector2<float> mTexPos;
    QN::Rect mSrcRect;
    QN::Rect mTextureRect;
    std::vector<int32_t> mFrameList;
    SceneNodeAnimation::IContainer* mFrameIndexTrack = nullptr;
    bool mAnimFrameIndex = false;
    int32_t mStencilMode = StencilNone;
};

}  // namespace SG
