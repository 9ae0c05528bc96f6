/*
 * Runs a puzzle in which a released click adds a symbol to a chain, and the chain is compared from
 * its start with each combination's list of types. readConfig fills the type, combination, glow
 * and animation names; onActivate needs them to find the nodes and build the symbol lists. Each
 * click then goes from hit test to take(), and from there to testPrefix and testComplete, which
 * light glows and set the done marks. update polls those marks through isSolved and runs the
 * finish. The chain stores indexes into mSymbols, not pointers.
 */
#include "minigames/symbol_chain_minigame.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/trigger_world.h"
#include "scene/scene_node.h"

namespace HOG {

namespace {

constexpr float kProbeStep = 5.0f;
// Far beyond any symbol on a screen; a node of an absurd size cannot stall the click.
constexpr int32_t kMostProbes = 4096;

}  // namespace

QueueMinigameViewExtension::QueueMinigameViewExtension() : MinigameViewExtension("QueueMinigameViewExtension") {}

void QueueMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    // This puzzle keeps a shorter finish name and a longer click-sound name than the others.
    mFinishName[kShortFinishNameSize - 1] = '\0';
    std::string text;
    if (!reader.getString("clickSound", &text)) text.clear();
    copyFixedText(mLongClickSoundName, sizeof(mLongClickSoundName), text.c_str());
    reader.getKept("finishDelay", &mFinishDelay);
    reader.getKept("selectFrame", &mSelectFrame);
    reader.getKept("selectCount", &mSelectCount);

    // A table absent from the config leaves its list empty instead of keeping entries from an
    // earlier read, and the combinations, which are appended one by one, do not pile up.
    mTypes.clear();
    mCombinations.clear();
    mAnimNames.clear();
    mChain.clear();
    mChainLength = 0;
    mLast = SymbolRef();
    if (reader.openTable("types")) {
        mTypes = readTextList(reader);
        reader.closeTable();
    }
    // Must be read before symbolsGlow, whose entries attach to combinations that already exist.
    if (reader.openTable("combinations")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Combination combination;
            for (QN::XmlDataReader::Iterator step = reader.begin(); step != reader.end(); ++step) {
                // A type number is a position in the "types" table: steps 0, 2, 1 ask for a symbol
                // of the first listed type, then the third, then the second.
                int32_t type = 0;
                (*step).getInt(nullptr, &type, false);
                combination.types.push_back(type);
            }
            mCombinations.push_back(std::move(combination));
        }
        reader.closeTable();
    }
    if (reader.openTable("symbolsGlow")) {
        // Matched to the combinations by index; glows of no combination are left out.
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            const size_t k = static_cast<size_t>(it.getIndex());
            const std::vector<std::string> names = readTextList(reader);
            if (k >= mCombinations.size()) continue;
            for (const std::string& name : names) mCombinations[k].glows.push_back(Glow{name, nullptr});
        }
        reader.closeTable();
    }
    // Name k belongs to combination k; testComplete picks the animation by that index.
    if (reader.openTable("combinationAnim")) {
        mAnimNames = readTextList(reader);
        reader.closeTable();
    }
}

// Turns the configured names into nodes of the current scene. The done marks are left alone, so a
// combination completed earlier stays completed after another activation.
void QueueMinigameViewExtension::onActivate() {
    SG::ISceneNode* root = getSceneRoot();
    if (root == nullptr) return;
    mFinishNode = mFinishName[0] != '\0' ? findNode(mFinishName) : nullptr;
    mClickSoundNode = mLongClickSoundName[0] != '\0' ? findNode(mLongClickSoundName) : nullptr;
    restFinishAndClickNodes();

    // The symbols are made afresh every time, so a second activation never lists them
    // twice; the chain pointed into the old records and starts empty.
    mSymbols.assign(mTypes.size(), std::vector<Symbol>());
    mChain.clear();
    mChainLength = 0;
    mLast = SymbolRef();
    for (size_t t = 0; t < mTypes.size(); ++t) {
        SG::ISceneNode* typeNode = mTypes[t].empty() ? nullptr : findNode(mTypes[t].c_str());
        // A type without a node keeps its empty list, so the types after it keep their numbers and
        // still match the combinations.
        if (typeNode == nullptr) continue;
        for (unsigned i = 0; i < typeNode->getChildCount(); ++i) {
            SG::ISceneNode* child = typeNode->getChild(i);
            child->stop(true);
            Symbol symbol;
            symbol.node = child;
            // The rect is taken once here and serves both the hit test and the adjacency probe.
            symbol.rect = hitRect(child);
            symbol.type = static_cast<int32_t>(t);
            mSymbols[t].push_back(symbol);
        }
    }
    for (Combination& combination : mCombinations) {
        for (Glow& glow : combination.glows) {
            glow.node = glow.nodeName.empty() ? nullptr : findNode(glow.nodeName.c_str());
            if (glow.node != nullptr) glow.node->setEnabled(false);
        }
    }
    mAnimNodes.clear();
    for (const std::string& name : mAnimNames) {
        SG::ISceneNode* anim = name.empty() ? nullptr : SG::findNode(name, root);
        if (anim != nullptr) anim->stop(true);
        // Null is stored too: dropping a missing node would shift the later animations onto the
        // wrong combinations.
        mAnimNodes.push_back(anim);
    }
}

