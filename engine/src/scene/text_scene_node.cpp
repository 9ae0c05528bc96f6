/*
 * Keeps a text with its font and layout values and draws it through the node's world matrix,
 * optionally under a sprite's stencil mask or in a distortion pass. The layout values have two
 * sources that must not compete: in normal mode animation tracks write straight into the fields,
 * in preset mode the tracks are detached and a Lua table fills the fields once. setUsePreset makes
 * that switch, and construction, copying, loading and applying node data all go through it. A
 * changed text sets mLayoutDirty, and render then refreshes the translation of a localised text.
 */
#include "scene/text_scene_node.h"

#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "data_readers/lua_data_file.h"
#include "drawing/render_system.h"
#include "scene/frame_data.h"
#include "scene/mask_stencil.h"
#include "scene/node_stream.h"
#include "scene/scene_globals.h"
#include "scene/scene_node_data.h"
#include "scene/sprite_scene_node.h"
#include "foundation/text_convert.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace SG {

using V2 = QN::Vector2<float>;

TextSceneNode::TextSceneNode(const std::string& fontName, const std::u16string& text) : mText(text) {
    setUsePreset(false);
    setFont(fontName);
}

// The font pointer, the translated text and the bound flag are left out of the list on purpose:
// the copy takes its own font reference through setFont, binds tracks to its own fields and looks
// its translation up again.
TextSceneNode::TextSceneNode(const TextSceneNode& other)
    : ISceneNode(other),
      mText(other.mText),
      mTextArea(other.mTextArea),
      mPresetName(other.mPresetName),
      mWordWrap(other.mWordWrap),
      mClipping(other.mClipping),
      mXCoeff(other.mXCoeff),
      mYCoeff(other.mYCoeff),
      mVAlign(other.mVAlign),
      mHAlign(other.mHAlign),
      mClipLT(other.mClipLT),
      mClipRB(other.mClipRB),
      mPixelSnap(other.mPixelSnap),
      mMaxChar(other.mMaxChar),
      mLocalized(other.mLocalized),
      mStencil(other.mStencil),
      mDistortion(other.mDistortion) {
    setFont(other.mFileName);
    // Comes after setFont, because a preset that names a font replaces the one just taken.
    setUsePreset(other.mUsePreset);
    mLayoutDirty = true;
}

TextSceneNode::~TextSceneNode() {
    // The font manager may already be gone at shutdown, so its pointer is tested before the
    // reference is given back.
    QN::UIFontManager* fonts = QN::UIFontManager::getInstancePtr();
    if (fonts != nullptr) fonts->releaseFont(mFont);
    mFont = nullptr;
}

void TextSceneNode::setFont(const std::string& fontName) {
    QN::FileSystem* files = QN::FileSystem::getInstancePtr();
    if (files == nullptr || fontName.empty()) return;
    QN::ConfigManager* config = QN::ConfigManager::getInstancePtr();
    const std::string language = config != nullptr ? config->getCurrentLanguage() : std::string("en");
    // Checked before the old font is released, so a missing file leaves both mFont and mFileName
    // as they were. The language is "en" when there is no config manager.
    if (!files->hasFile(language.c_str(), fontName.c_str()) && !files->hasFile("default", fontName.c_str())) return;
    QN::UIFontManager* fonts = QN::UIFontManager::getInstance();
    fonts->releaseFont(mFont);
    mFont = fonts->getFont(fontName);
    mFileName = fontName;
}

// The tracks keep the addresses of these fields, so each name, type and address here needs its
// exact counterpart in unbindTextParameters, and the names must match those in writeTextKeys.
void TextSceneNode::bindTextParameters() {
    if (mTextBound) return;
    mAnimation->bindParameter<V2>("textArea", &mTextArea);
    mAnimation->bindParameter<int32_t>("maxChar", &mMaxChar);
    mAnimation->bindParameter<float>("xcoeff", &mXCoeff);
    mAnimation->bindParameter<float>("ycoeff", &mYCoeff);
    mAnimation->bindParameter<int32_t>("halign", &mHAlign);
    mAnimation->bindParameter<int32_t>("valign", &mVAlign);
    mAnimation->bindParameter<V2>("clipLT", &mClipLT);
    mAnimation->bindParameter<V2>("clipRB", &mClipRB);
    mTextBound = true;
}

