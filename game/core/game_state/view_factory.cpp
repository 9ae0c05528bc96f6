/*
 * Turns the rows of the view table into views with their triggers and extension, and later frees
 * them together. loadViews() clears the old set, builds the rows one by one, runs the view script
 * and then links neighbours, which are found by name and so need the views to exist. Triggers and
 * extensions are made through creator tables that the constructor fills, so registration must come
 * before a load. The objects live in fixed pools, and three pointer lists record what clear() has
 * to give back.
 */
#include "game_state/view_factory.h"

#include <cstring>
#include <string>

#include "foundation/fatal_error.h"
#include "game_lua_state.h"
#include "game_state/dialog_view_extension.h"
#include "game_state/hos_quest_view_extension.h"
#include "game_state/hos_view_extension.h"
#include "game_state/trigger_description.h"
#include "game_state/triggers.h"
#include "game_state/view_host.h"
#include "foundation/log_system.h"
#include "minigames/button_groups_minigame.h"
#include "minigames/button_sequence_minigame.h"
#include "minigames/colour_matching_minigame.h"
#include "minigames/cycling_buttons_minigame.h"
#include "minigames/drag_combination_minigame.h"
#include "minigames/gear_swap_minigame.h"
#include "minigames/group_swap_minigame.h"
#include "minigames/jigsaw_swap_puzzle_minigame.h"
#include "minigames/linked_circles_minigame.h"
#include "minigames/linked_switches_minigame.h"
#include "minigames/memory_pairs_minigame.h"
#include "minigames/paired_slider_minigame.h"
#include "minigames/pairwise_swap_minigame.h"
#include "minigames/path_rotation_minigame.h"
#include "minigames/right_place_minigame.h"
#include "minigames/right_zone_swap_minigame.h"
#include "minigames/rotating_pieces_minigame.h"
#include "minigames/slider_combination_minigame.h"
#include "minigames/sliding_tiles_minigame.h"
#include "minigames/staged_controls_minigame.h"
#include "minigames/swap_chains_minigame.h"
#include "minigames/symbol_chain_minigame.h"
#include "minigames/telescope_minigame.h"
#include "foundation/timer_manager.h"
#include "data_readers/xml_data_reader.h"