// Empties each type's list but keeps the outer size. References still in the chain then fall out
// of range, and symbol() answers null for them.
void QueueMinigameViewExtension::onUnload() {
    for (std::vector<Symbol>& symbols : mSymbols) symbols.clear();
}

// Resolves a reference with both indexes checked, so the default of -1, -1 and references left
// from an emptied list give null. The pointer holds only until the lists are refilled.
QueueMinigameViewExtension::Symbol* QueueMinigameViewExtension::symbol(const SymbolRef& ref) {
    if (ref.type < 0 || static_cast<size_t>(ref.type) >= mSymbols.size()) return nullptr;
    std::vector<Symbol>& symbols = mSymbols[static_cast<size_t>(ref.type)];
    if (ref.index < 0 || static_cast<size_t>(ref.index) >= symbols.size()) return nullptr;
    return &symbols[static_cast<size_t>(ref.index)];
}

// Casts probes from the candidate's centre along the two axes and looks for the last symbol's
// rect. For a candidate 60 wide centred at x 130, the rightward probes test 135, 140 and so on up
// to 190, which is 30 past its own edge, so a gap of up to about half a size is bridged. A
// diagonal neighbour that crosses neither axis is not adjacent.
bool QueueMinigameViewExtension::isAdjacent(const Symbol& candidate) const {
    const SymbolRef last = mLast;
    const Symbol* lastSymbol = const_cast<QueueMinigameViewExtension*>(this)->symbol(last);
    if (lastSymbol == nullptr || lastSymbol->selected == 0) return false;
    const QN::Vector2<float> size = candidate.node->getSize();
    const QN::Vector2<float> centre = candidate.node->getPosition() + size * 0.5f;
    // A probe walks out from the middle in each direction, as far as one whole size.
    const float reach[4] = {size.x, size.x, size.y, size.y};
    const QN::Vector2<float> step[4] = {
        {kProbeStep, 0.0f}, {-kProbeStep, 0.0f}, {0.0f, kProbeStep}, {0.0f, -kProbeStep}};
    for (int d = 0; d < 4; ++d) {
        QN::Vector2<float> probe = centre;
        // With a step of 5 the cap is reached 20480 units from the centre.
        for (int32_t n = 0; n < kMostProbes; ++n) {
            probe = probe + step[d];
            if (std::fabs(probe.x - centre.x) > reach[d] || std::fabs(probe.y - centre.y) > reach[d]) break;
            if (lastSymbol->rect.contains(probe)) return true;
        }
    }
    return false;
}

// Clearing the mark makes the symbol clickable again, since onMouseClick passes over selected
// ones.
void QueueMinigameViewExtension::deselect(const SymbolRef& ref) {
    Symbol* chained = symbol(ref);
    if (chained == nullptr) return;
    chained->selected = 0;
    chained->node->setFrame(0);
}

void QueueMinigameViewExtension::clearChain() {
    for (const SymbolRef& ref : mChain) deselect(ref);
    mChain.clear();
    mChainLength = 0;
    mLast = SymbolRef();
}

// The caller passes valid indexes of an unselected symbol. With selectCount 5, a sixth symbol
// finds mChainLength at 5, so the old five are deselected and it becomes a chain of length 1.
void QueueMinigameViewExtension::take(int32_t type, int32_t index) {
    Symbol& chosen = mSymbols[static_cast<size_t>(type)][static_cast<size_t>(index)];
    // A symbol off the last one's side, or one past selectCount, starts the next chain.
    // Compared before counting, so a selectCount as large as the file allows never overflows.
    const bool offSide = !mChain.empty() && !isAdjacent(chosen);
    if (offSide || mChainLength >= mSelectCount) {
        for (const SymbolRef& ref : mChain) deselect(ref);
        mChain.clear();
        mChainLength = 1;
    } else {
        ++mChainLength;
    }
    playClickSound();
    chosen.selected = 1;
    chosen.node->setFrame(mSelectFrame);
    mLast = SymbolRef{type, index};
    mChain.push_back(mLast);
}

void QueueMinigameViewExtension::dimGlows(Combination& combination) {
    for (Glow& glow : combination.glows) {
        if (glow.node != nullptr) glow.node->setEnabled(false);
    }
}

