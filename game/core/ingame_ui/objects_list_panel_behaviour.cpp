/*
 * Shows the inventory as a strip of item slots in a scroll area, where an item can be picked up,
 * swapped, put back or flown in. Slots fill from the front, either in a rebuild from the inventory
 * or by a message that brings one item, and a removal shifts the later ones down. mSelected is the
 * slot whose item is in hand or the slot a flight ends in, and mFlightState tells the two apart.
 * The message, input, paging and update methods do nothing while isConfigured is false, so
 * loadConfig comes first. update drives the closing gap, the flight, the pictures still waited for
 * and the captions, while renderOverlay draws the held or flying picture.
 */
#include "ingame_ui/objects_list_panel_behaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data_readers/xml_data_reader.h"
#include "drawing/animation.h"
#include "drawing/fast_sprite.h"
#include "drawing/render_system.h"
#include "drawing/sprite_manager.h"
#include "foundation/function.h"
#include "foundation/log_system.h"
#include "foundation/rect.h"
#include "game.h"
#include "game_cursor_manager.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_label.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

using Vec2 = QN::Vector2<float>;

constexpr float kEpsilon = 1.1920929e-7f;
constexpr const char* kIdle = "onIdle";

// Goes by the widget's own type tag. A null widget or one of another type gives null, so callers
// can pass a child lookup straight in.
QN::UISprite* asSprite(QN::UIWidget* widget) {
    return widget != nullptr && widget->getType() == QN::UIWidget::kTypeSprite ? static_cast<QN::UISprite*>(widget)
                                                                               : nullptr;
}

QN::UILabel* asLabel(QN::UIWidget* widget) {
    return widget != nullptr && widget->getType() == QN::UIWidget::kTypeLabel ? static_cast<QN::UILabel*>(widget)
                                                                              : nullptr;
}

// A layout may lack some of the child widgets, so null is accepted and ignored.
void setShown(QN::UIWidget* widget, bool shown) {
    if (widget != nullptr) widget->setVisible(shown);
}

// Each slot's picture is its own copy, released when the sprite child lets go of it.
void setPicture(QN::UIWidget* spriteChild, QN::FastSprite* picture) {
    if (QN::UISprite* sprite = asSprite(spriteChild)) sprite->setSprite(picture, picture != nullptr);
}

}  // namespace

ObjectsListPanelBehaviour::ObjectsListPanelBehaviour(InventoryPanelUI* panel)
    : InventoryPanelBehaviour(panel), mInventory(panel != nullptr ? panel->getInventory() : nullptr) {
    // The button names are fixed; the six names read by loadConfig fill the entries from
    // kNameWidget on.
    mNames[kNameLeft] = "left_btn";
    mNames[kNameRight] = "right_btn";

    mGapAnimation = new QN::Animation();
    mGapAnimation->bindParameter("v", &mV);
    // mV goes from 0 to 1 and slows down: four equal frames cover 0.67, 0.22, 0.07 and 0.04 of the
    // way. It has to end at exactly 1, because update moves the widgets by its increments and they
    // must add up to one slot.
    const float keys[] = {0.0f, 0.67f, 0.89f, 0.96f, 1.0f};
    for (int i = 0; i < 5; ++i) mGapAnimation->addFrame(i < 4 ? 0.25f * kGapTime : 0.0f);
    for (int i = 0; i < 5; ++i) mGapAnimation->getParameterValue<float>("v", i) = keys[i];
    mGapAnimation->setLooped(false);
    mGapAnimation->mPlaying = false;
    // Parked at its end and stopped, so no gap counts as closing before the first removal.
    mGapAnimation->setTime(mGapAnimation->getTotalDuration());

    mFlightAnimation = new QN::Animation();
    mFlightAnimation->bindParameter("pos", &mFlightPosition);
    mFlightAnimation->bindParameter("scale", &mFlightScale);
    // The times add up to 1.35 at speed 1, and the last frame only marks the landing. The keys are
    // left unset here, as startFlight writes them for each flight.
    const float durations[] = {0.6f, 0.4f, 0.2f, 0.15f, 0.0f};
    for (float duration : durations) mFlightAnimation->addFrame(duration);
    mFlightAnimation->setLooped(false);
    mFlightAnimation->setSmooth(true);
    mFlightAnimation->mPlaying = false;
}

ObjectsListPanelBehaviour::~ObjectsListPanelBehaviour() {
    delete mGapAnimation;
    delete mFlightAnimation;
}