namespace HOG {

namespace {

// The position of a name is also its index in mExtensionCreators: "HOSViewExtension" stands at 5,
// so its creator is in slot 5. The names are compared exactly with "extensionName" of the view
// table, so renaming one here cuts off the data that uses it.
const char* const kExtensionClassNames[ViewFactory::kExtensionClassCount] = {
    "TestViewExtension",
    "KeyMinigameViewExtension",
    "PuzzleMinigameViewExtension",
    "CircleMinigameViewExtension",
    "PairesMinigameViewExtension",
    "HOSViewExtension",
    "RotationMiniGameViewExtension",
    "QueueMinigameViewExtension",
    "ButtonsMinigameViewExtension",
    "BQueueMinigameViewExtension",
    "SwapTypeMinigameViewExtension",
    "ChainsMinigameViewExtension",
    "ColorMinigameViewExtension",
    "RPuzzleMinigameViewExtension",
    "RightPlaceMinigameViewExtension",
    "SliderMinigameViewExtension",
    "RPairesMinigameViewExtension",
    "CombSliderMinigameViewExtension",
    "CombPuzzleMinigameViewExtension",
    "SuperSwapMinigameViewExtension",
    "SwapGroupsViewExtension",
    "HosQuestViewExtension",
    "TelescopeMinigameViewExtension",
    "LinkViewExtension",
    "DialogViewExtension",
    "PatnashkiViewExtension",
    "RightZoneViewExtension",
};

std::string readText(QN::XmlDataReader& reader, const char* key) {
    std::string value;
    // A failed read gives an empty string whatever the reader left behind, so callers can treat an
    // absent field like an empty one.
    if (!reader.getString(key, &value)) value.clear();
    return value;
}

}  // namespace

ViewFactory::ViewFactory() {
    mViewPool.init();
    mTriggerPool.init();
    mExtensionPool.init();
    // The lists reserve as many entries as the pools have slots, so filling them does not move
    // their storage.
    mViews.reserve(kMaxViews);
    mTriggers.reserve(kMaxTriggers);
    mExtensions.reserve(kMaxExtensions);
    // The allocator hands out pieces of the member array, so the views' state slots are bytes of
    // the factory itself.
    mVariantAllocator.setExternalBuffer(mVariantArena, kVariantArenaSize);
    registerTriggerClasses(*this);
    // Each call passes a lambda without captures, which converts to a plain function pointer. The
    // order of the calls is free because the slot is found by name; a name outside the table would
    // register nothing.
    setExtensionClass<TestViewExtension>("TestViewExtension");
    setExtensionClass<HOSViewExtension>("HOSViewExtension");
    setExtensionClass<HosQuestViewExtension>("HosQuestViewExtension");
    setExtensionClass<DialogViewExtension>("DialogViewExtension");
    setExtensionClass<BQueueMinigameViewExtension>("BQueueMinigameViewExtension");
    setExtensionClass<ButtonsMinigameViewExtension>("ButtonsMinigameViewExtension");
    setExtensionClass<ChainsMinigameViewExtension>("ChainsMinigameViewExtension");
    setExtensionClass<CircleMinigameViewExtension>("CircleMinigameViewExtension");
    setExtensionClass<ColorMinigameViewExtension>("ColorMinigameViewExtension");
    setExtensionClass<CombPuzzleMinigameViewExtension>("CombPuzzleMinigameViewExtension");
    setExtensionClass<CombSliderMinigameViewExtension>("CombSliderMinigameViewExtension");
    setExtensionClass<KeyMinigameViewExtension>("KeyMinigameViewExtension");
    setExtensionClass<LinkViewExtension>("LinkViewExtension");
    setExtensionClass<PairesMinigameViewExtension>("PairesMinigameViewExtension");
    setExtensionClass<RPairesMinigameViewExtension>("RPairesMinigameViewExtension");
    setExtensionClass<PuzzleMinigameViewExtension>("PuzzleMinigameViewExtension");
    setExtensionClass<QueueMinigameViewExtension>("QueueMinigameViewExtension");
    setExtensionClass<RotationMiniGameViewExtension>("RotationMiniGameViewExtension");
    setExtensionClass<RightPlaceMinigameViewExtension>("RightPlaceMinigameViewExtension");
    setExtensionClass<SwapTypeMinigameViewExtension>("SwapTypeMinigameViewExtension");
    setExtensionClass<SuperSwapMinigameViewExtension>("SuperSwapMinigameViewExtension");
    setExtensionClass<SwapGroupsViewExtension>("SwapGroupsViewExtension");
    setExtensionClass<SliderMinigameViewExtension>("SliderMinigameViewExtension");
    setExtensionClass<PatnashkiViewExtension>("PatnashkiViewExtension");
    setExtensionClass<RightZoneViewExtension>("RightZoneViewExtension");
    setExtensionClass<RPuzzleMinigameViewExtension>("RPuzzleMinigameViewExtension");
    setExtensionClass<TelescopeMinigameViewExtension>("TelescopeMinigameViewExtension");
}

// clear() has to come first: it gives objects back to the pools, which must still have their
// memory at that point.
ViewFactory::~ViewFactory() {
    clear();
    mViewPool.release();
    mTriggerPool.release();
    mExtensionPool.release();
}

// Indexes 0 to 26 give a name, while -1 or 27 gives null.
const char* ViewFactory::getExtensionClassName(int32_t index) {
    return index >= 0 && index < kExtensionClassCount ? kExtensionClassNames[index] : nullptr;
}

// The name must not be null, since strcmp() reads it. Registering the same name again replaces the
// earlier creator.
bool ViewFactory::setExtensionCreator(const char* name, ExtensionCreator creator) {
    for (int32_t i = 0; i < kExtensionClassCount; ++i) {
        if (std::strcmp(kExtensionClassNames[i], name) != 0) continue;
        mExtensionCreators[i] = creator;
        return true;
    }
    return false;
}

View* ViewFactory::allocateView() {
    View* view = mViewPool.construct<View>();
    if (view == nullptr) QN::reportAssert("QN", "Failed to allocate memory block on pool for View", "view_factory", 145);
    return view;
}

void ViewFactory::triggerPoolExhausted() {
    QN::reportAssert("QN", "Failed to allocate memory block on pool for ViewObject", "view_factory", 154);
}

void ViewFactory::extensionPoolExhausted() {
    QN::reportAssert("QN", "Failed to allocate memory block on pool for ViewExtension", "view_factory", 163);
}

// The block is not zeroed here; buildView() does that. At 12 bytes a view, a full pool of 256
// views needs 3072 of the arena's 4096 bytes, before any alignment padding.
void* ViewFactory::allocateVariantData() {
    void* data = mVariantAllocator.alloc(kVariantDataSize);
    if (data == nullptr) {
        QN::reportAssert("QN", "Failed to allocate memory block on linear allocator for VariantData", "view_factory", 180);
    }
    return data;
}

void ViewFactory::freeView(View* view) { mViewPool.destroy(view); }
void ViewFactory::freeTrigger(IBaseAreaTrigger* trigger) { mTriggerPool.destroy(trigger); }
void ViewFactory::freeExtension(IViewExtension* extension) { mExtensionPool.destroy(extension); }

// The result is 0 only if there is a Lua state and the script returns 0. A missing state or
// another script result gives 1, although the views are then built and stay available.
int32_t ViewFactory::loadViews() {
    // Pointers to views, triggers and extensions from an earlier load are invalid from here on. If
    // the table then fails to open, the database is left empty and marked as not loaded.
    clear();
    QN::QTimer timer;
    QN::XmlDataReader reader;
    if (!reader.load("views_xml", "default") || !reader.openTable("views")) {
        QN::log("Failed to load views.xml");
        return 1;
    }
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) buildView(*it);
    reader.closeTable();
    GameLuaState* lua = hostLuaState();
    const int32_t result = lua != nullptr && lua->runScript("views_lua") == 0 ? 0 : 1;
    // The timer counts seconds, so 0.25 is logged as 250.00. The figure covers building and the
    // script; loadNeighbours() logs its own time.
    QN::log("Views loaded in %.2f msecs", static_cast<double>(timer.getElapsed() * 1000.0f));
    loadNeighbours();
    mLoaded = 1;
    return result;
}