void TextSceneNode::unbindTextParameters() {
    mAnimation->unbindParameter<V2>("textArea", &mTextArea);
    mAnimation->unbindParameter<int32_t>("maxChar", &mMaxChar);
    mAnimation->unbindParameter<float>("xcoeff", &mXCoeff);
    mAnimation->unbindParameter<float>("ycoeff", &mYCoeff);
    mAnimation->unbindParameter<int32_t>("halign", &mHAlign);
    mAnimation->unbindParameter<int32_t>("valign", &mVAlign);
    mAnimation->unbindParameter<V2>("clipLT", &mClipLT);
    mAnimation->unbindParameter<V2>("clipRB", &mClipRB);
    mTextBound = false;
}

void TextSceneNode::setUsePreset(bool use) {
    mUsePreset = use;
    if (!use) {
        bindTextParameters();
        return;
    }
    // The tracks are detached before the table is read; otherwise the next animation step could
    // overwrite the preset's values.
    unbindTextParameters();
    QN::UIFontManager* fonts = QN::UIFontManager::getInstancePtr();
    QN::LuaScript script;
    const std::string package = fonts != nullptr ? fonts->getFontPackage() : std::string("default");
    if (!script.load("font_presets_lua", package.c_str()) || !script.openTable(mPresetName.c_str())) {
        // Without the script or the named table the node returns to normal mode, which binds the
        // tracks again. The call goes one level deep, since the false branch returns at once.
        // Callers that need the real outcome must read mUsePreset afterwards.
        setUsePreset(false);
        return;
    }
    // Each field is assigned only when its key is read, so a table holding just "halign" and
    // "xcoeff" changes those two and leaves the rest of the layout alone.
    uint32_t value = 0;
    if (script.getUnsigned("halign", &value)) mHAlign = static_cast<int32_t>(value);
    if (script.getUnsigned("valign", &value)) mVAlign = static_cast<int32_t>(value);
    float number = 0.0f;
    if (script.getFloat("xcoeff", &number)) mXCoeff = number;
    if (script.getFloat("ycoeff", &number)) mYCoeff = number;
    bool flag = false;
    if (script.getBool("wordWrap", &flag)) mWordWrap = flag;
    QN::Color color;
    if (script.getColor("color", &color)) mColor = color;
    std::string font;
    const bool hasFont = script.getString("font", &font);
    script.closeTable();
    // The name was copied into a local string, so the font can be switched once the table is
    // closed.
    if (hasFont) setFont(font);
}

void TextSceneNode::setPreset(const std::string& name, bool use) {
    // Stored first, because setUsePreset looks the table up by this name.
    mPresetName = name;
    setUsePreset(use);
}

void TextSceneNode::setText(const std::string& text) {
    mText = QN::utf8ToUtf16(text.data(), text.data() + text.size());
    mLayoutDirty = true;
}

void TextSceneNode::setWideText(const std::u16string& text) {
    mText = text;
    mLayoutDirty = true;
}

// An area that was never set would have no extent, so 64 by 64 stands in for it. Both sides must
// be exactly zero: an area of 0 by 50 is returned unchanged.
V2 TextSceneNode::getSize() const { return mTextArea.x == 0.0f && mTextArea.y == 0.0f ? V2(64.0f, 64.0f) : mTextArea; }

// k is the index of a key as given by findKeyFrame, not a frame number. The values are written
// through references into the tracks; the node's own fields stay untouched.
void TextSceneNode::writeTextKeys(int k, const V2& textArea, int32_t maxChar, float xcoeff, float ycoeff,
                                  int32_t halign, int32_t valign, const V2& clipLT, const V2& clipRB) {
    SceneNodeAnimation& a = *mAnimation;
    a.getParameterValue<V2>("textArea", k) = textArea;
    a.getParameterValue<int32_t>("maxChar", k) = maxChar;
    a.getParameterValue<float>("xcoeff", k) = xcoeff;
    a.getParameterValue<float>("ycoeff", k) = ycoeff;
    a.getParameterValue<int32_t>("halign", k) = halign;
    a.getParameterValue<int32_t>("valign", k) = valign;
    a.getParameterValue<V2>("clipLT", k) = clipLT;
    a.getParameterValue<V2>("clipRB", k) = clipRB;
}