bool ObjectsListPanelBehaviour::loadConfig(const char* configName) {
    QN::XmlDataReader reader;
    // Everything is read into locals and checked before a member is written, so a failed load
    // leaves the members as they were.
    if (configName == nullptr || !reader.load(configName, "default") || !reader.openTable("Behaviour")) return false;
    std::string elementName;
    std::string areaName;
    bool canDisappear = false;
    reader.getString("UIElement", &elementName);
    reader.getBool("canDisappear", &canDisappear);
    // The order must match the name constants that start at kNameWidget, because the names are
    // copied across by index.
    const char* keys[] = {"UIItemWidget",           "UIItemWidgetSprite",
                          "UIItemWidgetCountLabel", "UIItemWidgetCaptionPanel",
                          "UIItemWidgetCaption",    "UIItemWidgetSelection"};
    std::string names[6];
    for (int i = 0; i < 6; ++i) reader.getString(keys[i], &names[i]);
    reader.getString("UIScrollAreaId", &areaName);
    float distance = 0.0f;
    int pageCount = 0;
    const bool hasDistance = reader.getFloat("itemsDistance", &distance);
    const bool hasPages = reader.getInt("itemsPageCount", &pageCount);
    // Paging divides by both.
    if (!hasDistance || !hasPages || distance <= 0.0f || pageCount <= 0) {
        QN::log("ERROR: %s: itemsDistance and itemsPageCount must be given and positive\n", configName);
        return false;
    }

    QN::UIWidget* window = mPanel != nullptr ? mPanel->getWindow() : nullptr;
    QN::UIWidget* element = window != nullptr ? window->findChild(elementName) : nullptr;
    QN::UIWidget* area = element != nullptr ? element->findChild(areaName) : nullptr;
    auto* scrollArea = dynamic_cast<QN::UIScrollArea*>(area);
    if (scrollArea == nullptr) return false;

    mElement = element;
    mScrollArea = scrollArea;
    mCanDisappear = canDisappear ? 1 : 0;
    for (int i = 0; i < 6; ++i) mNames[kNameWidget + i] = names[i];
    mItemsDistance = distance;
    mItemsPageCount = pageCount;

    char name[160];
    for (int i = 1; i <= kSlotCount; ++i) {
        // Widgets are numbered from 1 and slots from 0, so the widget ending in 1 goes to slot 0.
        // The layout may have fewer widgets than there are slots; a slot without one can still
        // hold an item.
        std::snprintf(name, sizeof(name), "%s%i", mNames[kNameWidget].c_str(), i);
        QN::UIWidget* widget = mScrollArea->findChild(name);
        if (widget == nullptr || widget == mScrollArea) continue;
        Slot& slot = mSlots[i - 1];
        // The widgets must be direct children of the scroll area, since removeSlot, update and
        // pick move them in one common set of coordinates.
        if (widget->getParent() != mScrollArea) {
            if (widget->getParent() != nullptr) widget->getParent()->removeChild(widget);
            mScrollArea->addChild(widget);
        }
        slot.widget = widget;
        setShown(child(slot, kNameSelection), false);
        widget->setVisible(false);
        // layOut makes the caption backdrop as wide as its text needs, which can exceed the item
        // widget, so clipping is turned off.
        if (QN::UIWidget* panel = child(slot, kNameCaptionPanel)) panel->setClipEnabled(false);
        if (QN::UIWidget* caption = child(slot, kNameCaption)) caption->setClipEnabled(false);
    }

    QN::UIWidget* part = mElement->findChild("scene_part");
    const int sides[] = {kNameLeft, kNameRight};
    for (int side : sides) {
        QN::UIWidget* holder = part != nullptr ? part->findChild(mNames[side]) : nullptr;
        QN::UIWidget* button = holder != nullptr ? holder->findChild("btn") : nullptr;
        // A missing button is skipped, and the strip works without it.
        if (button == nullptr) continue;
        button->connect("clicked", new QN::Function<ObjectsListPanelBehaviour>(
                                       this, side == kNameLeft ? &ObjectsListPanelBehaviour::pageLeft
                                                               : &ObjectsListPanelBehaviour::pageRight));
    }
    // Stays hidden until activate, as another behaviour may be the one in use.
    mElement->hideForcibly();
    return true;
}

QN::UIWidget* ObjectsListPanelBehaviour::child(const Slot& slot, int name) const {
    return slot.widget != nullptr ? slot.widget->findChild(mNames[name]) : nullptr;
}

// A grouped item appears under its group's name and picture, provided the record it points to is
// really marked as a group.
InventoryItem* ObjectsListPanelBehaviour::shownRecord(const Slot& slot) {
    return slot.groupItem != nullptr && slot.groupItem->isGroup ? slot.groupItem : slot.item;
}

// Only the inventory itself is searched, so a group's record has to be listed there beside its
// members.
InventoryItem* ObjectsListPanelBehaviour::findGroup(const char* name) const {
    if (mInventory == nullptr) return nullptr;
    auto found = findInventoryItem(mInventory->begin(), mInventory->end(), name);
    return found != mInventory->end() ? *found : nullptr;
}

// Returns kSlotCount when the strip is full; callers must test for that before using the result as
// an index.
int ObjectsListPanelBehaviour::firstFreeSlot() const {
    int free = 0;
    while (free < kSlotCount && mSlots[free].occupied) ++free;
    return free;
}

// Looks only at slots below the given bound and returns -1 when the group has none there. With the
// group in slots 0 and 2 and a bound of 3, the result is 2.
int ObjectsListPanelBehaviour::lastSlotOfGroup(const InventoryItem* group, int before) const {
    int last = -1;
    for (int i = 0; i < before; ++i) {
        if (mSlots[i].groupItem == group && mSlots[i].item != nullptr) last = i;
    }
    return last;
}

// Brings back the configured hiding after a pick or a flight has switched it off.
void ObjectsListPanelBehaviour::takeAutoHide() {
    if (mPanel != nullptr) mPanel->setAutoHide(mCanDisappear != 0);
}

// ---------------------------------------------------------------------------------------
// Messages

