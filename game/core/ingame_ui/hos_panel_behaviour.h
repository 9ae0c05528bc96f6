// The inventory panel's content in a hidden-object scene: the items still to find, one line
// per item or group, faded out as they are found and in as others take their slots.
#pragma once

#include <string>
#include <vector>

#include "foundation/color.h"
#include "ingame_ui/inventory_panel_behaviour.h"

namespace QN {
class Animation;
class UIWidget;
}  // namespace QN

namespace HOG {

class HOSItemTrigger;
class HOSViewExtension;
class View;

class HOSPanelBehaviour : public InventoryPanelBehaviour {
public:
    static constexpr size_t kSlotTextNameSize = 128;
    // Each half of the fade-out; the slot is free again after both.
    static constexpr float kFadeTime = 0.5f;

    enum EntryState { kFound = 1, kDisabled = 2, kEnabled = 3 };

    struct Entry {
        std::u16string text;
        int state = kEnabled;
        QN::UIWidget* slot = nullptr;
        // The slot's fade-out while it runs.
        QN::Animation* fadeOut = nullptr;
        QN::Animation* fadeIn = nullptr;
        // The items of the line not found yet.
        std::vector<HOSItemTrigger*> triggers;
    };

    explicit HOSPanelBehaviour(InventoryPanelUI* panel);
    ~HOSPanelBehaviour() override;

    void onMessage(const GameMessage& message) override;
    // False, building nothing, when the file or its section is missing (logged) or the
    // element is not in the panel window.
    bool loadConfig(const char* configName) override;
    void update(float dt) override;
    void activate() override;
    void deactivate() override;
    void renderOverlay() override {}
    void render() override {}
    std::string getName() const override { return "HOSPanelBehaviour"; }
    void setVisible(bool /*visible*/) override {}

    const std::vector<Entry>& getEntries() const { return mEntries; }
    // A line is fading out or in.
    bool isFading() const;
    int getSlotCount() const { return static_cast<int>(mSlots.size()); }
    QN::UIWidget* getSlot(int index) const { return mSlots[static_cast<size_t>(index)]; }
    // The slot's text label, or null.
    QN::UIWidget* getSlotLabel(int index) const;
    QN::UIWidget* getElement() const { return mElement; }
    QN::UIWidget* getCountLabel() const { return mCountLabel; }
    const QN::Color& getLuminousColor() const { return mLuminousColor; }
    const QN::Color& getRegularColor() const { return mRegularColor; }

    // All four corners of the trigger's rectangle, after its view's transform, within the
    // workspace.
    static bool isFullyOnScreen(const View* view, const HOSItemTrigger* trigger);

private:
    // The scene in effect on top of the view stack, or null.
    HOSViewExtension* topScene() const;
    void discardEntries();
    void rebuildEntries();
    void assignSlots();
    void refreshLine(Entry& entry);
    void releaseSlot(Entry& entry, float dt);
    Entry* findEntry(const HOSItemTrigger* trigger);
    void showCount();
    void setLabelColor(const Entry& entry, const QN::Color& color);
    QN::Color lineColor(const Entry& entry) const;

    QN::UIWidget* mElement = nullptr;
    std::vector<QN::UIWidget*> mSlots;
    std::vector<QN::Animation*> mFadeOuts;
    std::vector<QN::Animation*> mFadeIns;
    char mSlotTextName[kSlotTextNameSize] = {};
    QN::Color mLuminousColor;
    QN::Color mRegularColor;
    std::vector<Entry> mEntries;
    QN::UIWidget* mCountLabel = nullptr;
    uint8_t mCanDisappear = 0;
    // The view whose items the entries list, for their places on the screen.
    const View* mView = nullptr;
};

}  // namespace HOG
