/*
 * Keeps the inventory panel's list of hidden objects in step with the scene on top of the view
 * stack. Loading the configuration collects slot widgets and builds a pair of fades for each, and
 * activation then fills a fresh list from the scene. Messages about found items and list changes
 * alter the entries, while the per-frame update runs the fades, frees slots and hands them to
 * waiting entries. An entry outlives its slot: once found it stays in the list, marked, until the
 * next activation. Scene, triggers and widgets are borrowed; the animations are owned here.
 */
#include "ingame_ui/hos_panel_behaviour.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data_readers/xml_data_reader.h"
#include "drawing/animation.h"
#include "foundation/log_system.h"
#include "foundation/text_convert.h"
#include "foundation/vector2.h"
#include "game_state/hos_view_extension.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_host.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "ui/text_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

constexpr const char* kCaptionKey = "hos_caption";

// Counts as something the player can still pick up; a line whose items all fail this is shown in
// the luminous colour.
bool findable(const HOSItemTrigger* trigger) { return trigger->isEnabled() && !trigger->isDead(); }

const char* deadWord(const HOSItemTrigger* trigger) { return trigger->isDead() ? "dead" : "alive"; }
const char* enabledWord(const HOSItemTrigger* trigger) { return trigger->isEnabled() ? "enabled" : "disabled"; }

// The type tag is checked before the static cast, so a null widget or one of another type gives
// null and callers need a single test.
QN::UILabel* asLabel(QN::UIWidget* widget) {
    return widget != nullptr && widget->getType() == QN::UIWidget::kTypeLabel ? static_cast<QN::UILabel*>(widget)
                                                                              : nullptr;
}

// Builds a stopped two-frame alpha fade that its user has to start. The fade-out is made with
// times 0.5 and 0.5 and alpha 1 to 0, the fade-in with times 0.5 and 0 and alpha 0 to 1. The
// caller owns the result.
QN::Animation* makeFade(QN::UIWidget* target, float first, float second, float from, float to) {
    auto* animation = new QN::Animation();
    // A slot without its label still gets its animation, bound to nothing the player sees.
    static float sNowhere = 0.0f;
    if (target != nullptr) {
        target->bindAlphaTrack(*animation);
    } else {
        // The animation keeps this address, so the variable has to be static; all fades without a
        // label share it.
        animation->bindParameter("alpha", &sNowhere);
    }
    animation->addFrame(first);
    animation->addFrame(second);
    animation->getParameterValue<float>("alpha", 0) = from;
    animation->getParameterValue<float>("alpha", 1) = to;
    animation->setLooped(false);
    animation->mPlaying = false;
    return animation;
}

// Accepts null because an entry holds no fades while it waits for a slot or after it has given one
// up.
bool running(const QN::Animation* animation) { return animation != nullptr && animation->isPlaying(); }

}  // namespace

HOSPanelBehaviour::HOSPanelBehaviour(InventoryPanelUI* panel) : InventoryPanelBehaviour(panel) {}

// Entries and slots only point at these fades, so each is deleted once, through the two lists that
// own them.
HOSPanelBehaviour::~HOSPanelBehaviour() {
    for (QN::Animation* animation : mFadeOuts) delete animation;
    for (QN::Animation* animation : mFadeIns) delete animation;
}