void TextSceneNode::captureKeyFrame(int frame) {
    ISceneNode::captureKeyFrame(frame);
    int k = 0;
    // Looked up after the base class has captured the frame. If no key exists there, the text
    // values are not recorded.
    if (!mAnimation->findKeyFrame(frame, &k)) return;
    writeTextKeys(k, mTextArea, mMaxChar, mXCoeff, mYCoeff, mHAlign, mVAlign, mClipLT, mClipRB);
}

void TextSceneNode::applyFrameData(int frame, IFrameData* data) {
    ISceneNode::applyFrameData(frame, data);
    TextFrameData* text = dynamic_cast<TextFrameData*>(data);
    int k = 0;
    // Data taken from another kind of node fails the cast, and then just the base part applies.
    if (text == nullptr || !mAnimation->findKeyFrame(frame, &k)) return;
    writeTextKeys(k, text->textArea, text->maxChar, text->xcoeff, text->ycoeff, text->halign, text->valign,
                  text->clipLT, text->clipRB);
}

ISceneNode* TextSceneNode::clone(ISceneNode* parent) const {
    return (new TextSceneNode(*this))->finishClone(*this, parent);
}

IFrameData* TextSceneNode::createFrameData(int frame, bool world) { return new TextFrameData(this, frame, world); }

ISceneNodeData* TextSceneNode::createNodeData(bool relative) {
    return createFilledNodeData<TextSceneNodeData>(relative);
}

void TextSceneNode::fillNodeData(ISceneNodeData* data, bool relative) {
    ISceneNode::fillNodeData(data, relative);
    TextSceneNodeData* d = dynamic_cast<TextSceneNodeData*>(data);
    if (d == nullptr) return;
    d->textArea = mTextArea;
    d->clipLT = mClipLT;
    d->clipRB = mClipRB;
    d->wordWrap = mWordWrap;
    d->clipping = mClipping;
    d->pixelSnap = mPixelSnap;
    d->localized = mLocalized;
    d->xcoeff = mXCoeff;
    d->ycoeff = mYCoeff;
    d->valign = mVAlign;
    d->halign = mHAlign;
    d->maxChar = mMaxChar;
    // Sizes in bytes with the terminator included: "Hi" gives (2 + 1) * 2 = 6 for the UTF-16 text,
    // while a preset called "title" gives 5 + 1 = 6 for the narrow name.
    d->textBytes = static_cast<int32_t>((mText.size() + 1) * 2);
    d->presetBytes = static_cast<int32_t>(mPresetName.size() + 1);
    d->usePreset = mUsePreset;
    d->distortion = mDistortion;
    d->text = mText;
    d->presetName = mPresetName;
}

void TextSceneNode::applyNodeData(ISceneNodeData* data) {
    ISceneNode::applyNodeData(data);
    TextSceneNodeData* d = dynamic_cast<TextSceneNodeData*>(data);
    if (d == nullptr) return;
    mTextArea = d->textArea;
    mWordWrap = d->wordWrap;
    mClipping = d->clipping;
    mXCoeff = d->xcoeff;
    mYCoeff = d->ycoeff;
    mVAlign = d->valign;
    mHAlign = d->halign;
    mClipLT = d->clipLT;
    mClipRB = d->clipRB;
    mPixelSnap = d->pixelSnap;
    mMaxChar = d->maxChar;
    mLocalized = d->localized;
    mDistortion = d->distortion;
    // An empty name in the data keeps the node's present preset name.
    if (!d->presetName.empty()) mPresetName = d->presetName;
    // Last, since it needs the name from above and a preset has to win over the alignment and
    // coefficients just copied.
    setUsePreset(d->usePreset);
}

