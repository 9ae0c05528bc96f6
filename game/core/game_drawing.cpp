// The game's drawing: the views from the lowest visible one up, close-ups inside a stencil
// mask of their rectangle, the views' own windows, the loading indicator and their sprites.
#include "game.h"

#include "foundation/color.h"
#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "game_state/view.h"
#include "game_state/view_effect.h"
#include "notebook_and_map/notebook_ui.h"
#include "particles/particle_system.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

// ---------------------------------------------------------------------------------------
// Drawing

void Game::render() {
    if (mMode != kModeViews) {
        // Nothing else is drawn.
        mCutScene.render();
        return;
    }
    drawViews();
    mUIMessages->render();
    if (mLoadingIndicator != nullptr) mLoadingIndicator->render();
    // Ends with the UI manager's drawing, which clears every drawn mark, so that the views'
    // own windows are drawn again in the next frame.
    mInGameUI->render();
}

void Game::drawViews() {
    // The open book's page background covers the workspace once it has faded in.
    if (NotebookUI* notebook = getNotebook()) {
        const QN::UIWidget* book = notebook->getWindow();
        if (notebook->isOpened() && book != nullptr && book->getAlpha() > 0.99f) return;
    }
    View* visible[kMaxVisibleViews];
    const int count = collectVisibleViews(visible);
    View* top = getTopView();
    for (int i = count; i > 0; --i) {
        // Each close-up darkens everything under it.
        if (i != count && mDarkeningSprite != nullptr) mDarkeningSprite->render();
        mViews->draw(visible[i - 1], visible[i - 1] == top);
    }
}

void Game::load() {
    auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr();
    QN::ConfigManager* config = QN::ConfigManager::getInstancePtr();
    if (sprites == nullptr || config == nullptr || config->getCurrentPlatform() == nullptr) return;
    const QN::Vector2<int> workspace = config->getCurrentPlatform()->resolution;
    const QN::Vector2<float> size(static_cast<float>(workspace.x), static_cast<float>(workspace.y));
    mDarkeningSprite = sprites->createSprite(static_cast<QN::Texture*>(nullptr));
    mDarkeningSprite->setSize(size);
    mDarkeningSprite->setColor(QN::Color(0.0f, 0.0f, 0.0f, 0.5f));
    // Without the picture the indicator stays unset (a missing texture would be fatal).
    QN::FileSystem* files = QN::FileSystem::getInstancePtr();
    if (files != nullptr && files->hasFile("default", "loading_image")) {
        mLoadingIndicator = sprites->createSprite("loading_image", "default");
        const QN::Vector2<float>& own = mLoadingIndicator->getSize();
        mLoadingIndicator->setPosition(size.x / 2.0f - own.x / 2.0f, size.y / 2.0f - own.y / 2.0f + size.y / 3.0f);
        mLoadingIndicator->setColor(QN::Color(1.0f, 1.0f, 1.0f, mIndicatorAlpha));
    }
    mTriggerVisualizer->load();
}

void Game::unload() {
    releaseSprites();
    mTriggerVisualizer->unload();
    if (QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr()) {
        particles->clearPrototypes();
        particles->clearFreeEffects();
    }
}

void Game::releaseSprites() {
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) {
        sprites->releaseSprite(mDarkeningSprite);
        sprites->releaseSprite(mLoadingIndicator);
    }
    mDarkeningSprite = nullptr;
    mLoadingIndicator = nullptr;
}

void Game::OwnViews::draw(View* view, bool isTop) {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    view->applyZoomViewport();
    if (view->isCloseup()) {
        // Its back part stays inside its rectangle; its front part may reach out of it.
        if (render != nullptr) {
            render->clearStencil();
            render->beginStencilWrite();
            if (QN::Sprite* mask = mGame.mCloseupMask) {
                mask->setSize(view->getSize());
                mask->setPosition(view->getPosition());
                mask->render();
            }
            render->endStencilWrite();
            render->beginStencilTest();
        }
        view->draw(View::kPassBack);
        if (render != nullptr) render->endStencilTest();
        view->restoreViewport();
        view->drawWindow();
        view->applyZoomViewport();
        view->draw(View::kPassFront);
        view->restoreViewport();
        if (isTop) mGame.mTriggerVisualizer->draw(view);
        return;
    }
    for (ViewEffect* effect : mGame.mViewEffects) effect->applyZoom();
    view->draw(View::kPassWhole);
    for (ViewEffect* effect : mGame.mViewEffects) effect->restore();
    view->restoreViewport();
    view->drawWindow();
    if (isTop) mGame.mTriggerVisualizer->draw(view);
    for (ViewEffect* effect : mGame.mViewEffects) effect->draw();
}

}  // namespace HOG
