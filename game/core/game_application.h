#pragma once

// The game's application object. It grows into the full application frame as the
// engine's managers land; for now it only brings up the logging it needs.
class GameApplication {
public:
    GameApplication();
    ~GameApplication();

    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;
};