// Copies one row into a description, then builds in a fixed order: the view, its state slots, its
// extension and last its triggers.
void ViewFactory::buildView(QN::XmlDataReader& reader) {
    ViewDescription description;
    description.name = readText(reader, "name");
    description.backgroundFile = readText(reader, "backgroundFile");
    description.backgroundTable = readText(reader, "backgroundTable");
    int id = 0;
    // A number that cannot be read becomes 0, and position and size below become (0,0), so the
    // description holds no leftover values.
    description.id = reader.getInt("id", &id) ? id : 0;
    if (!reader.getVector2("position", &description.position)) description.position = QN::Vector2<float>(0.0f, 0.0f);
    if (!reader.getVector2("size", &description.size)) description.size = QN::Vector2<float>(0.0f, 0.0f);
    description.uiFile = readText(reader, "uiFile");
    description.uiTable = readText(reader, "uiTable");
    description.sceneFile = readText(reader, "sceneFile");
    const std::string extensionName = readText(reader, "extensionName");
    const std::string extensionConfigFile = readText(reader, "extensionConfigFile");
    bool flag = false;
    // The setting becomes 1 just when the field was read and is true; an absent field gives 0.
    description.closeViewOnOutsideAreaClick = reader.getBool("CloseViewOnOutsideAreaClick", &flag) && flag ? 1 : 0;
    flag = false;
    description.doNotUnloadResources = reader.getBool("doNotUnloadResources", &flag) && flag ? 1 : 0;
    int type = 0;
    description.type = reader.getInt("type", &type) ? type : 0;

    View* view = allocateView();
    void* slots = allocateVariantData();
    // After clear() the arena hands out the same bytes again, so without this a reloaded view
    // would start with slot values of the previous load.
    std::memset(slots, 0, kVariantDataSize);
    view->getStateSlots().setData(slots);
    // From here clear() frees the view, as it frees what the list holds.
    mViews.push_back(view);
    view->initFromDescription(description);
    if (!extensionName.empty()) createExtension(extensionConfigFile.c_str(), view, extensionName.c_str());
    buildTriggers(reader, view);
}

