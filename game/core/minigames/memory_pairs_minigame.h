// The memory game: cards turn face up two at a time; a pair of one id stays open and plays
// away, two different cards turn back after a while. Won when at most one card is left.
#pragma once

#include <string>
#include <vector>

#include "foundation/rect.h"
#include "minigames/minigame_base.h"

namespace HOG {

class PairesMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kCardNameSize = 64;

    struct Card {
        SG::ISceneNode* node = nullptr;
        int32_t id = 0;
        QN::Rect rect;
        uint8_t open = 0;
        // At most kCardNameSize - 1 characters.
        std::string nodeName;
        uint8_t matched = 0;
    };

    PairesMinigameViewExtension();

    // A left release opens the card under it while no second card is open: 1 then, else 0.
    int32_t onMouseClick(const InputSnapshot& input) override;
    // The open pair is resolved first; the finish node's start adds finishTime to the lock
    // timer, and once it has played the cards are taken off.
    void update(float dt) override;

    const std::vector<Card>& getCards() const { return mCards; }
    int32_t getOpenFrame() const { return mOpenFrame; }
    int32_t getBlockedFrame() const { return mBlockedFrame; }
    float getVisibleTime() const { return mVisibleTime; }
    float getPairTimer() const { return mPairTimer; }
    int32_t getFirst() const { return mFirst; }
    int32_t getSecond() const { return mSecond; }

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    void resolve(float dt);
    void endTurn();

    int32_t mOpenFrame = 0;
    float mVisibleTime = 0.0f;
    std::vector<Card> mCards;
    int32_t mFirst = -1, mSecond = -1;
    int32_t mFirstId = -1, mSecondId = -1;
    int32_t mBlockedFrame = 0;
    float mPairTimer = 0.0f;
};

}  // namespace HOG
