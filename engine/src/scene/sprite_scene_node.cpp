/*
 * Draws one sprite per node and keeps the data that selects which part of its texture is shown.
 * Loading fills mSprite and, for flip books, a second animation whose frames merely store
 * rectangles. updateDerived then picks the rectangle for mFrameIndex, adds the texture offset and
 * leaves the result in mTextureRect for render. Masked nodes look up the tree for a mask node, and
 * the shared currentMask records whose shape is in the stencil so that it need not be redrawn. The
 * sprite belongs to the node and is returned through releaseSprite, and a node may be without one,
 * so drawing and hit tests check for null.
 */
#include "scene/sprite_scene_node.h"

#include <algorithm>

#include "drawing/animation.h"
#include "content_io/file_system.h"
#include "data_readers/lua_data_file.h"
#include "drawing/render_system.h"
#include "scene/frame_data.h"
#include "scene/mask_stencil.h"
#include "scene/node_stream.h"
#include "scene/node_transform.h"
#include "scene/scene_globals.h"
#include "scene/scene_node_data.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "data_readers/xml_cached_files_manager.h"
#include "data_readers/xml_data_reader.h"

#include <lua.hpp>

namespace SG {

using QN::Rect;
using V2 = QN::Vector2<float>;

namespace {

QN::SpriteManager<QN::Sprite>& sprites() { return *QN::SpriteManager<QN::Sprite>::getInstance(); }

// The render data knows modes 0..3 only; anything else would leave its blend undefined.
int clampBlendMode(int mode) { return std::min(std::max(mode, 0), 3); }

// The "SrcRect0" of every entry of the open "Frames" list.
void collectFrameRects(QN::XmlDataReader& reader, std::vector<Rect>& out) {
    // The rectangle is asked of the reader, not the iterator, so the loop depends on the iterator
    // moving the reader to the next entry.
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Rect rect;
        reader.getRect("SrcRect0", &rect);
        out.push_back(rect);
    }
}

// Expects the open list on top of the Lua stack. Each pass pushes one entry and pops it again on
// both paths, so that -1 names the list at the next read. Counting starts at 1 as Lua arrays do,
// and the first entry that is nil or cannot be opened as a table ends the list: entries 1 to 3
// give three rectangles and the nil at 4 stops.
void collectFrameRects(QN::LuaScript& script, std::vector<Rect>& out) {
    lua_State* state = script.getLuaState();
    for (int index = 1;; ++index) {
        lua_rawgeti(state, -1, index);
        if (lua_isnil(state, -1) || !script.openCurrentTable()) {
            lua_pop(state, 1);
            return;
        }
        Rect rect;
        script.getRect("SrcRect0", &rect);
        out.push_back(rect);
        script.closeTable();
        lua_pop(state, 1);
    }
}

}  // namespace

SpriteSceneNode::SpriteSceneNode() {
    // A sprite without a texture lets the node be configured before loadImage gives it a picture.
    mSprite = sprites().createSprite(static_cast<QN::Texture*>(nullptr));
    bindSpriteParameters(false);
    createFrameAnimation();
}

// The flip book is rebuilt frame by frame instead of shared, because its animation is bound to the
// mSrcRect of the node that owns it. The same index reads both the rectangle and the list entry,
// which relies on appendFrame keeping the two lists equally long.
SpriteSceneNode::SpriteSceneNode(const SpriteSceneNode& other)
    : ISceneNode(other),
      mBlendMode(other.mBlendMode),
      mDistortion(other.mDistortion),
      mSrcRect(other.mSrcRect),
      mAnimFrameIndex(other.mAnimFrameIndex),
      mStencilMode(other.mStencilMode) {
    mSprite = other.mSprite != nullptr ? sprites().cloneSprite(other.mSprite)
                                       : sprites().createSprite(mFileName.c_str(), "default");
    bindSpriteParameters(mAnimFrameIndex);
    createFrameAnimation();
    for (int i = 0; i < other.mFrameAnimation->getFrameCount(); ++i) {
        appendFrame(other.mFrameAnimation->getParameterValue<Rect>("srcRect", i),
                    other.mFrameList[static_cast<size_t>(i)]);
    }
}

SpriteSceneNode::~SpriteSceneNode() {
    mFrameAnimation.reset();
    releaseSprite();
}

