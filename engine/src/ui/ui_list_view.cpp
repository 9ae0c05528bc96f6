/*
 * Keeps a selection index over the children of a scroll area, which are the rows themselves; there
 * is no separate row list. addItem appends a label styled by the row preset, processMessage turns
 * a left release into an index by hit tests, and onUpdate places the selection sprite for onRender
 * to draw. Rows may go away without the index being told, so it is clamped to the current count
 * when used.
 */
#include "ui/ui_list_view.h"

#include <algorithm>
#include <cstdio>

#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"

namespace QN {

namespace {

void releaseSelectionSprite(Sprite* sprite) {
    if (sprite == nullptr) return;
    if (auto* manager = SpriteManager<Sprite>::getInstancePtr()) manager->releaseSprite(sprite);
}

}  // namespace

UIListView::UIListView(const std::string& name, UIWidget* parent) : UIWidget(name, parent) {
    mRowPreset.halign = 1;
    mRowPreset.valign = 1;
    if (UIFontManager* fonts = UIFontManager::getInstancePtr()) mRowPreset.font = fonts->getFont("system_font_fnt");
}

UIListView::~UIListView() {
    releaseSelectionSprite(mSelectionSprite);
    if (UIFontManager* fonts = UIFontManager::getInstancePtr()) fonts->releaseFont(mRowPreset.font);
}

void UIListView::load(LuaScript& script) {
    UIManager::applyWidgetProperties(script, this);
    UIManager::applyListViewProperties(script, this);
}

void UIListView::setScrollArea(UIScrollArea* area) {
    mScrollArea = area;
    if (area != nullptr) addChild(area);
}

void UIListView::setRowPreset(const FontPreset& preset) {
    UIFont* previous = mRowPreset.font;
    mRowPreset = preset;
    if (previous != preset.font) {
        if (UIFontManager* fonts = UIFontManager::getInstancePtr()) fonts->releaseFont(previous);
    }
}

void UIListView::setSelectionSprite(Sprite* sprite) {
    // Setting the sprite already held must not hand it back to the manager while the list still
    // draws it.
    if (sprite != mSelectionSprite) releaseSelectionSprite(mSelectionSprite);
    mSelectionSprite = sprite;
}

int UIListView::getRowCount() const {
    return mScrollArea != nullptr ? static_cast<int>(mScrollArea->getChildren().size()) : 0;
}

UILabel* UIListView::getRow(int index) const {
    if (index < 0 || index >= getRowCount()) return nullptr;
    UIWidget* row = mScrollArea->getChildren()[static_cast<size_t>(index)];
    // The cast rests on the type check; a child of another kind yields null even though it counts
    // as a row.
    return row->getType() == kTypeLabel ? static_cast<UILabel*>(row) : nullptr;
}

int UIListView::getSelectedIndex() const {
    const int count = getRowCount();
    if (mSelected < 0 || count == 0) return -1;
    // Clamped for the answer alone, mSelected stays as it is: with 3 rows and a stored index of 3,
    // this gives 2.
    return std::min(mSelected, count - 1);
}

void UIListView::setSelectedIndex(int index) {
    // Kept as asked up to the count, so the next update brings one past the end to the
    // last row; nothing is selectable in an empty list.
    mSelected = index < 0 || getRowCount() == 0 ? -1 : std::min(index, getRowCount());
}

UILabel* UIListView::addItem() {
    if (mScrollArea == nullptr) return nullptr;
    mScrollArea->updateContentSize();
    // Not reset by clear, so names do not repeat within one list: 1 gives "label_01", 100 gives
    // "label_100".
    ++mRowCounter;
    // Counted before the row is added, so it is the new row's index and its slot: with 3 rows and
    // a height of 32, y is 96.
    const int index = getRowCount();
    char name[32];
    std::snprintf(name, sizeof name, "label_%.2i", mRowCounter);
    auto* row = new UILabel(name, mScrollArea);
    // Hide first, then idle: the row ends shown at full alpha.
    row->createDefaultHideState();
    row->createDefaultIdleState();
    row->applyFontPreset(mRowPreset);
    row->setPosition(Vector2<float>(0.0f, static_cast<float>(index) * mLineHeight));
    row->setSize(Vector2<float>(mScrollArea->getViewportSize().x, mLineHeight));
    mScrollArea->addChild(row);
    mScrollArea->updateContentSize();
    mSelected = index;
    return row;
}

void UIListView::clear() {
    if (mScrollArea != nullptr) {
        mScrollArea->deleteChildren();
        layoutRows();
        mScrollArea->updateContentSize();
    }
    mSelected = -1;
}

void UIListView::layoutRows() {
    if (mScrollArea == nullptr) return;
    int index = 0;
    for (UIWidget* row : mScrollArea->getChildren()) {
        Vector2<float> position = row->getPosition();
        position.y = static_cast<float>(index++) * mLineHeight;
        row->setPosition(position);
    }
}

int UIListView::processMessage(uint32_t code) {
    UIManager* manager = UIManager::getInstancePtr();
    if (manager == nullptr) return 1;
    if (code == kUIEventLeftHeld) {
        setState("onPress");
        manager->setCapture(this);
    } else if (code == kUIEventLeftReleased) {
        manager->releaseCapture(this);
        const Vector2<float> pointer = manager->getController()->getPointerPosition();
        // The list itself must be hit first, otherwise a row scrolled out of view could be picked.
        // The first row hit wins.
        if (mScrollArea != nullptr && hitTest(pointer)) {
            const std::vector<UIWidget*>& rows = mScrollArea->getChildren();
            for (size_t i = 0; i < rows.size(); ++i) {
                if (!rows[i]->hitTest(pointer)) continue;
                mSelected = static_cast<int>(i);
                if (SoundManager* sounds = SoundManager::getInstancePtr())
                    sounds->playSound(manager->getClickSoundName());
                break;
            }
        }
    }
    // Whatever reaches a list view stops there, keys included.
    return 1;
}

void UIListView::onUpdate(float /*dt*/) {
    if (mScrollArea == nullptr) return;
    const Vector2<float>& viewport = mScrollArea->getViewportSize();
    setSize(viewport);
    const int count = getRowCount();
    if (mSelected < 0 || mSelectionSprite == nullptr || count == 0) return;
    // Stored this time, because the index is used on the children right below.
    mSelected = std::min(mSelected, count - 1);
    const Vector2<float>& spriteSize = mSelectionSprite->getSize();
    // Half the row box minus half the sprite: a view 200 wide with a sprite 180 wide gives x 10, a
    // row 32 high with a sprite 28 high gives y 2. A larger sprite gets a negative offset and
    // hangs over evenly.
    const Vector2<float> centre(viewport.x / 2.0f - spriteSize.x / 2.0f, mLineHeight / 2.0f - spriteSize.y / 2.0f);
    mSelectionSprite->setPosition(mScrollArea->getChildren()[static_cast<size_t>(mSelected)]->getAbsolutePosition() +
                                  centre);
    mSelectionSprite->setClipEnabled(true);
    // Without this clip the mark of a row scrolled out of view would be drawn beyond the area.
    mSelectionSprite->setClipRect(mScrollArea->getClipRect());
}

void UIListView::onRender() {
    if (mSelectionSprite == nullptr || getSelectedIndex() < 0) return;
    mSelectionSprite->setColor(Color(1.0f, 1.0f, 1.0f, mAlpha));
    mSelectionSprite->render();
}

}  // namespace QN