// Tells whether an open combination begins with the whole chain, and if so lights one glow per
// chained symbol. For types 2, 0, 1 a chain of 2, 0 lights the first two glows; a chain of 2, 1
// lights none.
bool QueueMinigameViewExtension::testPrefix(Combination& combination) {
    if (combination.done != 0 || mChain.size() > combination.types.size()) return false;
    for (size_t i = 0; i < mChain.size(); ++i) {
        if (mChain[i].type != combination.types[i]) return false;
    }
    const size_t lit = std::min(mChain.size(), combination.glows.size());
    for (size_t i = 0; i < lit; ++i) {
        if (combination.glows[i].node != nullptr) combination.glows[i].node->setEnabled(true);
    }
    return true;
}

// Compares only as many symbols as the combination has, so a combination with no types completes
// at the first symbol taken.
void QueueMinigameViewExtension::testComplete(Combination& combination) {
    if (mChain.size() < combination.types.size()) return;
    for (size_t i = 0; i < combination.types.size(); ++i) {
        if (mChain[i].type != combination.types[i]) return;
    }
    combination.done = 1;
    // The index comes from the address, so the argument must be an element of mCombinations
    // itself, never a copy.
    const size_t k = static_cast<size_t>(&combination - mCombinations.data());
    if (k < mAnimNodes.size() && mAnimNodes[k] != nullptr) mAnimNodes[k]->play(true);
    dimGlows(combination);
}

// Acts on the left button's release only. All glows go dark first and testPrefix lights the ones
// that still apply. A release that hits no unselected symbol drops the whole chain and returns 0.
int32_t QueueMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0) return 0;
    for (Combination& combination : mCombinations) dimGlows(combination);
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    bool taken = false;
    for (size_t t = 0; t < mSymbols.size(); ++t) {
        for (size_t i = 0; i < mSymbols[t].size(); ++i) {
            const Symbol& candidate = mSymbols[t][i];
            if (candidate.selected != 0 || !candidate.rect.contains(point)) continue;
            take(static_cast<int32_t>(t), static_cast<int32_t>(i));
            taken = true;
            // Leaves only this type's list; the search goes on with the next type.
            break;
        }
    }
    if (!taken) {
        clearChain();
        return 0;
    }
    bool prefix = false;
    for (Combination& combination : mCombinations) {
        // testPrefix stands left of the || so that it runs, and lights glows, for every
        // combination. It also has to precede testComplete: once done is set it returns false, and
        // the symbol that completes a combination would count as a mismatch.
        prefix = testPrefix(combination) || prefix;
        testComplete(combination);
    }
    // A chain that has just completed a combination is kept. If 0, 1 completes one and an adjacent
    // 2 follows, the chain 0, 1, 2 may begin nothing, and then only the 2 is kept below.
    if (prefix) return 1;
    // Nothing begins with this chain: only the newest symbol stays, as a chain of its own.
    for (const SymbolRef& ref : mChain) {
        if (ref.type != mLast.type || ref.index != mLast.index) deselect(ref);
    }
    mChain.assign(1, mLast);
    mChainLength = 1;
    // The result is ignored here: the single symbol stays selected even when no combination starts
    // with its type.
    for (Combination& combination : mCombinations) {
        dimGlows(combination);
        testPrefix(combination);
    }
    return 1;
}

// With no combinations at all this is true at once.
bool QueueMinigameViewExtension::isSolved() const {
    if (mFinished != 0) return true;
    for (const Combination& combination : mCombinations) {
        if (combination.done == 0) return false;
    }
    return true;
}

void QueueMinigameViewExtension::update(float dt) {
    if (!isFinishing(isSolved())) return;
    // The finish node waits for finishDelay; finishTime ends the minigame, each counted
    // from the first solved frame.
    if (mFinishNode != nullptr) {
        // Once started or finished, the node is held at its end whenever it is not playing. If
        // finishDelay is 3 and finishTime 2, mFinished is set first, and the node goes to its end
        // without having played.
        if (mFinished != 0 || mFinishStarted != 0) {
            if (!mFinishNode->isPlaying()) mFinishNode->rewindToEnd();
        } else if (mFinishDelay <= mFinishTimer) {
            mFinishNode->play(true);
            if (TriggerWorld* world = TriggerWorld::get()) world->raiseLockTimer(mFinishTime);
            mFinishStarted = 1;
        }
    }
    // If isFinishing lets the finish run while a combination is open, this makes isSolved agree
    // from then on.
    for (Combination& combination : mCombinations) combination.done = 1;
    // Returning before the timer keeps finish() from being called again.
    if (mFinished != 0) return;
    mFinishTimer += dt;
    if (mFinishTime <= mFinishTimer) {
        mFinished = 1;
        finish();
    }
}

}  // namespace HOG