void ObjectsListPanelBehaviour::onMessage(const GameMessage& message) {
    if (!isConfigured()) return;
    switch (message.type) {
    case GMT_REFRESH_INVENTORY_PANEL:
    case GMT_REFRESH_INVENTORY_PANEL_2:
        updateItemsUI();
        break;
    case GMT_ITEM_REMOVED:
        takeAutoHide();
        for (int i = 0; i < kSlotCount; ++i) {
            // The null test keeps a message without an object from matching an empty slot.
            if (mSlots[i].item != nullptr && mSlots[i].item == message.object) {
                removeSlot(i);
                break;
            }
        }
        break;
    case GMT_ACTIVE_ITEM_CLEARED:
        // releaseHeld clears mSelected before it tells the game, so the message caused by its own
        // call stops here. Only a clearing that comes from elsewhere starts a return flight, and
        // one already under way is not restarted.
        if (mSelected < 0 || mFlightState != 0) break;
        takeAutoHide();
        mPanel->slide(true);
        // The picture flies from where it was last drawn in the hand back to its slot, without
        // scrolling the strip and at a constant half size.
        startFlight(mLastDrawn, false, mSlots[mSelected].groupItem != nullptr, false);
        break;
    case GMT_ITEM_TO_PANEL:
        arrive(message);
        break;
    case GMT_SELECT_PANEL_ITEM:
        takeAutoHide();
        for (int i = 0; i < kSlotCount; ++i) {
            Slot& slot = mSlots[i];
            if (!slot.occupied || slot.item == nullptr || slot.item != message.object) continue;
            // An item already in hand goes back first, otherwise its widget would stay hidden.
            // Unlike pick, this case changes only the panel's side and does not call setHeldItem.
            if (mSelected >= 0 && mSelected != i) putBack(mSlots[mSelected]);
            mSelected = i;
            slot.held = 1;
            showCount(slot);
            setShown(slot.widget, false);
        }
        break;
    default:
        break;
    }
}

void ObjectsListPanelBehaviour::arrive(const GameMessage& message) {
    auto* item = static_cast<InventoryItem*>(message.object);
    // Comes before the null test, so a message without an item still brings the panel into view.
    mPanel->slide(true);
    takeAutoHide();
    if (item == nullptr) return;
    const int free = firstFreeSlot();
    if (free == kSlotCount) return;
    if (item->hasGroup()) {
        InventoryItem* group = findGroup(item->groupName);
        if (group == nullptr) {
            QN::log("BAD GROUP SPECIFIED! %s", item->groupName);
            return;
        }
        // If the group already has a slot, that slot is reused, stays visible and now refers to
        // the new item. Otherwise a free slot is taken and kept hidden until the flight lands and
        // putBack shows it.
        const int last = lastSlotOfGroup(group, free);
        if (last >= 0) {
            place(last, item, group, true);
        } else {
            place(free, item, group, false);
        }
    } else {
        place(free, item, nullptr, false);
    }
    // Must follow place, which sets the mSelected that the flight lands in. The item's own picture
    // flies, not its group's, and shrinks on the way.
    startFlight(Vec2(message.x, message.y), true, false, true);
}

// ---------------------------------------------------------------------------------------
// Placing

void ObjectsListPanelBehaviour::place(int index, InventoryItem* item, InventoryItem* group, bool visible) {
    // An item in hand goes back first, because mSelected is about to pass to this slot.
    releaseHeld();
    Slot& slot = mSlots[index];
    slot.occupied = 1;
    slot.held = 0;
    slot.item = item;
    slot.groupItem = group;
    // An earlier wait belonged to the slot's old content. The slot is queued again only if the new
    // content has no picture yet.
    dropWaiting(index);
    if (!dress(index)) queueWaiting(index);
    if (slot.widget != nullptr) {
        slot.widget->setVisible(visible);
        slot.widget->setStateIgnoringLock(kIdle);
    }
    showCount(slot);
    mPanel->slide(true);
    // Left set for the flight that arrive starts next; updateItemsUI flies nothing and clears it
    // after each item.
    mSelected = index;
}

// False means that there is no picture to show yet, and the slot then waits for updateWaiting to
// try again. A slot without a widget counts as done, since there is nothing to fill in.
bool ObjectsListPanelBehaviour::dress(int index) {
    Slot& slot = mSlots[index];
    InventoryItem* record = shownRecord(slot);
    QN::FastSprite* picture = record != nullptr ? mPanel->getGameAccess().getItemSprite(record) : nullptr;
    if (picture == nullptr) return false;
    if (slot.widget == nullptr) return true;
    auto* sprites = QN::SpriteManager<QN::FastSprite>::getInstancePtr();
    // renderOverlay moves and scales the game's own picture, so the slot needs a copy that stays
    // still.
    QN::FastSprite* copy = sprites != nullptr ? sprites->cloneSprite(picture) : nullptr;
    if (copy != nullptr) copy->setPosition(Vec2(0.0f, 0.0f));
    setPicture(child(slot, kNameSprite), copy);
    if (QN::UIWidget* panel = child(slot, kNameCaptionPanel)) {
        panel->setVisible(true);
        panel->setClipEnabled(false);
    }
    if (QN::UILabel* caption = asLabel(child(slot, kNameCaption))) {
        const auto* texts = QN::TextManager::getInstancePtr();
        // The record's name is the key under which the caption's text is looked up.
        if (texts != nullptr) caption->setWideText(texts->getText(record->name));
        caption->setVisible(true);
        caption->setClipEnabled(false);
    }
    layOut(index);
    return true;
}

