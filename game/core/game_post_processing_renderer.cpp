/*
 * Brackets the game's draws with a blur or grayscale shader. At start-up init loads each program
 * and resolves its constants; later a begin call binds the program and uploads its values, and the
 * matching end call unbinds it. The render system is fetched afresh in each of these steps, and
 * without one they do nothing. The blur also holds texture stages 1 to 3 between begin and end,
 * while the grayscale needs only its program and two pixel constants.
 */
#include "game_post_processing_renderer.h"

#include "drawing/render_system.h"

namespace HOG {

namespace {

// The constants' registers. The blur's projection and taps are vertex constants, its
// factor and the grayscale's two values pixel constants: register 1 of each file is a
// different constant.
constexpr uint32_t kProjMatRegister = 0;
// The projection matrix takes four registers, 0 to 3, so the tap table starts at 4 and, with one
// register per tap, runs to 7.
constexpr uint32_t kOffsetTableRegister = 4;
constexpr uint32_t kBlurFactorRegister = 1;
constexpr uint32_t kSaturationRegister = 0;
constexpr uint32_t kBrightnessRegister = 1;

// The first stage after the one the draws bind themselves.
constexpr int kFirstExtraBlurStage = 1;

// One pixel-shader register with the value in all four components.
void setPixelValue(QN::RenderSystem* render, const QN::ShaderConstantHandle& handle, float value) {
    const float data[4] = {value, value, value, value};
    render->setShaderConstant(handle, data, 1);
}

}  // namespace

PostProcessing::~PostProcessing() = default;

BlurPostProcessing::~BlurPostProcessing() = default;

// The table is 16 floats, zeroed first so that the last two of each tap stay 0. With dx 0.01 and
// dy 0.02, the fourth tap puts 0.01 in float 12 and 0.02 in float 13.
void BlurPostProcessing::setTapOffsets(float dx, float dy) {
    const float taps[kTaps][2] = {{0.0f, 0.0f}, {dx, 0.0f}, {0.0f, dy}, {dx, dy}};
    mOffsets.assign(static_cast<size_t>(kTaps) * 4, 0.0f);
    for (int i = 0; i < kTaps; ++i) {
        mOffsets[static_cast<size_t>(i) * 4] = taps[i][0];
        mOffsets[static_cast<size_t>(i) * 4 + 1] = taps[i][1];
    }
}

GamePostProcessingRenderer::GamePostProcessingRenderer() = default;

GamePostProcessingRenderer::~GamePostProcessingRenderer() = default;

void GamePostProcessingRenderer::init() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr) return;
    QN::ShaderProgram* blur = &mBlur.mProgram;
    // A result of 0 means the program loaded. The two programs are tried separately, so one
    // failing leaves the other usable.
    if (render->loadShaderProgram(blur, kBlurPixelShader, kBlurVertexShader) == 0) {
        render->getShaderConstant(blur, &mBlur.mProjMat, "projMat", kProjMatRegister, QN::ShaderStage::Vertex);
        render->getShaderConstant(blur, &mBlur.mOffsetTable, "offsetTable", kOffsetTableRegister,
                                  QN::ShaderStage::Vertex);
        render->getShaderConstant(blur, &mBlur.mBlurFactor, "blurFactor", kBlurFactorRegister, QN::ShaderStage::Pixel);
    }
    if (render->loadShaderProgram(&mGrayscale, kGrayscalePixelShader, nullptr) == 0) {
        render->getShaderConstant(&mGrayscale, &mSaturation, "saturation", kSaturationRegister, QN::ShaderStage::Pixel);
        render->getShaderConstant(&mGrayscale, &mBrightness, "brightness", kBrightnessRegister, QN::ShaderStage::Pixel);
    }
}

void GamePostProcessingRenderer::deleteShaderPrograms() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr) return;
    render->deleteShaderProgram(&mBlur.mProgram);
    render->deleteShaderProgram(&mGrayscale);
}

bool GamePostProcessingRenderer::beginBlur(QN::Texture* source, float blurFactor) {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    // Tested before anything is bound: after false the caller draws without the effect and has
    // nothing to end.
    if (render == nullptr || !mBlur.mProgram.isValid()) return false;
    // With no offsets set, all four taps fall on the pixel itself. This also ensures that the
    // table upload below has its 16 floats to read.
    if (mBlur.mOffsets.empty()) mBlur.setTapOffsets(0.0f, 0.0f);
    // What is batched so far is drawn without the effect.
    render->flush();
    for (int stage = kFirstExtraBlurStage; stage < BlurPostProcessing::kTaps; ++stage)
        render->setTexture(stage, source);
    render->setShaderProgram(&mBlur.mProgram);
    // Uploaded once per pass, so a projection that changes between begin and end is not passed on
    // to the shader here.
    render->setShaderConstant(mBlur.mProjMat, &render->getProjectionMatrix().m[0][0], 4);
    render->setShaderConstant(mBlur.mOffsetTable, mBlur.mOffsets.data(), BlurPostProcessing::kTaps);
    setPixelValue(render, mBlur.mBlurFactor, blurFactor);
    return true;
}

void GamePostProcessingRenderer::endBlur() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr) return;
    render->unsetShaderProgram(&mBlur.mProgram);
    for (int stage = kFirstExtraBlurStage; stage < BlurPostProcessing::kTaps; ++stage)
        render->setTexture(stage, nullptr);
    render->invalidateStateCache();
}

bool GamePostProcessingRenderer::beginGrayscale(float saturation, float brightness) {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr || !mGrayscale.isValid()) return false;
    render->setShaderProgram(&mGrayscale);
    setPixelValue(render, mSaturation, saturation);
    // The fourth component stays 0 so that brightness does not alter alpha, which is why
    // setPixelValue is not used. A brightness of 0.2 gives (0.2, 0.2, 0.2, 0).
    const float added[4] = {brightness, brightness, brightness, 0.0f};
    render->setShaderConstant(mBrightness, added, 1);
    return true;
}

void GamePostProcessingRenderer::endGrayscale() {
    if (QN::RenderSystem* render = QN::RenderSystem::getInstancePtr()) render->unsetShaderProgram(&mGrayscale);
}

}  // namespace HOG