void SpriteSceneNode::bindSpriteParameters(bool frameIndexInterpolated) {
    SceneNodeAnimation& a = *mAnimation;
    a.bindParameter<int32_t>("blendMode", &mBlendMode, false);
    // Blend mode and the interpolation switch step from key to key and texPos glides. Only
    // frameIndex can do either, so its track is remembered for updateDerived to switch.
    a.bindParameter<int32_t>("frameIndex", &mFrameIndex, frameIndexInterpolated);
    a.bindParameter<bool>("animFrameIndex", &mAnimFrameIndex, false);
    a.bindParameter<V2>("texPos", &mTexPos, true);
    mFrameIndexTrack = a.findTrack("frameIndex");
}

// This animation is separate from mAnimation and is used as an indexed store of rectangles, which
// are not interpolated.
void SpriteSceneNode::createFrameAnimation() {
    mFrameAnimation = std::make_unique<QN::Animation>();
    mFrameAnimation->bindParameter<Rect>("srcRect", &mSrcRect, false);
}

// The one place where the flip book grows. It adds to the animation and to mFrameList together,
// because getFrameCount reads the list while updateDerived reads the animation.
void SpriteSceneNode::appendFrame(const Rect& rect, int listEntry) {
    mFrameAnimation->addFrame(0.0f, -1);
    mFrameAnimation->getParameterValue<Rect>("srcRect", mFrameAnimation->getFrameCount() - 1) = rect;
    mFrameList.push_back(listEntry);
}

void SpriteSceneNode::releaseSprite() {
    if (mSprite == nullptr) return;
    sprites().releaseSprite(mSprite);
    // Clearing the pointer makes a second call harmless and lets the other methods see that there
    // is no sprite.
    mSprite = nullptr;
}

void SpriteSceneNode::setBlendMode(int mode) { mBlendMode = clampBlendMode(mode); }

