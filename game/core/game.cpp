#include "game.h"

namespace HOG {

void Game::update(float /*dt*/) {}
void Game::render() {}
void Game::load() {}
void Game::unload() {}
void Game::onActivate() {}
void Game::onDeactivate() {}

}  // namespace HOG
