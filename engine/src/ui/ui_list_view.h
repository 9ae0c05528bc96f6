#pragma once

#include <string>

#include "ui/ui_font.h"
#include "ui/ui_widget.h"

namespace QN {

class Sprite;
class UILabel;
class UIScrollArea;

// Text rows stacked in an inner scroll area, one of them selected and marked by a
// sprite drawn under the rows. A left release over a row selects it with the click sound.
class UIListView : public UIWidget {
public:
    // The rows' preset starts centred in both directions with the system font.
    UIListView(const std::string& name, UIWidget* parent);
    ~UIListView() override;

    int getType() const override { return kTypeListView; }
    int processMessage(uint32_t code) override;
    void onUpdate(float dt) override;
    void onRender() override;
    void load(LuaScript& script) override;

    // The rows' container; it becomes a child of the list view.
    void setScrollArea(UIScrollArea* area);
    UIScrollArea* getScrollArea() const { return mScrollArea; }
    // A new last row named "label_NN" that becomes the selected one; null without a
    // scroll area.
    UILabel* addItem();
    void clear();
    void layoutRows();
    int getRowCount() const;
    // Null outside the rows.
    UILabel* getRow(int index) const;

    // -1 when nothing is selected, and always for a list without rows.
    int getSelectedIndex() const;
    // A negative index selects nothing; one past the end is taken as the last row.
    void setSelectedIndex(int index);

    // Takes the preset's font reference; the one held before is given back.
    void setRowPreset(const FontPreset& preset);
    const FontPreset& getRowPreset() const { return mRowPreset; }
    // Takes the sprite (from the sprite manager); the one held before goes back to it.
    void setSelectionSprite(Sprite* sprite);
    Sprite* getSelectionSprite() const { return mSelectionSprite; }
    void setLineHeight(float height) { mLineHeight = height; }
    float getLineHeight() const { return mLineHeight; }

private:
    UIScrollArea* mScrollArea = nullptr;
    FontPreset mRowPreset;
    int mRowCounter = 0;
    int mSelected = -1;
    Sprite* mSelectionSprite = nullptr;
    float mLineHeight = 32.0f;
};

}  // namespace QN