// Maps a position in the flip book to the frame number in the description. After reading frames 2
// to 6 in steps of 2 the list is 2, 4, 6, so index 1 gives 4 and index 3 gives -1.
int SpriteSceneNode::getAnimationFrame(int index) const {
    if (index < 0 || index >= getFrameCount()) return -1;
    return mFrameList[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------------------
// Pictures and flip books

void SpriteSceneNode::loadImage(const char* name) {
    // The sprite can be missing here after a loadSprite that failed.
    if (mSprite == nullptr) mSprite = sprites().createSprite(static_cast<QN::Texture*>(nullptr));
    mSprite->initWithTextureName(name, "default");
    mFileName = name;
    const V2 size = mSprite->getSize();
    mSrcRect = Rect(0.0f, 0.0f, size.x, size.y);
}

void SpriteSceneNode::loadSprite(const char* file, const char* table) {
    // The old sprite goes first, so a failed load leaves none, while mFileName and mPackage keep
    // their earlier values.
    releaseSprite();
    if (runtimeMode <= 0) {
        mSprite = sprites().tryLoadSprite(file, table, "default");
    } else {
        QN::XmlCachedFilesManager& cache = *QN::XmlCachedFilesManager::getInstance();
        const std::string language = QN::FileSystem::getInstance()->getCurrentLanguage();
        QN::XmlDataReader* reader = cache.acquireFile(file, language.c_str());
        // The file for the current language is preferred, and the default one is used when there
        // is none.
        if (reader == nullptr) reader = cache.acquireFile(file, "default");
        if (reader != nullptr && reader->openTable(table)) {
            mSprite = sprites().createSpriteFromXml(*reader);
        } else {
            // Reached when the cache has no such file or the file has no such table.
            mSprite = sprites().tryLoadSprite(file, table, "default");
        }
        // The cached file is given back whether or not its table was found, and not before the
        // sprite has been created from it.
        if (reader != nullptr) cache.releaseFile(reader);
    }
    if (mSprite == nullptr) return;
    mFileName = file;
    mPackage = table;
    mSrcRect = mSprite->getFrameRect(0);
}

template <typename Reader>
void SpriteSceneNode::readFrames(Reader& reader, const char* table, int from, int to, int step) {
    // The three tables are opened from the outside in, and opened counts the successes so that
    // exactly those are closed at the end. If "Animation" is missing, the count is 1 and one table
    // is closed.
    const char* const path[] = {table, "Animation", "Frames"};
    int opened = 0;
    while (opened < 3 && reader.openTable(path[opened])) ++opened;
    if (opened == 3) {
        std::vector<Rect> rects;
        collectFrameRects(reader, rects);
        const int count = static_cast<int>(rects.size());
        // With 8 rectangles, from 2, to 0 and step 3, last becomes 7 and frames 2 and 5 are
        // appended. New frames go after those already present, so several calls can build one flip
        // book.
        const int last = to != 0 ? to : count - 1;
        // A step below 1 would never end; a range past the list has no rectangles to give.
        const int stride = std::max(step, 1);
        if (count > 0 && from >= 0 && from < count) {
            mSrcRect = rects[static_cast<size_t>(from)];
            for (int i = from; i <= last && i < count; i += stride) appendFrame(rects[static_cast<size_t>(i)], i);
        }
    }
    while (opened-- > 0) reader.closeTable();
}

// Reads from mFileName, so the description must have been loaded beforehand.
void SpriteSceneNode::readFrameAnimation(const char* table, int from, int to, int step) {
    if (runtimeMode >= 1) {
        QN::XmlCachedFilesManager& cache = *QN::XmlCachedFilesManager::getInstance();
        const std::string language = QN::FileSystem::getInstance()->getCurrentLanguage();
        QN::XmlDataReader* reader = cache.acquireFile(mFileName.c_str(), language.c_str());
        if (reader == nullptr) reader = cache.acquireFile(mFileName.c_str(), "default");
        bool found = false;
        if (reader != nullptr && reader->openTable(table)) {
            // The table was opened only to see whether it exists. It is closed again because
            // readFrames opens the whole path itself.
            reader->closeTable();
            found = true;
            readFrames(*reader, table, from, to, step);
        }
        if (reader != nullptr) cache.releaseFile(reader);
        // A table found in the XML file settles the matter even if it held no usable frames. The
        // Lua description is read only when runtimeMode is below 1 or the table was not found.
        if (found) return;
    }
    QN::LuaScript script;
    if (script.load(mFileName.c_str(), "default")) readFrames(script, table, from, to, step);
}

// ---------------------------------------------------------------------------------------
// Update, hit test, drawing

void SpriteSceneNode::updateDerived(float dt) {
    ISceneNode::updateDerived(dt);
    if (mSprite == nullptr) return;
    // An index outside the flip book keeps the present mSrcRect, which is how a plain picture
    // without frames stays visible.
    if (mFrameIndex >= 0 && mFrameIndex < mFrameAnimation->getFrameCount()) {
        mSrcRect = mFrameAnimation->getParameterValue<Rect>("srcRect", mFrameIndex);
    }
    // The offset is added into a separate rectangle, so it does not build up over updates. A
    // source of 0, 0, 64, 64 with texPos 16, 0 gives 16, 0, 80, 64.
    mTextureRect = Rect(mSrcRect.left + mTexPos.x, mSrcRect.top + mTexPos.y, mSrcRect.right + mTexPos.x,
                        mSrcRect.bottom + mTexPos.y);
    // The bound animation can write mBlendMode without passing through setBlendMode, so the value
    // is limited again here.
    mSprite->setBlendMode(clampBlendMode(mBlendMode));
    // The switch is itself a keyed value and can change during playback, so the track is brought
    // in line on each update.
    if (mFrameIndexTrack != nullptr) mFrameIndexTrack->setInterpolated(mAnimFrameIndex);
}

V2 SpriteSceneNode::getReferencePosition() const { return V2(mWorldMatrix.m[2][0], mWorldMatrix.m[2][1]); }

V2 SpriteSceneNode::getSize() const { return mSprite != nullptr ? mSprite->getSize() : V2(0, 0); }

bool SpriteSceneNode::hitTest(float x, float y, bool alphaTest) {
    if (alphaTest && mWorldColor.getAlpha() == 0) return false;
    if (mSprite == nullptr) return false;
    // Such scales leave the sprite's edges with almost no length to solve against. Negative scales
    // end here too.
    if (mScaleX < 0.0001f || mScaleY < 0.0001f) return false;
    const V2 size = getSize();
    const V2 origin(mWorldMatrix.m[2][0], mWorldMatrix.m[2][1]);
    const V2 a(mWorldMatrix.m[0][0] * size.x, mWorldMatrix.m[0][1] * size.x);
    const V2 b(mWorldMatrix.m[1][0] * size.y, mWorldMatrix.m[1][1] * size.y);
    // Expresses the point in units of the sprite's two transformed edges, so rotation and shear
    // need no special case. For size 10 by 20, scale 2 and origin 100, 50 the edges are (20, 0)
    // and (0, 40), and the point 110, 70 gives 0.5, 0.5, which is a hit. Both edges of the 0 to 1
    // range count as inside.
    const V2 uv = solve2x2(a, b, V2(x, y) - origin);
    if (uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f) return true;
    return ISceneNode::hitTest(x, y, alphaTest);
}

SpriteSceneNode* SpriteSceneNode::findMaskAbove(const ISceneNode* start) {
    // The search starts at the parent, so a node is not taken as its own mask. The type check is
    // what makes the static_cast valid.
    for (ISceneNode* node = start->getParent(); node != nullptr; node = node->getParent()) {
        if (node->getType() != static_cast<int>(SceneNodeType::Sprite)) continue;
        SpriteSceneNode* sprite = static_cast<SpriteSceneNode*>(node);
        if (sprite->mStencilMode == StencilMask) return sprite;
    }
    return nullptr;
}

void SpriteSceneNode::render() {
    if (mSprite == nullptr || !mEnabled) return;
    const uint8_t alpha = mWorldColor.getAlpha();
    // Alpha 1 is treated as invisible, like 0, and saves the whole draw.
    if (alpha == 0 || alpha == 1) return;
    // mTextureRect is computed in updateDerived, so an update has to come before the first draw.
    mSprite->setFrameRect(mTextureRect, 0, true);
    mSprite->setRotationCenter(V2(0, 0));
    applyCamera();
    mSprite->setColor(mWorldColor);
    mSprite->setBlendMode(clampBlendMode(mBlendMode));

    QN::RenderSystem& renderSystem = *QN::RenderSystem::getInstance();
    SavedStencil stencilBefore;
    // Without a mask above it a masked node is drawn unclipped, and stencilBefore is then neither
    // filled nor used.
    SpriteSceneNode* mask = mStencilMode == StencilMasked ? beginMaskedDraw(this, &stencilBefore) : nullptr;
    if (mDistortion) renderSystem.beginDistortionPass();
    // A mask node is not drawn as a picture; its shape reaches the stencil through
    // drawStencilMask.
    if (mStencilMode != StencilMask) mSprite->renderTransformed(mWorldMatrix);
    // Only a test begun here is ended, so a clip around the tree stays in force.
    if (mask != nullptr) endMaskStencilTest(stencilBefore);
    if (mDistortion) renderSystem.endDistortionPass();
}

SpriteSceneNode* SpriteSceneNode::beginMaskedDraw(const ISceneNode* node, SavedStencil* saved) {
    SpriteSceneNode* mask = findMaskAbove(node);
    if (mask == nullptr) return nullptr;
    // Nodes that share a mask and are drawn one after another reuse the stencil, so three such
    // sprites cost one mask draw. When the mask changes, the old marks must be cleared first or
    // both shapes would let pixels through.
    if (mask != currentMask) {
        clearMaskStencil();
        mask->drawStencilMask();
    }
    *saved = beginMaskStencilTest();
    return mask;
}

void SpriteSceneNode::drawStencilMask() {
    if (mStencilMode != StencilMask || mSprite == nullptr) return;
    beginMaskStencilWrite();
    mSprite->renderTransformed(mWorldMatrix);
    endMaskStencilWrite();
    // Recorded once the shape is in the stencil, because beginMaskedDraw trusts this pointer to
    // decide whether it must draw the mask again.
    currentMask = this;
}

// ---------------------------------------------------------------------------------------
// Key frames

SpriteSceneNode::SpriteKeyValues SpriteSceneNode::spriteKeyValuesAt(int k) {
    // Returns copies, so the values hold even if adding a key afterwards moves the indices.
    SceneNodeAnimation& a = *mAnimation;
    return SpriteKeyValues{a.getParameterValue<int32_t>("blendMode", k), a.getParameterValue<int32_t>("frameIndex", k),
                           a.getParameterValue<V2>("texPos", k), a.getParameterValue<bool>("animFrameIndex", k)};
}

void SpriteSceneNode::writeKeys(int frame, const BaseKeyValues& v, const SpriteKeyValues& s) {
    setKeyFrameValues(v.posX, v.posY, v.posZ, v.rotation, v.scaleX, v.scaleY, v.color, s.blendMode, v.pivotPoint,
                      s.frameIndex, s.texPos, v.shear, s.animFrameIndex, frame);
}

void SpriteSceneNode::setKeyFrameValues(float posX, float posY, float posZ, float rotation, float scaleX,
                                        float scaleY, const QN::Color& color, int blendMode, const V2& pivot,
                                        int frameIndex, const V2& texPos, const QN::Matrix3& shear,
                                        bool animFrameIndex, int frame) {
    // The base call comes first because it provides the key at this frame, whose index the lines
    // below then look up.
    ISceneNode::setKeyFrameValues(frame, posX, posY, posZ, rotation, scaleX, scaleY, color, pivot, shear);
    SceneNodeAnimation& a = *mAnimation;
    int k = 0;
    a.findKeyFrame(frame, &k);
    a.getParameterValue<int32_t>("blendMode", k) = clampBlendMode(blendMode);
    a.getParameterValue<int32_t>("frameIndex", k) = frameIndex;
    a.getParameterValue<V2>("texPos", k) = texPos;
    a.getParameterValue<bool>("animFrameIndex", k) = animFrameIndex;
}

void SpriteSceneNode::captureKeyFrame(int frame) {
    setKeyFrameValues(mPosition.x, mPosition.y, mPosZ, mRotation, mScaleX, mScaleY, mColor, mBlendMode, mPivotPoint,
                      mFrameIndex, mTexPos, mShear, mAnimFrameIndex, frame);
}

void SpriteSceneNode::applyFrameData(int frame, IFrameData* data) {
    ISceneNode::applyFrameData(frame, data);
    SceneNodeAnimation& a = *mAnimation;
    int k = 0;
    a.findKeyFrame(frame, &k);
    // Values come from the first source available: sprite frame data, then the key before this
    // one, then the node itself. Without sprite data, key 3 repeats key 2 and key 0 takes the
    // node's fields. The false in the last place only fills the struct, as animFrameIndex is not
    // written here.
    SpriteKeyValues s{mBlendMode, mFrameIndex, mTexPos, false};
    if (SpriteFrameData* sprite = dynamic_cast<SpriteFrameData*>(data)) {
        s = SpriteKeyValues{sprite->blendMode, sprite->frameIndex, sprite->texPos, false};
    } else if (k > 0) {
        s = spriteKeyValuesAt(k - 1);
    }
    a.getParameterValue<int32_t>("blendMode", k) = clampBlendMode(s.blendMode);
    a.getParameterValue<int32_t>("frameIndex", k) = s.frameIndex;
    a.getParameterValue<V2>("texPos", k) = s.texPos;
}

void SpriteSceneNode::copyKeyFrame(int from, int to) {
    int index = 0;
    if (findKeyToCopy(from, to, &index)) writeKeys(to, keyValuesAt(index), spriteKeyValuesAt(index));
}

void SpriteSceneNode::insertKeyFrame(int frame) {
    int current = 0;
    if (!findKeyToInsert(frame, &current)) return;
    // A negative index means there is no key to repeat, so the node's current state becomes the
    // key.
    if (current < 0) {
        captureKeyFrame(frame);
        return;
    }
    writeKeys(frame, keyValuesAt(current), spriteKeyValuesAt(current));
}

IFrameData* SpriteSceneNode::createFrameData(int frame, bool world) { return new SpriteFrameData(this, frame, world); }

ISceneNode* SpriteSceneNode::clone(ISceneNode* parent) const {
    return (new SpriteSceneNode(*this))->finishClone(*this, parent);
}

// ---------------------------------------------------------------------------------------
// Node data

ISceneNodeData* SpriteSceneNode::createNodeData(bool relative) {
    return createFilledNodeData<SpriteSceneNodeData>(relative);
}

void SpriteSceneNode::fillNodeData(ISceneNodeData* data, bool relative) {
    ISceneNode::fillNodeData(data, relative);
    SpriteSceneNodeData* d = dynamic_cast<SpriteSceneNodeData*>(data);
    if (d == nullptr) return;
    d->blendMode = mBlendMode;
    d->frameIndex = mFrameIndex;
    d->texPos = mTexPos;
    d->srcRect = mSrcRect;
    d->textureRect = mTextureRect;
    d->stencilMode = mStencilMode;
    d->distortion = mDistortion;
    d->frameCount = mFrameAnimation->getFrameCount();
    // The data object may have been filled before, so old rectangles are dropped first.
    d->frames.clear();
    for (int i = 0; i < d->frameCount; ++i) d->frames.push_back(mFrameAnimation->getParameterValue<Rect>("srcRect", i));
}

void SpriteSceneNode::applyNodeData(ISceneNodeData* data) {
    ISceneNode::applyNodeData(data);
    SpriteSceneNodeData* d = dynamic_cast<SpriteSceneNodeData*>(data);
    if (d == nullptr) return;
    mBlendMode = clampBlendMode(d->blendMode);
    mFrameIndex = d->frameIndex;
    mTexPos = d->texPos;
    mSrcRect = d->srcRect;
    mTextureRect = d->textureRect;
    mStencilMode = d->stencilMode;
    mDistortion = d->distortion;
    mFrameAnimation->clearFrames();
    mFrameList.clear();
    // Node data carries the rectangles but not their numbers in the description, so the list is
    // renumbered from 0: entries 2, 4, 6 become 0, 1, 2.
    for (size_t i = 0; i < d->frames.size(); ++i) appendFrame(d->frames[i], static_cast<int>(i));
}

// load reads the fields in exactly this order. Rectangles and list entries are stored as two
// sequences, each with its own count.
void SpriteSceneNode::save(NodeOutputStream& out, bool relative) {
    ISceneNode::save(out, relative);
    out.writeInt(mBlendMode);
    out.writeBool(mDistortion);
    const int count = mFrameAnimation->getFrameCount();
    out.writeInt(count);
    for (int i = 0; i < count; ++i) out.writeRect(mFrameAnimation->getParameterValue<Rect>("srcRect", i));
    out.writeInt(mFrameIndex);
    out.writeVector(mTexPos);
    out.writeRect(mSrcRect);
    out.writeRect(mTextureRect);
    out.writeUInt(static_cast<uint32_t>(mFrameList.size()));
    for (int32_t entry : mFrameList) out.writeInt(entry);
    out.writeInt(mStencilMode);
    out.writeBool(mAnimFrameIndex);
}

bool SpriteSceneNode::load(NodeInputStream& in) {
    if (!ISceneNode::load(in)) return false;
    mBlendMode = clampBlendMode(in.readInt());
    mDistortion = in.readBool();
    // Frames and list are read into local vectors so that a broken stream leaves the existing flip
    // book and sprite in place. The plain fields are overwritten as they are read.
    std::vector<Rect> frames(in.readCount(16));
    for (Rect& rect : frames) rect = in.readRect();
    mFrameIndex = in.readInt();
    mTexPos = in.readVector();
    mSrcRect = in.readRect();
    mTextureRect = in.readRect();
    std::vector<int32_t> list(in.readCount(4));
    for (int32_t& entry : list) entry = in.readInt();
    mStencilMode = in.readInt();
    mAnimFrameIndex = in.readBool();
    // Every flip-book frame has its list entry.
    if (!in.failed() && list.size() != frames.size()) in.fail();
    if (in.failed()) return false;
    mFrameAnimation->clearFrames();
    mFrameList.clear();
    for (size_t i = 0; i < frames.size(); ++i) appendFrame(frames[i], list[i]);
    releaseSprite();
    // The package name "default" stands for a picture made from the file name alone; any other
    // name is the table of a sprite description. The latter may yield no sprite, and load still
    // succeeds.
    mSprite = mPackage == "default" ? sprites().createSprite(mFileName.c_str(), "default")
                                    : sprites().tryLoadSprite(mFileName.c_str(), mPackage.c_str(), "default");
    return true;
}

}  // namespace SG