// Needs the panel window to exist already, since slots are looked up among the children of the
// configured element. Colours, the disappear flag and the label name are stored before that
// lookup, so they are set even when the element is not found.
bool HOSPanelBehaviour::loadConfig(const char* configName) {
    QN::XmlDataReader reader;
    if (!openConfig(reader, configName, "HOGPanelBehaviour")) return false;
    std::string elementName;
    std::string slotText;
    bool canDisappear = false;
    reader.getString("UIElement", &elementName);
    reader.getString("UIItemSlotText", &slotText);
    reader.getBool("canDisappear", &canDisappear);
    reader.getColor("luminousColor", &mLuminousColor);
    reader.getColor("regularColor", &mRegularColor);
    mCanDisappear = canDisappear ? 1 : 0;
    copyFixedText(mSlotTextName, sizeof(mSlotTextName), slotText.c_str());

    QN::UIWidget* window = mPanel != nullptr ? mPanel->getWindow() : nullptr;
    QN::UIWidget* element = window != nullptr ? window->findChild(elementName) : nullptr;
    if (element == nullptr) return false;
    mElement = element;
    mElement->hideForcibly();
    mCountLabel = mElement->findChild("Count");
    // A search that comes back with the element itself is treated as having no count label, so the
    // count is never written into the container.
    if (mCountLabel == mElement) mCountLabel = nullptr;

    for (QN::UIWidget* child : mElement->getChildren()) {
        // Any child with "item" somewhere in its name becomes a slot, in child order. The three
        // lists grow together: index s names one slot and its two fades, which assignSlots relies
        // on.
        if (child->getName().find("item") == std::string::npos) continue;
        mSlots.push_back(child);
        QN::UIWidget* label = child->findChild(mSlotTextName);
        mFadeOuts.push_back(makeFade(label, kFadeTime, kFadeTime, 1.0f, 0.0f));
        mFadeIns.push_back(makeFade(label, kFadeTime, 0.0f, 0.0f, 1.0f));
    }
    mElement->hideForcibly();
    // The panel's window shows its children with it: out of sight until activated.
    mElement->setVisible(false);
    return true;
}

