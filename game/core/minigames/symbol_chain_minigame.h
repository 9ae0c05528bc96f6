// The minigame of chains of symbols: symbols are clicked one after another, each next to the
// last, and a chain whose types spell a combination completes it; the glow nodes of the
// combinations the chain begins light up step by step. Solved when every combination is
// complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "minigames/minigame_base.h"

namespace HOG {

class QueueMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kShortFinishNameSize = 16;
    static constexpr size_t kLongClickSoundNameSize = 19;

    struct Symbol {
        SG::ISceneNode* node = nullptr;
        uint8_t selected = 0;
        QN::Rect rect;
        int32_t type = 0;
    };
    struct Glow {
        std::string nodeName;
        SG::ISceneNode* node = nullptr;
    };
    struct Combination {
        std::vector<int32_t> types;
        std::vector<Glow> glows;
        uint8_t done = 0;
    };
    // A symbol by its type and its place in that type's list.
    struct SymbolRef {
        int32_t type = -1;
        int32_t index = -1;
    };

    QueueMinigameViewExtension();

    void onActivate() override;
    void onUnload() override;
    void update(float dt) override;
    int32_t onMouseClick(const InputSnapshot& input) override;

    const std::vector<std::string>& getTypes() const { return mTypes; }
    const std::vector<std::vector<Symbol>>& getSymbols() const { return mSymbols; }
    const std::vector<Combination>& getCombinations() const { return mCombinations; }
    const std::vector<SymbolRef>& getChain() const { return mChain; }
    int32_t getChainLength() const { return mChainLength; }
    SymbolRef getLast() const { return mLast; }
    float getFinishDelay() const { return mFinishDelay; }
    int32_t getSelectFrame() const { return mSelectFrame; }
    int32_t getSelectCount() const { return mSelectCount; }
    const char* getLongClickSoundName() const { return mLongClickSoundName; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    Symbol* symbol(const SymbolRef& ref);
    bool isAdjacent(const Symbol& candidate) const;
    void take(int32_t type, int32_t index);
    void deselect(const SymbolRef& ref);
    void clearChain();
    void dimGlows(Combination& combination);
    bool testPrefix(Combination& combination);
    void testComplete(Combination& combination);

    float mFinishDelay = 3.0f;
    int32_t mSelectFrame = 10;
    int32_t mSelectCount = 5;
    std::vector<std::string> mTypes;
    std::vector<std::vector<Symbol>> mSymbols;
    std::vector<Combination> mCombinations;
    std::vector<std::string> mAnimNames;
    std::vector<SG::ISceneNode*> mAnimNodes;
    std::vector<SymbolRef> mChain;
    int32_t mChainLength = 0;
    SymbolRef mLast;
    char mLongClickSoundName[kLongClickSoundNameSize] = {};
};

}  // namespace HOG