// A row without this table simply gives a view without triggers. The view must already have its
// id, which is copied into each description.
void ViewFactory::buildTriggers(QN::XmlDataReader& reader, View* view) {
    if (!reader.openTable("areaTriggers")) return;
    const float scale = hostGlobalTriggersScale();
    TriggerDescription description;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        // One description serves the whole loop, so it is reset before each row. The view id is
        // set after the reset, which would otherwise be free to wipe it.
        description.reset();
        description.viewId = view->getId();
        description.read(*it);
        // The scale applies to the size and leaves the position as read: 100 by 40 at a scale of
        // 1.5 becomes 150 by 60.
        description.size = QN::Vector2<float>(description.size.x * scale, description.size.y * scale);
        // The type indexes mTriggerCreators, so it must be 0 to 5. A row with type 6 is logged and
        // skipped, and the rows after it are still built.
        if (description.type < 0 || description.type >= kTriggerTypeCount) {
            QN::log("ERROR: Bad trigger ID specified: location: %i, id %i, type %i ", description.viewId,
                    description.triggerID, description.type);
            continue;
        }
        TriggerCreator creator = mTriggerCreators[description.type];
        if (creator == nullptr) continue;
        // The creator takes a slot of the trigger pool, and running out there does not return, so
        // the pointer needs no null check.
        IBaseAreaTrigger* trigger = creator(*this);
        trigger->initCommon(description);
        view->addTrigger(trigger);
        // The view gets the trigger for its own use, but freeing goes through this list.
        mTriggers.push_back(trigger);
    }
    reader.closeTable();
}

// The name must not be null, as it is both compared and logged. When no extension results, the
// view is left untouched.
IViewExtension* ViewFactory::createExtension(const char* configurationFile, View* view, const char* name) {
    IViewExtension* extension = nullptr;
    for (int32_t i = 0; i < kExtensionClassCount; ++i) {
        if (std::strcmp(kExtensionClassNames[i], name) != 0) continue;
        // A table name without a registered class gives no extension.
        if (mExtensionCreators[i] != nullptr) extension = mExtensionCreators[i](*this);
        break;
    }
    QN::log("EXTENSION NAME %s", name);
    if (extension == nullptr) return nullptr;
    // The extension and the view are linked in both directions before loadConfig(), so the
    // configuration code can already reach the view through mView.
    view->setExtension(extension);
    extension->mView = view;
    extension->loadConfig(configurationFile);
    mExtensions.push_back(extension);
    return extension;
}

// Works on views that are already built. Names that match no view are skipped without a log line,
// and too many neighbours are logged without changing the result.
int32_t ViewFactory::loadNeighbours() {
    QN::QTimer timer;
    QN::XmlDataReader reader;
    if (!reader.load("view_neighbors_xml", "default")) {
        QN::log("Failed to load view neighbors list");
        return 1;
    }
    if (!reader.openTable("views")) return 1;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        // The temporary string lives until the end of this statement, long enough for findView()
        // to compare it.
        View* view = findView(readText(*it, "name").c_str());
        // The table is opened just when the view was found, so this continue leaves no inner table
        // open. The inner table uses the same reader and has to be closed before the outer loop
        // goes on.
        if (view == nullptr || !reader.openTable("neighbors")) continue;
        for (QN::XmlDataReader::Iterator n = reader.begin(); n != reader.end(); ++n) {
            View* neighbour = findView(readText(*n, "name").c_str());
            if (neighbour == nullptr) continue;
            if (!view->addNeighbour(neighbour)) QN::log("ERROR: View neighbor count is too much!");
        }
        reader.closeTable();
    }
    reader.closeTable();
    QN::log("View neighbors information loaded in: %.2f msecs", static_cast<double>(timer.getElapsed() * 1000.0f));
    return 0;
}

// Scans the list from the front with an exact, case-sensitive comparison, so the cost grows with
// the number of views.
View* ViewFactory::findView(const char* name) const {
    if (name == nullptr) return nullptr;
    for (View* view : mViews) {
        if (std::strcmp(view->getName(), name) == 0) return view;
    }
    return nullptr;
}

// The lists are emptied along with the objects so that no freed pointer stays in them. It can run
// on an empty database, as in the first load.
void ViewFactory::clear() {
    for (View* view : mViews) freeView(view);
    mViews.clear();
    for (IBaseAreaTrigger* trigger : mTriggers) freeTrigger(trigger);
    mTriggers.clear();
    for (IViewExtension* extension : mExtensions) freeExtension(extension);
    mExtensions.clear();
    // Fresh lists, so the next load takes slots 0, 1, 2, ... in the same order again.
    mViewPool.init();
    mTriggerPool.init();
    mExtensionPool.init();
    // Takes back the state slots of all views at once, so it comes after the views that point to
    // them are freed.
    mVariantAllocator.reset();
    mLoaded = 0;
}

}  // namespace HOG