void TextSceneNode::render() {
    if (mFont == nullptr || !mEnabled || mText.empty()) return;
    applyCamera();
    mFont->setColor(mWorldColor);

    SpriteSceneNode* mask = nullptr;
    if (mStencil) {
        // Walks up the parents and stops at the nearest sprite in mask mode; other nodes and
        // ordinary sprites in between are passed over.
        for (ISceneNode* node = mParent; node != nullptr; node = node->getParent()) {
            if (node->getType() != static_cast<int>(SceneNodeType::Sprite)) continue;
            SpriteSceneNode* sprite = static_cast<SpriteSceneNode*>(node);
            if (sprite->getStencilMode() == SpriteSceneNode::StencilMask) {
                mask = sprite;
                break;
            }
        }
    }
    SavedStencil stencilBefore;
    if (mask != nullptr) {
        // The mask is redrawn only when another one is current, so neighbouring nodes under the
        // same sprite share one stencil drawing.
        if (mask != currentMask) {
            clearMaskStencil();
            mask->drawStencilMask();
        }
        stencilBefore = beginMaskStencilTest();
    }
    QN::RenderSystem* renderSystem = QN::RenderSystem::getInstancePtr();
    if (mDistortion && renderSystem != nullptr) renderSystem->beginDistortionPass();

    const V2 origin = mWorldMatrix.getTranslation();
    // The clip corners are offsets from the node's world position; rotation and scale don't affect
    // them. With the origin at (100, 50), clipLT (-10, -5) and clipRB (10, 5), the rectangle runs
    // from (90, 45) to (110, 55).
    const QN::Rect clip(origin.x + mClipLT.x, origin.y + mClipLT.y, origin.x + mClipRB.x, origin.y + mClipRB.y);
    // mText serves as the key of the translation, and the result is kept between frames. The flag
    // is cleared nowhere else, so a text set while the node was not localised is still looked up
    // once localisation is turned on.
    if (mLocalized && mLayoutDirty) {
        QN::TextManager* texts = QN::TextManager::getInstancePtr();
        if (texts != nullptr) mDisplayText = texts->getText(QN::toNarrowString(mText));
        mLayoutDirty = false;
    }
    mFont->drawTextTransformed(mWorldMatrix, mLocalized ? mDisplayText : mText, mWordWrap, mTextArea, mHAlign,
                               mVAlign, mXCoeff, mYCoeff, mClipping, clip, mPixelSnap, mMaxChar);

    if (mask != nullptr) endMaskStencilTest(stencilBefore);
    if (mDistortion && renderSystem != nullptr) renderSystem->endDistortionPass();
}

// The order and type of the fields are the format: load reads them back in the same sequence, so a
// change here needs the same change there.
void TextSceneNode::save(NodeOutputStream& out, bool relative) {
    out.writeBool(mUsePreset);
    ISceneNode::save(out, relative);
    out.writeWideString(mText);
    out.writeString(mPresetName);
    out.writeVector(mTextArea);
    out.writeVector(mClipLT);
    out.writeVector(mClipRB);
    out.writeBool(mWordWrap);
    out.writeBool(mClipping);
    out.writeBool(mPixelSnap);
    out.writeBool(mLocalized);
    out.writeFloat(mXCoeff);
    out.writeFloat(mYCoeff);
    out.writeInt(mVAlign);
    out.writeInt(mHAlign);
    out.writeInt(mMaxChar);
    out.writeBool(mStencil);
    out.writeBool(mDistortion);
}

bool TextSceneNode::load(NodeInputStream& in) {
    const bool usePreset = in.readBool();
    if (!ISceneNode::load(in)) return false;
    mText = in.readWideString();
    mPresetName = in.readString();
    mTextArea = in.readVector();
    mClipLT = in.readVector();
    mClipRB = in.readVector();
    mWordWrap = in.readBool();
    mClipping = in.readBool();
    mPixelSnap = in.readBool();
    mLocalized = in.readBool();
    mXCoeff = in.readFloat();
    mYCoeff = in.readFloat();
    mVAlign = in.readInt();
    mHAlign = in.readInt();
    mMaxChar = in.readInt();
    mStencil = in.readBool();
    mDistortion = in.readBool();
    mLayoutDirty = true;
    // Tested before the mode is set, so a truncated record starts no preset or font lookup. The
    // fields already read keep their new values.
    if (in.failed()) return false;
    // The mode is set once the preset's name has been read: set before it, a fresh node
    // would look up a preset without a name and fall back to normal mode.
    setUsePreset(usePreset);
    // Tests the member, not the value read: a preset that could not be found has reset it, and the
    // node then needs its own font as well.
    if (!mUsePreset) setFont(mFileName);
    return true;
}

}  // namespace SG
