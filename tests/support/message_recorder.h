#pragma once

// Every game message a listener heard, whole and in order, for tests that check what was
// sent and by whom.

#include <vector>

#include "game_message_dispatcher.h"

namespace testsupport {

class SeenMessages : public HOG::GameMessageListener {
public:
    void onMessage(const HOG::GameMessage& message) override { seen.push_back(message); }
    std::vector<int> types() const {
        std::vector<int> out;
        for (const HOG::GameMessage& message : seen) out.push_back(message.type);
        return out;
    }
    std::vector<HOG::GameMessage> seen;
};

}  // namespace testsupport