QN::UIWidget* HOSPanelBehaviour::getSlotLabel(int index) const {
    QN::UIWidget* slot = getSlot(index);
    return slot != nullptr ? slot->findChild(mSlotTextName) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Activation

void HOSPanelBehaviour::activate() {
    if (mPanel != nullptr) {
        mPanel->setShown(true);
        mPanel->setAutoHide(mCanDisappear != 0);
    }
    if (mElement != nullptr) {
        mElement->setVisible(true);
        mElement->hideForcibly();
        mElement->show();
    }
    // Old entries go first, while their fades can still be reset. With every slot then hidden and
    // unowned, assignSlots shows just those that receive a line; without a hidden-object scene on
    // top, none do.
    discardEntries();
    for (QN::UIWidget* slot : mSlots) slot->setVisible(false);
    rebuildEntries();
    assignSlots();
}

void HOSPanelBehaviour::deactivate() {
    // Entries and their fades are left as they are; the next activate discards them.
    if (mElement == nullptr) return;
    mElement->hide();
    mElement->setVisible(false);
}

void HOSPanelBehaviour::discardEntries() {
    // A fade cut short leaves its label as it should be seen next time.
    for (Entry& entry : mEntries) {
        // Entries that are waiting or already released have no fade to restore.
        if (entry.fadeOut == nullptr) continue;
        entry.fadeOut->mPlaying = false;
        entry.fadeOut->setTime(0.0f);
        entry.fadeOut->update(0.0f);
    }
    mEntries.clear();
}

// ---------------------------------------------------------------------------------------
// Messages

void HOSPanelBehaviour::onMessage(const GameMessage& message) {
    switch (message.type) {
    case GMT_HOS_ITEM_TRIGGER_DONE: {
        // The pointer is only compared with the listed items, never dereferenced, so a trigger
        // that is not in the list is simply ignored.
        auto* found = static_cast<HOSItemTrigger*>(message.object);
        Entry* entry = findEntry(found);
        if (entry == nullptr) break;
        // findEntry has just matched this trigger, so the search cannot return end(), which erase
        // would not accept.
        entry->triggers.erase(std::find(entry->triggers.begin(), entry->triggers.end(), found));
        if (entry->slot != nullptr && entry->fadeOut != nullptr) {
            // With members left this rewrites the line with a smaller count; with none left it
            // starts the fade-out, and update frees the slot later.
            refreshLine(*entry);
            break;
        }
        // Reached when the item's entry holds no slot, for instance when there are more entries
        // than slots. Marking an emptied entry as found keeps assignSlots from giving it a line.
        QN::log("WARNING: Bad widget or anim in hos panel behaviour!");
        // A waiting group keeps its line for the members still to find.
        if (entry->triggers.empty()) entry->state = kFound;
        break;
    }
    case GMT_HOS_LIST_CHANGED:
        // The order matters: new entries must exist before free slots are handed out. Lines
        // already on show keep their slots.
        rebuildEntries();
        assignSlots();
        showCount();
        break;
    case GMT_TRIGGER_STATE_CHANGED:
        if (Entry* entry = findEntry(static_cast<HOSItemTrigger*>(message.object))) refreshLine(*entry);
        break;
    case GMT_NOTEBOOK_CLOSED:
        if (mPanel != nullptr) {
            mPanel->setAutoHide(mCanDisappear != 0);
            mPanel->setShown(true);
        }
        break;
    default:
        break;
    }
}

HOSViewExtension* HOSPanelBehaviour::topScene() const {
    View* top = mPanel != nullptr ? mPanel->getGameAccess().getTopView() : nullptr;
    IViewExtension* extension = top != nullptr ? top->getExtension() : nullptr;
    if (extension == nullptr || extension->getKind() != static_cast<int32_t>(ViewExtensionKind::VEK_HOS))
        return nullptr;
    // The kind is compared first and the cast checked as well, so callers have only null to
    // handle.
    return dynamic_cast<HOSViewExtension*>(extension);
}

void HOSPanelBehaviour::showCount() {
    HOSViewExtension* scene = topScene();
    QN::UILabel* count = asLabel(mCountLabel);
    if (scene == nullptr || count == nullptr) return;
    std::u16string text;
    QN::TextManager* texts = QN::TextManager::getInstancePtr();
    // Without the caption text the label shows the bare number.
    if (texts != nullptr && texts->hasText(kCaptionKey)) text = texts->getText(kCaptionKey);
    // Sixteen bytes hold any 32-bit count: at most eleven characters and the terminator.
    char number[16];
    std::snprintf(number, sizeof(number), "%d", static_cast<int>(scene->getRemainingCount()));
    text += QN::toWideString(number);
    count->setWideText(text);
}

// Finds the entry by pointer identity. The result points into mEntries and is good only until that
// vector grows or is cleared.
HOSPanelBehaviour::Entry* HOSPanelBehaviour::findEntry(const HOSItemTrigger* trigger) {
    if (trigger == nullptr) return nullptr;
    for (Entry& entry : mEntries) {
        if (std::find(entry.triggers.begin(), entry.triggers.end(), trigger) != entry.triggers.end()) return &entry;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Entries and slots

void HOSPanelBehaviour::rebuildEntries() {
    HOSViewExtension* scene = topScene();
    // Without a scene the present entries and mView stay untouched.
    if (scene == nullptr) return;
    mView = scene->mView;
    std::printf("------------------------------\nget items\n");
    for (int32_t i = 0; i < scene->getActiveCount(); ++i) {
        std::printf("--item %i %s\n", static_cast<int>(i), scene->getActiveItem(i)->getNodeName());
    }
    for (int32_t i = 0; i < scene->getActiveCount(); ++i) {
        HOSItemTrigger* item = scene->getActiveItem(i);
        // Makes the rebuild incremental: an item already listed keeps its entry, and with it the
        // slot and any running fade.
        if (findEntry(item) != nullptr) continue;
        Entry* group = nullptr;
        // A negative group number means ungrouped, so such an item gets an entry of its own even
        // if others share the number.
        if (item->getGroup() >= 0) {
            for (Entry& entry : mEntries) {
                // The first trigger stands for its whole group. An emptied entry is passed over,
                // so a later item of that group opens a new line instead of joining one that is
                // fading out.
                if (!entry.triggers.empty() && entry.triggers.front()->getGroup() == item->getGroup()) {
                    group = &entry;
                    break;
                }
            }
        }
        if (group != nullptr) {
            group->triggers.push_back(item);
            std::printf("+count = %i  %s  %s, %s\n", static_cast<int>(group->triggers.size()), item->getNodeName(),
                        deadWord(item), enabledWord(item));
            // A group already on show needs its count and colour rewritten; a waiting one is
            // written when it gets a slot.
            if (group->slot != nullptr) refreshLine(*group);
            continue;
        }
        Entry entry;
        if (const std::u16string* name = item->getDisplayName()) entry.text = *name;
        // An item already dead is listed as found and so takes no slot, while a disabled one still
        // gets a line.
        entry.state = item->isDead() ? kFound : (item->isEnabled() ? kEnabled : kDisabled);
        entry.triggers.push_back(item);
        // May move the whole vector, which is why the group pointer is looked up afresh for each
        // item.
        mEntries.push_back(entry);
        std::printf("push %s %s, %s\n", item->getNodeName(), deadWord(item), enabledWord(item));
    }
    std::fflush(stdout);
}

void HOSPanelBehaviour::assignSlots() {
    // Slots of lines still fading out count as used. With three slots and five entries, the first
    // three get lines; when the second is released, used is 2, the fourth entry takes slot index
    // 1, used becomes 3 and the fifth goes on waiting.
    size_t used = 0;
    for (const Entry& entry : mEntries) used += entry.slot != nullptr ? 1 : 0;
    for (Entry& entry : mEntries) {
        if (used >= mSlots.size()) break;
        if (entry.slot != nullptr || entry.state == kFound) continue;
        for (size_t s = 0; s < mSlots.size(); ++s) {
            QN::UIWidget* slot = mSlots[s];
            const bool taken = std::any_of(mEntries.begin(), mEntries.end(),
                                           [slot](const Entry& other) { return other.slot == slot; });
            if (taken) continue;
            entry.slot = slot;
            entry.fadeOut = mFadeOuts[s];
            entry.fadeOut->mPlaying = false;
            entry.fadeIn = mFadeIns[s];
            entry.fadeIn->setTime(0.0f);
            entry.fadeIn->mPlaying = true;
            // Applies the fade's starting alpha of 0 before the slot is made visible, so the new
            // text does not flash up at full strength.
            entry.fadeIn->update(0.0f);
            refreshLine(entry);
            slot->setVisible(true);
            ++used;
            break;
        }
    }
}

void HOSPanelBehaviour::refreshLine(Entry& entry) {
    // An emptied line keeps its last text while it fades; its slot stays taken until releaseSlot.
    if (entry.triggers.empty()) {
        if (entry.fadeOut != nullptr) {
            entry.fadeOut->setTime(0.0f);
            entry.fadeOut->mPlaying = true;
        }
        return;
    }
    if (entry.slot == nullptr) return;
    QN::UILabel* label = asLabel(entry.slot->findChild(mSlotTextName));
    if (label == nullptr) return;
    std::u16string text = entry.text;
    // The number counts the items still to find: three left read "name x3", and the last one reads
    // just "name".
    if (entry.triggers.size() > 1) {
        char suffix[24];
        std::snprintf(suffix, sizeof(suffix), " x%i", static_cast<int>(entry.triggers.size()));
        text += QN::toWideString(suffix);
    }
    label->setWideText(text);
    // One findable item is enough for the regular colour. Dimming for items off the screen is
    // added by update once the line has settled.
    const bool any = std::any_of(entry.triggers.begin(), entry.triggers.end(), findable);
    label->setTextColor(any ? mRegularColor : mLuminousColor);
}

void HOSPanelBehaviour::releaseSlot(Entry& entry, float dt) {
    // The slot is hidden before the alpha is restored, so the found text does not reappear.
    entry.slot->setVisible(false);
    entry.state = kFound;
    QN::Animation* fade = entry.fadeOut;
    // Its label is whole again for the next line, and the finished fade stays finished.
    fade->setTime(0.0f);
    fade->update(0.0f);
    // Puts the time past the end: with a total of 1.0 and a dt of 0.02 it is set to 1.02.
    fade->setTime(fade->getTotalDuration() + dt);
    fade->mPlaying = false;
    entry.fadeOut = nullptr;
    entry.fadeIn = nullptr;
    // Clearing the slot is what makes it free, since assignSlots judges by the entries' pointers
    // alone.
    entry.slot = nullptr;
}

// ---------------------------------------------------------------------------------------
// Every frame

bool HOSPanelBehaviour::isFullyOnScreen(const View* view, const HOSItemTrigger* trigger) {
    if (view == nullptr || trigger == nullptr) return false;
    QN::Vector2<float> corners[4];
    View::getTriggerCorners(view, trigger, corners);
    const QN::Vector2<float> workspace = workspaceSize();
    for (const QN::Vector2<float>& corner : corners) {
        const QN::Vector2<float> p = view->getTransform().transform(corner);
        // Points exactly on the workspace edge still count as inside; one corner beyond it is
        // enough to fail.
        if (p.x < 0.0f || p.x > workspace.x || p.y < 0.0f || p.y > workspace.y) return false;
    }
    return true;
}

QN::Color HOSPanelBehaviour::lineColor(const Entry& entry) const {
    bool any = false;
    bool shown = false;
    for (const HOSItemTrigger* trigger : entry.triggers) {
        // Disabled and dead items have no say in the colour, even when they are in sight.
        if (!findable(trigger)) continue;
        any = true;
        shown = shown || isFullyOnScreen(mView, trigger);
    }
    if (!any) return mLuminousColor;
    // One findable item fully in sight gives the full colour. If all are cut off or outside, alpha
    // is multiplied by 0.4, so 1.0 becomes 0.4.
    return shown ? mRegularColor : mRegularColor * QN::Color(1.0f, 1.0f, 1.0f, 0.4f);
}

void HOSPanelBehaviour::setLabelColor(const Entry& entry, const QN::Color& color) {
    // The entry must hold a slot; update checks this before calling.
    if (QN::UILabel* label = asLabel(entry.slot->findChild(mSlotTextName))) label->setTextColor(color);
}

bool HOSPanelBehaviour::isFading() const {
    return std::any_of(mEntries.begin(), mEntries.end(), [](const Entry& entry) {
        return entry.slot != nullptr && (running(entry.fadeOut) || running(entry.fadeIn));
    });
}

void HOSPanelBehaviour::update(float dt) {
    bool freed = false;
    for (Entry& entry : mEntries) {
        if (entry.fadeOut != nullptr && entry.fadeOut->mPlaying) {
            if (!entry.fadeOut->isFinished()) entry.fadeOut->update(dt);
            // Tested after the step above, so a fade that ends in this frame frees its slot in the
            // same frame.
            if (entry.fadeOut->isFinished() && entry.slot != nullptr) {
                releaseSlot(entry, dt);
                freed = true;
            }
        }
        if (running(entry.fadeIn)) entry.fadeIn->update(dt);
    }
    // Waits until the loop is over, so that all slots freed in this frame are shared out in entry
    // order and new fade-ins take their first step in the next frame.
    if (freed) assignSlots();
    for (const Entry& entry : mEntries) {
        // Colours follow the view every frame because scrolling can bring items in or out of
        // sight. Fading lines are left to their animations.
        if (entry.slot == nullptr || running(entry.fadeOut) || running(entry.fadeIn)) continue;
        setLabelColor(entry, lineColor(entry));
    }
}

}  // namespace HOG
