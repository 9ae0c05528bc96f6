/*
 * Gives the state's hooks empty bodies, so being in it draws nothing.
 */
#include "authors_movie.h"

namespace HOG {

void AuthorsMovie::update(float /*dt*/) {}
void AuthorsMovie::render() {}
void AuthorsMovie::load() {}
void AuthorsMovie::unload() {}
void AuthorsMovie::onActivate() {}
void AuthorsMovie::onDeactivate() {}

}  // namespace HOG
