// The view database: views, their triggers and extensions built from "views_xml" into
// fixed pools, the generated handlers of "views_lua", the neighbours of
// "view_neighbors_xml", and lookups by name.
#pragma once

#include <cstdint>
#include <vector>

#include "game_state/base_area_trigger.h"
#include "game_state/pool.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "foundation/linear_allocator.h"

namespace QN {
class XmlDataReader;
}

namespace HOG {

class ViewFactory {
public:
    static constexpr int32_t kMaxViews = 256;
    static constexpr int32_t kMaxTriggers = 2048;
    static constexpr int32_t kMaxExtensions = 64;
    // The save game keeps triggers as records of this size, so every class must fit one.
    static constexpr size_t kTriggerSlotSize = 768;
    static constexpr size_t kExtensionSlotSize = 512;
    static constexpr size_t kVariantArenaSize = 4096;
    static constexpr size_t kVariantDataSize = VariantDataProvider<3, 4>::kBytes;
    static constexpr int32_t kTriggerTypeCount = 6;
    static constexpr int32_t kExtensionClassCount = 27;

    using ViewPool = Pool<kMaxViews, poolSlotSizeFor(sizeof(View))>;
    using TriggerPool = Pool<kMaxTriggers, kTriggerSlotSize>;
    using ExtensionPool = Pool<kMaxExtensions, kExtensionSlotSize>;
    using TriggerCreator = IBaseAreaTrigger* (*)(ViewFactory& factory);
    using ExtensionCreator = IViewExtension* (*)(ViewFactory& factory);

    ViewFactory();
    ~ViewFactory();
    ViewFactory(const ViewFactory&) = delete;
    ViewFactory& operator=(const ViewFactory&) = delete;

    // 0 when everything was built and "views_lua" ran; 1 when "views_xml" or its list does
    // not open; otherwise the script's result.
    int32_t loadViews();
    // 0, or 1 when "view_neighbors_xml" or its list does not open.
    int32_t loadNeighbours();
    // The first view in creation order with exactly that name, or null.
    View* findView(const char* name) const;
    // The first class of the table with that name, built and configured; null (after the
    // log line) when the name matches none.
    IViewExtension* createExtension(const char* configurationFile, View* view, const char* name);
    void clear();

    // Builds each class in a slot of its pool; running out is fatal.
    View* allocateView();
    template <typename T>
    T* allocateTrigger() {
        T* trigger = mTriggerPool.construct<T>();
        if (trigger == nullptr) triggerPoolExhausted();
        return trigger;
    }
    template <typename T>
    T* allocateExtension() {
        T* extension = mExtensionPool.construct<T>();
        if (extension == nullptr) extensionPoolExhausted();
        return extension;
    }
    // The 12 bytes of a view's state slots, from the arena.
    void* allocateVariantData();
    void freeView(View* view);
    void freeTrigger(IBaseAreaTrigger* trigger);
    void freeExtension(IViewExtension* extension);

    // The class built for a trigger "type" (0 to 5); a type without a class builds nothing.
    template <typename T>
    void setTriggerClass(int32_t type) {
        mTriggerCreators[type] = [](ViewFactory& factory) -> IBaseAreaTrigger* { return factory.allocateTrigger<T>(); };
    }
    // The class behind one name of the extension table; false when the name is not in it.
    template <typename T>
    bool setExtensionClass(const char* name) {
        return setExtensionCreator(
            name, [](ViewFactory& factory) -> IViewExtension* { return factory.allocateExtension<T>(); });
    }
    static const char* getExtensionClassName(int32_t index);

    const std::vector<View*>& getViews() const { return mViews; }
    const std::vector<IBaseAreaTrigger*>& getTriggers() const { return mTriggers; }
    const std::vector<IViewExtension*>& getExtensions() const { return mExtensions; }
    bool isLoaded() const { return mLoaded != 0; }
    const ViewPool& getViewPool() const { return mViewPool; }
    const TriggerPool& getTriggerPool() const { return mTriggerPool; }
    // The save loader restores the pool's free list and the arena's bytes.
    TriggerPool& getTriggerPool() { return mTriggerPool; }
    unsigned char* getVariantArena() { return mVariantArena; }
    const ExtensionPool& getExtensionPool() const { return mExtensionPool; }
    const unsigned char* getVariantArena() const { return mVariantArena; }
    size_t getVariantDataUsed() const { return mVariantAllocator.getUsed(); }

private:
    void buildView(QN::XmlDataReader& reader);
    void buildTriggers(QN::XmlDataReader& reader, View* view);
    bool setExtensionCreator(const char* name, ExtensionCreator creator);
    [[noreturn]] static void triggerPoolExhausted();
    [[noreturn]] static void extensionPoolExhausted();

    ViewPool mViewPool;
    TriggerPool mTriggerPool;
    ExtensionPool mExtensionPool;
    std::vector<View*> mViews;
    std::vector<IBaseAreaTrigger*> mTriggers;
    std::vector<IViewExtension*> mExtensions;
    QN::LinearAllocator mVariantAllocator;
    alignas(8) unsigned char mVariantArena[kVariantArenaSize] = {};
    uint8_t mLoaded = 0;
    TriggerCreator mTriggerCreators[kTriggerTypeCount] = {};
    ExtensionCreator mExtensionCreators[kExtensionClassCount] = {};
};

}  // namespace HOG
