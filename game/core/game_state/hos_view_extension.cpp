/*
 * Keeps a limited list of a view's hidden-object items to find and tops it up as they are found.
 * Activation clears the list and refill builds it; a done message for an item then starts its
 * vanishing effect, takes it off the list and refills again. In each frame update turns the view's
 * click result into a miss count, and finishes the scene when the list is empty. The limits start
 * from base values shared by the scenes, which a scene's own file may override.
 */
#include "game_state/hos_view_extension.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "data_readers/xml_data_reader.h"
#include "event_sound_player.h"
#include "foundation/log_system.h"
#include "game_lua_state.h"
#include "game_state/base_area_trigger.h"
#include "game_state/hos_item_found_effect.h"
#include "game_state/trigger_world.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_host.h"
#include "lua_api/lua_integration.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "scene/scene_node.h"
#include "scene/sprite_scene_node.h"

namespace HOG {

namespace {

// Program-wide: read by the first scene of a run.
HOSViewExtension::BaseValues sBaseValues;
bool sBaseValuesRead = false;
// A missing penalty effect file is said once a run.
std::atomic<bool> sMissingEffectLogged{false};

constexpr const char* kSection = "HOSConfig";

// Null for a null trigger or one of another type; the type test is what makes the static_cast
// valid.
HOSItemTrigger* asItem(IBaseAreaTrigger* trigger) {
    if (trigger == nullptr || trigger->getType() != static_cast<int32_t>(TriggerType::TT_HOS_ITEM)) return nullptr;
    return static_cast<HOSItemTrigger*>(trigger);
}

// Groups 3 and 35 are one group here: the set has 32 places.
uint32_t groupBit(int32_t group) { return 1u << (static_cast<uint32_t>(group) % 32u); }

void copyName(char* field, const std::string& text) {
    copyFixedText(field, HOSViewExtension::kParticleNameSize, text.c_str());
}

// The keys a section has replace what values and penaltyParticle held.
void readSection(QN::XmlDataReader& reader, HOSViewExtension::BaseValues* values, char* penaltyParticle) {
    std::string text;
    reader.getKept("maxActiveItems", &values->maxActiveItems);
    reader.getKept("clickPenaltyTime", &values->clickPenaltyTime);
    reader.getKept("maxClickMissNumToPenalty", &values->maxClickMissNumToPenalty);
    if (reader.getString("penaltyParticle", &text)) copyName(penaltyParticle, text);
}

}  // namespace

HOSViewExtension::HOSViewExtension() {
    if (ViewHost* host = ViewHost::get()) {
        if (GameMessageDispatcher* dispatcher = host->getMessageDispatcher()) dispatcher->addListener(this);
    }
    copyName(mPenaltyParticle, kDefaultPenaltyParticle);
    if (!sBaseValuesRead) {
        // Set before the load, so a missing file is not tried again by the next scene, which
        // starts from the built-in values.
        sBaseValuesRead = true;
        QN::XmlDataReader reader;
        if (reader.load("hos_base_config_xml", "default") && reader.openTable(kSection)) {
            readSection(reader, &sBaseValues, mPenaltyParticle);
            reader.closeTable();
        }
    }
    applyBaseValues();
    reset();
}

// The base listener leaves the dispatcher.
HOSViewExtension::~HOSViewExtension() = default;

const HOSViewExtension::BaseValues& HOSViewExtension::getBaseValues() { return sBaseValues; }

void HOSViewExtension::forgetBaseValues() {
    sBaseValues = BaseValues();
    sBaseValuesRead = false;
    sMissingEffectLogged.store(false);
}

void HOSViewExtension::applyBaseValues() {
    mMaxActiveItems = sBaseValues.maxActiveItems;
    mClickPenaltyTime = sBaseValues.clickPenaltyTime;
    mMaxClickMissNumToPenalty = sBaseValues.maxClickMissNumToPenalty;
}

void HOSViewExtension::loadConfig(const char* configurationFile) {
    QN::XmlDataReader reader;
    if (configurationFile == nullptr || !reader.load(configurationFile, "default") || !reader.openTable(kSection)) {
        applyBaseValues();
        reset();
        return;
    }
    // A key the scene's file leaves out keeps its base value.
    BaseValues values = sBaseValues;
    readSection(reader, &values, mPenaltyParticle);
    reader.closeTable();
    mMaxActiveItems = values.maxActiveItems;
    mClickPenaltyTime = values.clickPenaltyTime;
    mMaxClickMissNumToPenalty = values.maxClickMissNumToPenalty;
}

// Clears the items' marks as well as the list, because refill passes over any item still marked
// active. Without a view only the counters and the list are cleared. Clearing mFinishedOnce lets
// update finish the scene again.
void HOSViewExtension::reset() {
    mActiveCount = 0;
    mRemainingCount = 0;
    mMissCount = 0;
    mFinishedOnce = 0;
    std::fill(std::begin(mActiveItems), std::end(mActiveItems), nullptr);
    if (mView == nullptr) return;
    for (IBaseAreaTrigger* trigger : mView->getTriggers()) {
        if (HOSItemTrigger* item = asItem(trigger)) item->setActive(false);
    }
}

// The caller makes sure that mActiveCount is below kMaxActiveItems; there is no test here. The Lua
// handler is optional and runs when the item is already marked and listed.
void HOSViewExtension::appendActiveItem(HOSItemTrigger* item) {
    item->setActive(true);
    mActiveItems[mActiveCount++] = item;
    const std::string handler =
        GameLuaState::triggerHandlerName(item->getViewId(), item->getTriggerId(), "onActivatedInHOS");
    GameLuaState* lua = hostLuaState();
    if (lua != nullptr && lua->hasFunction(handler.c_str())) lua->callFunction(handler.c_str());
}

// The limit counts units, not items: an item with a negative group is one unit, and a whole group
// is one however many items it has. With a limit of 3 and groups -1, 2, -1, 2 in the view's order,
// pass 1 stops after the third item and pass 2 adds the fourth, so four items are listed.
void HOSViewExtension::refill() {
    if (mView == nullptr) return;
    const std::vector<IBaseAreaTrigger*>& triggers = mView->getTriggers();
    // Units already listed are counted first, so a refill only fills the places that are free. The
    // group set carries on into passes 1 and 2.
    uint32_t groups = 0;
    int32_t units = 0;
    for (int32_t i = 0; i < mActiveCount; ++i) {
        const int32_t group = mActiveItems[i]->getGroup();
        if (group < 0) {
            ++units;
        } else if ((groups & groupBit(group)) == 0) {
            groups |= groupBit(group);
            ++units;
        }
    }
    // Pass 1: new units in the view's order. A dead item is marked and takes no unit.
    for (IBaseAreaTrigger* trigger : triggers) {
        if (units >= mMaxActiveItems || mActiveCount >= kMaxActiveItems) break;
        HOSItemTrigger* item = asItem(trigger);
        if (item == nullptr || item->isActive()) continue;
        item->setActive(true);
        if (item->isDead()) continue;
        const int32_t group = item->getGroup();
        // Worked out before the group's bit is set below; afterwards a grouped item would never
        // look like a new unit.
        const bool newUnit = group < 0 || (groups & groupBit(group)) == 0;
        if (group >= 0) groups |= groupBit(group);
        appendActiveItem(item);
        if (newUnit) ++units;
    }
    // Pass 2: the rest of every group that is listed comes with it.
    for (IBaseAreaTrigger* trigger : triggers) {
        if (mActiveCount >= kMaxActiveItems) break;
        HOSItemTrigger* item = asItem(trigger);
        if (item == nullptr || item->isActive() || item->isDead() || item->getGroup() < 0) continue;
        if ((groups & groupBit(item->getGroup())) == 0) continue;
        appendActiveItem(item);
    }
    // Kept sorted by group; within a group the view's order stays.
    std::stable_sort(mActiveItems, mActiveItems + mActiveCount,
                     [](const HOSItemTrigger* a, const HOSItemTrigger* b) { return a->getGroup() < b->getGroup(); });
    // Pass 3: what an item names is usable exactly while the item is listed.
    TriggerWorld* world = TriggerWorld::get();
    mRemainingCount = 0;
    for (IBaseAreaTrigger* trigger : triggers) {
        HOSItemTrigger* item = asItem(trigger);
        if (item == nullptr) continue;
        // Counts items that are not dead whether listed or not, so it can be above mActiveCount.
        if (!item->isDead()) ++mRemainingCount;
        for (int32_t r = 0; r < item->getRelatedCount(); ++r) {
            IBaseAreaTrigger* related = mView->findTrigger(item->getRelated(r));
            if (related == nullptr) continue;
            // The mark decides here, not the list. removeActiveItem leaves a found item's mark as
            // it is, so what the item names stays enabled after it has left the list.
            related->setEnabled(item->isActive());
            if (world != nullptr) world->notifyTriggerChanged(related);
        }
    }
    // Sent last, so a listener that asks for the items sees the sorted list and the new count.
    if (ViewHost* host = ViewHost::get()) host->sendMessage(GameMessage(GMT_HOS_LIST_CHANGED));
}

void HOSViewExtension::onActivate() {
    reset();
    refill();
}

void HOSViewExtension::onLoad() {
    onUnload();
    QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr();
    if (mPenaltyParticle[0] == '\0' || particles == nullptr) return;
    mPenaltyEffect = particles->createEffect(mPenaltyParticle, false);
    if (mPenaltyEffect == nullptr) {
        if (!sMissingEffectLogged.exchange(true)) {
            QN::log("HOS: no penalty effect %s; the penalty shows nothing", mPenaltyParticle);
        }
        return;
    }
    // Still until a penalty restarts it.
    mPenaltyEffect->setStarted(false);
}

void HOSViewExtension::onUnload() {
    if (mPenaltyEffect == nullptr) return;
    if (QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr()) particles->releaseEffect(mPenaltyEffect);
    mPenaltyEffect = nullptr;
}

int32_t HOSViewExtension::onMouseClick(const InputSnapshot&) {
    mInputSeen = 1;
    // With a limit of 5 the fifth counted miss starts the penalty effect, and a sixth brings the
    // count to 6, from where clicks are swallowed.
    return mMissCount > static_cast<uint32_t>(mMaxClickMissNumToPenalty) ? 2 : 0;
}

void HOSViewExtension::render() {
    if (HOSItemDisapperenceEffectManager* effects = HOSItemDisapperenceEffectManager::getInstancePtr()) {
        effects->render();
    }
    if (mPenaltyEffect != nullptr) mPenaltyEffect->render();
}

void HOSViewExtension::update(float dt) {
    if (mView == nullptr) return;
    updatePenalty(dt);
    if (HOSItemDisapperenceEffectManager* effects = HOSItemDisapperenceEffectManager::getInstancePtr()) {
        effects->update(dt);
    }
    if (mPenaltyEffect != nullptr) mPenaltyEffect->update(dt);
    // onMessage refills right after taking an item off, so a found item leaves the list empty only
    // when no other could be added.
    if (mFinishedOnce == 0 && mActiveCount == 0) {
        finish();
        mFinishedOnce = 1;
    }
}

// Misses count only in hard mode, though the miss sound does not depend on it. The count stops at
// one above the limit; a click result of 1 clears it, and so does the penalty time running out.
void HOSViewExtension::updatePenalty(float dt) {
    mPenaltySeconds += dt;
    // The view's result stays until its next input; only a frame whose input reached the
    // extension has a click of its own.
    const int32_t click = mInputSeen != 0 ? mView->getLastInputResult() : 0;
    mInputSeen = 0;
    const uint32_t limit = static_cast<uint32_t>(mMaxClickMissNumToPenalty);
    const uint32_t before = mMissCount;
    if (mMissCount <= limit && click == 2) {
        ViewHost* host = ViewHost::get();
        if (host != nullptr && host->isHardMode()) ++mMissCount;
        EventSoundPlayer::playTask(SoundEventType::HOS_MISS);
    } else if (click == 1) {
        mMissCount = 0;
    }
    if (before < limit && mMissCount >= limit) {
        // The seconds run on in every call, penalty or not. Without this reset the last test below
        // could see a long time and clear the count in the same frame that reached the limit.
        mPenaltySeconds = 0.0f;
        if (mPenaltyEffect != nullptr) mPenaltyEffect->restart();
    }
    if (mMissCount >= limit && mPenaltySeconds > mClickPenaltyTime) mMissCount = 0;
}

void HOSViewExtension::onMessage(const GameMessage& message) {
    if (message.type != GMT_HOS_ITEM_TRIGGER_DONE || mView == nullptr) return;
    HOSItemTrigger* item = asItem(static_cast<IBaseAreaTrigger*>(message.object));
    if (item == nullptr || item->getViewId() != mView->getId()) return;
    startItemFoundEffect(item);
    // Removal comes before refill so that the freed place can be used; the found item is not
    // listed again while its active mark is set.
    removeActiveItem(item);
    refill();
}

void HOSViewExtension::startItemFoundEffect(HOSItemTrigger* item) {
    const char* name = item->getNodeName();
    if (name[0] == '\0' || mView->getScene() == nullptr) return;
    LuaIntegration::setNodeEnable(static_cast<uint32_t>(mView->getId()), name, false);
    // The streamer may be unloading the scene: then the item goes without an effect.
    if (mView->getMutex().tryLock() != 0) return;
    // Asked again under the lock, since the scene may have gone since the first test.
    SG::ISceneNode* scene = mView->isLoaded() ? mView->getScene() : nullptr;
    SG::ISceneNode* node = scene != nullptr ? SG::findNode(name, scene) : nullptr;
    if (node != nullptr) {
        node->setPosZ(0.0f);
        auto* sprite = dynamic_cast<SG::SpriteSceneNode*>(node);
        HOSItemDisapperenceEffectManager* effects = HOSItemDisapperenceEffectManager::getInstancePtr();
        if (sprite != nullptr && effects != nullptr) {
            effects->start(sprite->getSprite(), sprite->getWorldPosition(), sprite->getWorldPivot(),
                           sprite->getWorldRotation());
        }
    }
    // Everything past a successful tryLock must reach this line, so the cases above are nested and
    // do not return early.
    mView->getMutex().unlock();
}

void HOSViewExtension::removeActiveItem(HOSItemTrigger* item) {
    for (int32_t i = 0; i < mActiveCount; ++i) {
        if (mActiveItems[i] != item) continue;
        // Shifting keeps the group order that refill sorted. With four items and i = 1, items 2
        // and 3 move to places 1 and 2, place 3 becomes null and the count becomes 3.
        std::copy(mActiveItems + i + 1, mActiveItems + mActiveCount, mActiveItems + i);
        mActiveItems[--mActiveCount] = nullptr;
        return;
    }
}

}  // namespace HOG