void ObjectsListPanelBehaviour::layOut(int index) {
    const Slot& slot = mSlots[index];
    QN::UISprite* back = slot.widget != nullptr ? asSprite(slot.widget->findChild("itemBk")) : nullptr;
    QN::UISprite* sprite = asSprite(child(slot, kNameSprite));
    if (back != nullptr && sprite != nullptr && back->getSprite() != nullptr && sprite->getSprite() != nullptr) {
        const Vec2 backSize = back->getSprite()->getSize() * back->getScale();
        const Vec2 itemSize = sprite->getSprite()->getSize();
        // Centres a picture shown at half size. A back 200 wide and a picture 120 wide give 100 -
        // 30 = 70, which leaves 70 on either side of the 60 that are drawn.
        sprite->setOffset(Vec2(backSize.x * 0.5f - itemSize.x * 0.25f, backSize.y * 0.5f - itemSize.y * 0.25f));
        sprite->getSprite()->setPosition(Vec2(0.0f, 0.0f));
    }
    QN::UILabel* caption = asLabel(child(slot, kNameCaption));
    QN::UISprite* panel = asSprite(child(slot, kNameCaptionPanel));
    if (caption == nullptr || caption->getFont() == nullptr || panel == nullptr || panel->getSprite() == nullptr)
        return;
    // The backdrop is 40 wider than the text and sits 7 left of the middle of the slot's share of
    // the strip. A text of 100 gives a width of 140, and with slots 160 apart it starts at 80 - 70
    // - 7 = 3.
    const float width = caption->getFont()->getTextWidth(caption->getText(), caption->getXCoeff()) + 40.0f;
    QN::FastSprite* backdrop = panel->getSprite();
    backdrop->setSize(Vec2(width, backdrop->getSize().y));
    backdrop->setPosition(Vec2(mItemsDistance * 0.5f - width * 0.5f - 7.0f, backdrop->getPosition().y));
}

void ObjectsListPanelBehaviour::showCount(const Slot& slot) {
    QN::UIWidget* count = child(slot, kNameCount);
    if (count == nullptr) return;
    // An item without a group has no count to show. For a group the text is made from the counters
    // as they are now, such as 2/5, so it has to be refreshed by another call after they change.
    if (slot.groupItem == nullptr) {
        count->setVisible(false);
        return;
    }
    if (QN::UILabel* label = asLabel(count)) {
        char text[32];
        std::snprintf(text, sizeof(text), "%i/%i", slot.groupItem->groupCount, slot.groupItem->maxGroupCount);
        label->setText(text);
    }
    count->setVisible(true);
}

// A slot waits at most once, so the list never overflows and no picture is dropped.
void ObjectsListPanelBehaviour::queueWaiting(int index) {
    for (int i = 0; i < mWaitingCount; ++i) {
        if (mWaiting[i] == index) return;
    }
    if (mWaitingCount == kSlotCount) {
        QN::log("ERROR: Can't push item to waiting list!");
        return;
    }
    mWaiting[mWaitingCount++] = index;
}

// Closes up the list in place and keeps its order: 3, 1, 4 without 1 becomes 3, 4.
void ObjectsListPanelBehaviour::dropWaiting(int index) {
    int kept = 0;
    for (int i = 0; i < mWaitingCount; ++i) {
        if (mWaiting[i] != index) mWaiting[kept++] = mWaiting[i];
    }
    mWaitingCount = kept;
}

// Undoes the hiding done by pick or by a place awaiting a flight. It touches neither mSelected nor
// the game's held item, which stay with the caller.
void ObjectsListPanelBehaviour::putBack(Slot& slot) {
    slot.held = 0;
    if (slot.widget != nullptr) {
        slot.widget->setVisible(true);
        slot.widget->setStateIgnoringLock(kIdle);
    }
    if (QN::UIWidget* sprite = child(slot, kNameSprite)) {
        sprite->setVisible(true);
        sprite->setStateImmediately(kIdle);
    }
}

void ObjectsListPanelBehaviour::releaseHeld() {
    // A selected slot that is not held is the target of a flight and is left alone.
    if (mSelected < 0 || !mSlots[mSelected].held) return;
    putBack(mSlots[mSelected]);
    // Cleared before the game is told. Setting a null held item can send GMT_ACTIVE_ITEM_CLEARED
    // back to onMessage, which would otherwise start a flight for an item that is already back in
    // its slot.
    mSelected = -1;
    mPanel->getGameAccess().setHeldItem(nullptr);
}

