// What the inventory panel shows: one of its pluggable contents.
#pragma once

#include <string>

#include "game_message_dispatcher.h"

namespace QN {
class XmlDataReader;
}

namespace HOG {

class InventoryPanelUI;
struct InputSnapshot;

// Never registered with a dispatcher: the panel hands it the messages it receives.
class InventoryPanelBehaviour : public GameMessageListener {
public:
    explicit InventoryPanelBehaviour(InventoryPanelUI* panel) : mPanel(panel) {}
    ~InventoryPanelBehaviour() override = default;

    void onMessage(const GameMessage& message) override = 0;
    // The behaviour's own XML data file in package "default"; false builds nothing.
    virtual bool loadConfig(const char* configName) = 0;
    virtual void update(float dt) = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    // Drawn after the panel window (the held item).
    virtual void renderOverlay() = 0;
    // Drawn before the HUD window.
    virtual void render() = 0;
    // 1 when consumed.
    virtual int processInput(const InputSnapshot& /*input*/) { return 0; }
    virtual std::string getName() const = 0;
    virtual void setVisible(bool visible) = 0;

    InventoryPanelUI* getPanel() const { return mPanel; }

protected:
    // The file in package "default" opened at its "Behaviour" section; false, with
    // "ERROR: Can't load <kind> config: <name>!" or "Can't parse", when it cannot be.
    static bool openConfig(QN::XmlDataReader& reader, const char* configName, const char* kind);

    InventoryPanelUI* mPanel;
};

// "ObjectsListPanelBehaviour", "BriefPanelBehaviour", "HOSPanelBehaviour"; null for any
// other name.
InventoryPanelBehaviour* createPanelBehaviour(const char* className, InventoryPanelUI* panel);

}  // namespace HOG
