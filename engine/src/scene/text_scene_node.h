#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_node.h"
#include "foundation/vector2.h"

namespace QN {
class UIFont;
}

namespace SG {

// A wide text in a UI font, laid out in the node's text area and drawn through its world
// matrix. The layout values are animated tracks, or, in preset mode, come from a named
// table of "font_presets_lua". A localised node shows the translation of its text.
class TextSceneNode : public ISceneNode {
public:
    TextSceneNode(const std::string& fontName, const std::u16string& text);
    ~TextSceneNode() override;

    int getType() const override { return static_cast<int>(SceneNodeType::Text); }
    QN::Vector2<float> getSize() const override;
    void captureKeyFrame(int frame) override;
    void applyFrameData(int frame, IFrameData* data) override;
    ISceneNode* clone(ISceneNode* parent) const override;
    IFrameData* createFrameData(int frame, bool world) override;
    void applyNodeData(ISceneNodeData* data) override;
    ISceneNodeData* createNodeData(bool relative) override;
    void fillNodeData(ISceneNodeData* data, bool relative) override;
    void render() override;
    // One byte of its own (use preset) before the base record, the text fields after it.
    void save(NodeOutputStream& out, bool relative) override;
    bool load(NodeInputStream& in) override;

    // Nothing changes when the font file is in neither the language's package nor "default".
    void setFont(const std::string& fontName);
    void setUsePreset(bool use);
    void setPreset(const std::string& name, bool use);
    // Narrow text is UTF-8.
    void setText(const std::string& text);
    void setWideText(const std::u16string& text);
    const std::u16string& getText() const { return mText; }
    const std::u16string& getDisplayText() const { return mDisplayText; }

    void setTextArea(const QN::Vector2<float>& size) { mTextArea = size; }
    void setWordWrap(bool on) { mWordWrap = on; }
    void setClipping(bool on) { mClipping = on; }
    void setClipLT(const QN::Vector2<float>& v) { mClipLT = v; }
    void setClipRB(const QN::Vector2<float>& v) { mClipRB = v; }
    void setXCoeff(float v) { mXCoeff = v; }
    void setYCoeff(float v) { mYCoeff = v; }
    void setVAlign(int32_t v) { mVAlign = v; }
    void setHAlign(int32_t v) { mHAlign = v; }
    void setPixelSnap(bool on) { mPixelSnap = on; }
    void setMaxChar(int32_t v) { mMaxChar = v; }
    void setLocalized(bool on) { mLocalized = on; }
    void setStencil(bool on) { mStencil = on; }
    void setDistortion(bool on) { mDistortion = on; }

    const QN::Vector2<float>& getTextArea() const { return mTextArea; }
    QN::UIFont* getFont() const { return mFont; }
    const std::string& getPresetName() const { return mPresetName; }
    bool getWordWrap() const { return mWordWrap; }
    bool getClipping() const { return mClipping; }
    float getXCoeff() const { return mXCoeff; }
    float getYCoeff() const { return mYCoeff; }
    int32_t getVAlign() const { return mVAlign; }
    int32_t getHAlign() const { return mHAlign; }
    const QN::Vector2<float>& getClipLT() const { return mClipLT; }
    const QN::Vector2<float>& getClipRB() const { return mClipRB; }
    bool getPixelSnap() const { return mPixelSnap; }
    int32_t getMaxChar() const { return mMaxChar; }
    bool getLocalized() const { return mLocalized; }
    bool getUsePreset() const { return mUsePreset; }
    bool getStencil() const { return mStencil; }
    bool getDistortion() const { return mDistortion; }
    bool isLayoutDirty() const { return mLayoutDirty; }

private:
    TextSceneNode(const TextSceneNode& other);
    void bindTextParameters();
    void unbindTextParameters();
    void writeTextKeys(int keyIndex, const QN::Vector2<float>& textArea, int32_t maxChar, float xcoeff, float ycoeff,
                       int32_t halign, int32_t valign, const QN::Vector2<float>& clipLT,
                       const QN::Vector2<float>& clipRB);

    std::u16string mText;
    std::u16string mDisplayText;
    bool mLayoutDirty = true;
    QN::Vector2<float> mTextArea;
    QN::UIFont* mFont = nullptr;
    std::string mPresetName;
    bool mWordWrap = false;
    bool mClipping = false;
    float mXCoeff = 0.0f;
    float mYCoeff = 0.0f;
    int32_t mVAlign = 0;
    int32_t mHAlign = 0;
    QN::Vector2<float> mClipLT;
    QN::Vector2<float> mClipRB;
    bool mPixelSnap = true;
    int32_t mMaxChar = -1;
    bool mLocalized = false;
    bool mUsePreset = false;
    bool mStencil = false;
    bool mDistortion = false;
    // Whether the eight text tracks write into this node now, so that normal mode set
    // again does not add the same targets twice.
    bool mTextBound = false;
};

}  // namespace SG