// Stops at the first empty slot. As slots fill from the front and a removal closes its gap, this
// is the length of the strip that the paging sums work with.
int ObjectsListPanelBehaviour::getLeadingItemCount() const {
    int n = 0;
    while (n < kSlotCount && mSlots[n].item != nullptr) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------
// Rebuild and clearing

int ObjectsListPanelBehaviour::updateItemsUI() {
    if (!isConfigured()) return 0;
    mPanel->slide(true);
    takeAutoHide();
    if (mInventory != nullptr) {
        for (InventoryItem* record : *mInventory) {
            // A group's record gets no slot of its own; it appears only through its members.
            if (record == nullptr || record->isGroup) continue;
            // A refresh without clearing leaves the items already listed where they are.
            bool listed = false;
            for (const Slot& slot : mSlots) listed = listed || (slot.occupied && slot.item == record);
            if (listed) continue;
            const int free = firstFreeSlot();
            if (free == kSlotCount) break;
            if (record->hasGroup()) {
                InventoryItem* group = findGroup(record->groupName);
                if (group == nullptr) {
                    QN::log("WARNING: BAD GROUP SPECIFIED! %s", record->groupName);
                    continue;
                }
                const int last = lastSlotOfGroup(group, free);
                // Nothing flies during a rebuild, so the item is visible at once, in the group's
                // slot if there is one.
                place(last >= 0 ? last : free, record, group, true);
            } else {
                place(free, record, nullptr, true);
            }
            mSelected = -1;
        }
    }
    mSelected = -1;
    scrollTo(0.0f);
    return 0;
}

// Slots lose their content but keep their widgets. The waiting list, the selection and the flight
// all refer to slots by index, so they are reset along with them. The game's held item is not
// changed here.
void ObjectsListPanelBehaviour::clearItems() {
    for (Slot& slot : mSlots) {
        slot.item = nullptr;
        slot.groupItem = nullptr;
        slot.occupied = 0;
        slot.held = 0;
        if (slot.widget == nullptr) continue;
        slot.widget->setVisible(false);
        setPicture(child(slot, kNameSprite), nullptr);
    }
    mWaitingCount = 0;
    mSelected = -1;
    mFlightState = 0;
}

ObjectsListPanelBehaviour::Slot* ObjectsListPanelBehaviour::findSlotByItemName(const char* name, int* index) {
    if (index != nullptr) *index = -1;
    if (name == nullptr) return nullptr;
    for (int i = 0; i < kSlotCount; ++i) {
        // For a grouped item the group's name is compared, as that is what the slot shows. Without
        // a match the result is null and the index -1.
        const InventoryItem* record = shownRecord(mSlots[i]);
        if (mSlots[i].item == nullptr || record == nullptr || std::strcmp(record->name, name) != 0) continue;
        if (index != nullptr) *index = i;
        return &mSlots[i];
    }
    return nullptr;
}

QN::Vector2<float> ObjectsListPanelBehaviour::getSlotCenter(int index) const {
    if (index < 0 || index >= kSlotCount) return Vec2(0.0f, 0.0f);
    QN::UISprite* sprite = asSprite(child(mSlots[index], kNameSprite));
    if (sprite == nullptr) return Vec2(0.0f, 0.0f);
    Vec2 centre = sprite->getAbsolutePosition();
    if (QN::FastSprite* picture = sprite->getSprite()) {
        // Half of the scaled size leads to the middle: a picture 120 wide at scale 0.5 and
        // position 0 has its centre 30 right of the sprite's origin. A bad index or a missing
        // sprite has already returned zero.
        centre += picture->getPosition() + picture->getSize() * sprite->getScale() * 0.5f;
    }
    return centre;
}

// ---------------------------------------------------------------------------------------
// Removal

void ObjectsListPanelBehaviour::removeSlot(int index) {
    Slot& removed = mSlots[index];
    // Nothing is in hand once the held item itself is gone.
    if (removed.held) mSelected = -1;
    removed.occupied = 0;
    removed.held = 0;
    mFlightState = 0;
    dropWaiting(index);
    // The freed widget goes behind the last widget of the strip (the strip's far end when
    // every slot has one), so a removal never costs a window with fewer widgets a slot.
    int last = index;
    for (int i = kSlotCount - 1; i > index; --i) {
        if (mSlots[i].widget != nullptr) {
            last = i;
            break;
        }
    }
    QN::UIWidget* freed = removed.widget;
    if (freed != nullptr) {
        freed->setVisible(false);
        setPicture(child(removed, kNameSprite), nullptr);
        // The closing gap will pull every slot but the last one place left, so the freed widget is
        // parked one place too far right. With widgets in slots 0 to 9 of a longer strip, removing
        // slot 2 moves it eight places, to 10, and the gap brings it to 9. In the very last slot
        // nothing will pull it, so it goes straight to its final place.
        const int home = std::min(last + 1, kSlotCount - 1);
        const Vec2 at = freed->getPosition();
        freed->setPosition(Vec2(at.x + static_cast<float>(home - index) * mItemsDistance, at.y));
    }
    // Content and widget pointers move down together, so each widget keeps its own picture. That
    // leaves slot last without a widget, and the freed one is attached there.
    for (int i = index; i < kSlotCount - 1; ++i) mSlots[i] = mSlots[i + 1];
    mSlots[kSlotCount - 1] = Slot();
    mSlots[last].widget = freed;
    // Waiting slots and the held one moved down with their content.
    for (int i = 0; i < mWaitingCount; ++i) {
        // No entry can equal index here, because dropWaiting has just taken it out.
        if (mWaiting[i] > index) --mWaiting[i];
    }
    if (mSelected > index) --mSelected;

    // Both values restart together, since update moves the widgets by the difference between them.
    mV = 0.0f;
    mPreviousV = 0.0f;
    mGapIndex = index;
    mGapAnimation->setTime(0.0f);
    mGapAnimation->mPlaying = true;

    const int n = getLeadingItemCount();
    const int P = mItemsPageCount;
    const float d = mItemsDistance;
    // This is the scroll target in pages, rounded up: with P 5 and d 100, an offset of 500 gives
    // 900 / 500 = 1, and 600 gives 2.
    const int page = ((P - 1) * static_cast<int>(d) + static_cast<int>(mScrollArea->getTargetOffset())) /
                     static_cast<int>(static_cast<float>(P) * d);
    // On the last page the removal would leave a hole at the end, so the strip is lined up with
    // its new end. Seven items left, with P 5 and d 100, scroll to 100 * (7 - 5 - 1) = 100.
    if (page >= static_cast<int>(static_cast<float>(n - 2) * d / (static_cast<float>(P) * d))) {
        scrollTo(static_cast<float>(static_cast<int>(d * static_cast<float>(n - P - 1))));
    }
}

bool ObjectsListPanelBehaviour::isGapClosing() const { return mGapAnimation->isPlaying(); }

// ---------------------------------------------------------------------------------------
// Flights

float ObjectsListPanelBehaviour::flightSpeed(float distance) {
    // The longer the way, the slower the playback: 500 gives 2 - 0.25 = 1.75, and from about 900
    // on the lower limit of 1.2 holds. The sum cannot exceed 2, so the upper limit is not reached.
    const float scaled = distance * 0.001f;
    return std::clamp(2.0f - scaled * scaled, 1.2f, 2.2f);
}

void ObjectsListPanelBehaviour::startFlight(const QN::Vector2<float>& start, bool newItem, bool useGroup, bool shrink) {
    if (mSelected < 0) return;
    if (newItem) {
        // State 1 covers the time in which the strip scrolls to the new item's page and the panel
        // slides in; updateFlight then sets 2. A returning item starts at 2. Any value but 0
        // counts as flying for drawing and input.
        mFlightState = 1;
        scrollToPageOf(mSelected);
    } else {
        mFlightState = 2;
    }
    mFlightUsesGroup = useGroup ? 1 : 0;

    const Slot& slot = mSlots[mSelected];
    Vec2 destination = start;
    if (slot.widget != nullptr) {
        // The landing point is read from the widgets, so the panel has to be laid out at its final
        // place first. In the middle of a slide the picture would be sent to a spot that the slot
        // is about to leave.
        if (!mPanel->isShown() || !mPanel->isShowFinished()) mPanel->jumpToShown();
        if (QN::UIWidget* sprite = child(slot, kNameSprite)) destination = sprite->getAbsolutePosition();
        // Allows for the scrolling still to come: with a target of 500 and the strip at 200, the
        // slot will end up 300 further left.
        if (newItem) destination.x -= mScrollArea->getTargetOffset() - mScrollArea->getPosition();
    }

    const Vec2 gap = start - destination;
    mFlightAnimation->setSpeedCoef(flightSpeed(std::sqrt(gap.x * gap.x + gap.y * gap.y)));
    // The path first swings away from the slot and then comes in from the side it started on. From
    // (300, 200) to (800, 600) with d 100, dir is -1 and the keys are (300, 200), (200, 350),
    // (700, 600), (750, 650) and (800, 600).
    const float dir = start.x < destination.x ? -1.0f : 1.0f;
    const float d = mItemsDistance;
    const Vec2 positions[] = {start, Vec2(start.x + dir * d, start.y + 1.5f * d),
                              Vec2(destination.x + dir * d, destination.y),
                              Vec2(destination.x + dir * 0.5f * d, destination.y + 0.5f * d), destination};
    // Ends at the half size for which layOut centres the picture, so it does not change size on
    // landing.
    const float shrinking[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.5f};
    for (int i = 0; i < 5; ++i) {
        mFlightAnimation->getParameterValue<Vec2>("pos", i) = positions[i];
        const float scale = shrink ? shrinking[i] : 0.5f;
        mFlightAnimation->getParameterValue<Vec2>("scale", i) = Vec2(scale, scale);
    }
    mFlightAnimation->setTime(0.0f);
    mFlightAnimation->mPlaying = true;
    // Writes the first key into mFlightPosition and mFlightScale now, so that a drawing before the
    // next update does not use the end of the previous flight.
    mFlightAnimation->update(0.0f);
}

void ObjectsListPanelBehaviour::updateFlight(float dt) {
    if (mFlightState == 0 || mSelected < 0) return;
    // The panel must not hide while something is flying to it; takeAutoHide restores the setting
    // on landing.
    mPanel->setAutoHide(false);
    if (!mScrollArea->isScrolling() && mPanel->isShown() && mPanel->isShowFinished()) mFlightState = 2;
    // Tested before advancing, so the landing is handled one update after the end is reached and
    // the final position can still be drawn.
    if (!mFlightAnimation->isFinished()) {
        mFlightAnimation->update(dt);
        return;
    }
    Slot& slot = mSlots[mSelected];
    // From here the overlay no longer draws the picture, and putBack shows the slot's widget in
    // its place.
    mFlightState = 0;
    putBack(slot);
    showCount(slot);
    mSelected = -1;
    takeAutoHide();
}

// ---------------------------------------------------------------------------------------
// Pages

int ObjectsListPanelBehaviour::pageTargetFor(int slot, int n, int P, float d) {
    // Most pages start at a whole multiple of the page width, but the last one is lined up with
    // the strip's end. With n 12, P 5 and d 100, slot 6 is on page 1 and gives 500; slot 11 is on
    // page 2, the last, and gives 600 instead of 1000, so the view stays filled.
    const float page = static_cast<float>(P) * d;
    if (slot / P == static_cast<int>(static_cast<float>(n - 1) * d / page)) {
        return static_cast<int>(d * static_cast<float>(n - P - 1));
    }
    return (slot / P) * static_cast<int>(page);
}

int ObjectsListPanelBehaviour::pageLeftTarget(float target, int P, float d) {
    const int s = static_cast<int>(target);
    // Adding half a slot rounds to the nearest one, so a slightly uneven offset does not lose a
    // slot. With P 5 and d 100, an offset of 600 gives slot 6 and the target 100, 100 gives 0, and
    // 0 gives -1, meaning there is nothing further left.
    const int first = static_cast<int>((static_cast<float>(s) + 0.5f * d) / d);
    if (first <= 0) return -1;
    return static_cast<int>(static_cast<float>(std::max(first - P, 0)) * d);
}

int ObjectsListPanelBehaviour::pageRightTarget(float target, int n, int P, float d) {
    const int s = static_cast<int>(target);
    // This is the first slot beyond the current page. With n 12, P 5 and d 100, an offset of 0
    // leads to 500, and 500 leads to 600 because the target is held to the strip's end. Five items
    // or fewer give -1 from 0, and pageRight then does nothing.
    const int next = static_cast<int>((static_cast<float>(s) + 0.5f * d) / d + static_cast<float>(P));
    if (next >= n) return -1;
    return static_cast<int>(static_cast<float>(std::max(std::min(n - 1, next + P) - P, 0)) * d);
}

void ObjectsListPanelBehaviour::scrollToPageOf(int index) {
    scrollTo(static_cast<float>(pageTargetFor(index, getLeadingItemCount(), mItemsPageCount, mItemsDistance)));
}

void ObjectsListPanelBehaviour::scrollTo(float offset) {
    // Every scroll this behaviour starts comes through here, so the flag is set each time.
    mScrollArea->scrollTo(offset);
    mScrollArea->setProgrammaticScroll(true);
}

void ObjectsListPanelBehaviour::pageLeft() {
    // An item in hand or in flight blocks paging. A flight's landing point was worked out for the
    // present scroll target and would be wrong after another scroll.
    if (!isConfigured() || mSelected >= 0) return;
    const int target = pageLeftTarget(mScrollArea->getTargetOffset(), mItemsPageCount, mItemsDistance);
    if (target >= 0) scrollTo(static_cast<float>(target));
}

void ObjectsListPanelBehaviour::pageRight() {
    if (!isConfigured() || mSelected >= 0) return;
    const int target =
        pageRightTarget(mScrollArea->getTargetOffset(), getLeadingItemCount(), mItemsPageCount, mItemsDistance);
    if (target >= 0) scrollTo(static_cast<float>(target));
}

// ---------------------------------------------------------------------------------------
// Frame

void ObjectsListPanelBehaviour::update(float dt) {
    if (!isConfigured()) return;
    if (mGapAnimation->isPlaying()) {
        mGapAnimation->update(dt);
        mPanel->slide(true);
        // Only the part gained since the last update is applied, so the widgets move from wherever
        // they stand. With slots 100 apart, mV going from 0.67 to 0.89 moves them 22 to the left.
        // The last slot is left out, as removeSlot puts a freed widget there at its final place.
        const float step = (mV - mPreviousV) * mItemsDistance;
        for (int i = mGapIndex; i < kSlotCount - 1; ++i) {
            if (QN::UIWidget* widget = mSlots[i].widget) {
                widget->setPosition(widget->getPosition() - Vec2(step, 0.0f));
            }
        }
        mPreviousV = mV;
    }
    updateFlight(dt);
    updateWaiting();
    updateCaptions();
}

void ObjectsListPanelBehaviour::updateWaiting() {
    int kept = 0;
    for (int i = 0; i < mWaitingCount; ++i) {
        const int index = mWaiting[i];
        // A slot drops off the list once it has been emptied or has its picture; the others are
        // tried again on the next update.
        if (!mSlots[index].occupied || dress(index)) continue;
        mWaiting[kept++] = index;
    }
    mWaitingCount = kept;
}

void ObjectsListPanelBehaviour::updateCaptions() {
    const Vec2 origin = mScrollArea->getAbsolutePosition();
    const QN::Rect viewport(origin, origin + mScrollArea->getViewportSize());
    for (const Slot& slot : mSlots) {
        if (!slot.occupied || slot.widget == nullptr || slot.item == nullptr || !slot.widget->isVisibleFlag()) continue;
        QN::UIWidget* sprite = child(slot, kNameSprite);
        if (sprite == nullptr) continue;
        const Vec2 middle = sprite->getAbsolutePosition() + sprite->getSize() * 0.5f;
        // Captions are not clipped, so they would show outside the strip. They are visible only
        // while a 2 by 2 square around the picture's middle touches the viewport.
        const bool inside = QN::Rect(middle - Vec2(1.0f, 1.0f), middle + Vec2(1.0f, 1.0f)).intersects(viewport);
        setShown(child(slot, kNameCaptionPanel), inside);
        setShown(child(slot, kNameCaption), inside);
    }
}

void ObjectsListPanelBehaviour::activate() {
    takeAutoHide();
    if (mElement == nullptr) return;
    mElement->setVisible(true);
    mElement->showForcibly();
}

void ObjectsListPanelBehaviour::deactivate() {
    // Once another behaviour is active, the panel sends this one no more input or messages, so an
    // item in hand has to be given back now.
    releaseHeld();
    mSelected = -1;
    mFlightState = 0;
    if (mElement == nullptr) return;
    mElement->hideForcibly();
    mElement->setVisible(false);
}

void ObjectsListPanelBehaviour::setVisible(bool visible) {
    setShown(mElement, visible);
    setShown(mScrollArea, visible);
}

void ObjectsListPanelBehaviour::renderOverlay() {
    // While the game is busy neither a held nor a flying picture is drawn.
    if (mSelected < 0 || mPanel->getGameAccess().isBusy()) return;
    const Slot& slot = mSlots[mSelected];
    InventoryItem* record = nullptr;
    Vec2 at;
    Vec2 scale(1.0f, 1.0f);
    if (mFlightState != 0) {
        record = mFlightUsesGroup && slot.groupItem != nullptr ? slot.groupItem : slot.item;
        at = mFlightPosition;
        scale = mFlightScale;
    } else {
        if (!slot.held) return;
        record = slot.groupItem != nullptr ? slot.groupItem : slot.item;
        at = mPointer - Vec2(kHeldItemOffset, kHeldItemOffset);
        // Kept as the starting point of the return flight, should the game clear the held item.
        mLastDrawn = at;
    }
    QN::FastSprite* picture = record != nullptr ? mPanel->getGameAccess().getItemSprite(record) : nullptr;
    if (picture == nullptr || QN::RenderSystem::getInstancePtr() == nullptr) return;
    // The picture belongs to the game and is shared, so its own position and scale are noted here
    // and put back after drawing.
    const Vec2 own = picture->getPosition();
    const Vec2 ownScale = picture->getScale();
    picture->setPosition(at);
    picture->setScale(scale);
    picture->setColor(QN::Color(255, 255, 255, 255));
    picture->render();
    picture->setPosition(own);
    picture->setScale(ownScale);
}

// ---------------------------------------------------------------------------------------
// Input

int ObjectsListPanelBehaviour::processInput(const InputSnapshot& input) {
    if (!isConfigured()) return 0;
    int result = 0;
    const Vec2 pointer(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    // Stored before the early returns below, so the held picture keeps following the pointer
    // whatever becomes of the input.
    mPointer = pointer;
    if (mScrollArea->hitTest(pointer)) {
        result = 1;
        if (auto* cursors = GameCursorManager::getInstancePtr()) cursors->setCursor(0);
    }
    // A flight consumes all input, so no click can change the selection it is going to land in.
    if (mFlightState != 0) return 1;
    if (!mPanel->isShown() || !input.leftPressed) return result;
    auto* render = QN::RenderSystem::getInstancePtr();
    const float scale = render != nullptr && render->getWorkspaceScale() > 0.0f ? render->getWorkspaceScale() : 1.0f;
    const float dx = pointer.x - static_cast<float>(input.pressX);
    const float dy = pointer.y - static_cast<float>(input.pressY);
    // A press that has moved further than this is a drag and picks nothing. The slack is divided
    // by the workspace scale, so at scale 2 it is half as long in the pointer's units; without a
    // usable scale, 1 is taken.
    if (std::sqrt(dx * dx + dy * dy) > kPickSlack / scale) return result;
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& slot = mSlots[i];
        if (!slot.occupied || slot.widget == nullptr || slot.item == nullptr || !slot.widget->hitTest(pointer))
            continue;
        pick(i);
        return 1;
    }
    return result;
}

void ObjectsListPanelBehaviour::pick(int index) {
    PanelGameAccess& game = mPanel->getGameAccess();
    Slot* slot = &mSlots[index];
    // Picking the item already in hand puts it back and lets the panel hide again.
    if (slot->held && index == mSelected) {
        releaseHeld();
        takeAutoHide();
        return;
    }
    if (mSelected >= 0 && mSelected != index && mSlots[mSelected].held) {
        // The picked item takes the held one's place, and the held one comes back at the
        // picked one's.
        const int held = mSelected;
        QN::UIWidget* a = mSlots[held].widget;
        QN::UIWidget* b = mSlots[index].widget;
        if (a != nullptr && b != nullptr) {
            const Vec2 at = a->getPosition();
            a->setPosition(b->getPosition());
            b->setPosition(at);
        }
        // The widgets have changed places already, so after the swap the order on screen still
        // follows the order of the slots. mSelected needs no change: with slot 1 held and 4
        // picked, the picked item now sits in slot 1 and the former one in 4.
        std::swap(mSlots[held], mSlots[index]);
        putBack(mSlots[index]);
        slot = &mSlots[held];
        index = held;
    }
    slot->held = 1;
    setShown(slot->widget, false);
    setShown(child(*slot, kNameSprite), false);
    showCount(*slot);
    // The panel stays in view for as long as the item is in hand.
    mPanel->setAutoHide(false);
    if (mSelected < 0) mSelected = index;
    // The slot and mSelected are complete by now, because the game and the listeners may answer
    // with messages that read them.
    game.setHeldItem(slot->item);
    GameMessage picked = GameMessage::withObject(GMT_ITEM_PICKED, slot->item, mPanel);
    mPanel->sendMessage(picked);
}

}  // namespace HOG
