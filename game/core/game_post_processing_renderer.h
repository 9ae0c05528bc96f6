// The game's two full-screen shader effects, a blur and a grayscale: their programs are
// assembled and their constants resolved once at start-up and given back at shutdown.
#pragma once

#include <vector>

#include "drawing/shader_program.h"
#include "foundation/singleton.h"

namespace QN {
class Texture;
}

namespace HOG {

// Base of the post-processing effects.
class PostProcessing {
public:
    virtual ~PostProcessing();
};

// Four taps of one texture, the first at the pixel itself, mixed by a factor: 0 leaves
// the picture as it is, 1 gives the mean of the taps.
class BlurPostProcessing : public PostProcessing {
public:
    static constexpr int kTaps = 4;

    ~BlurPostProcessing() override;

    QN::ShaderProgram& getProgram() { return mProgram; }
    const QN::ShaderConstantHandle& getProjMat() const { return mProjMat; }
    const QN::ShaderConstantHandle& getOffsetTable() const { return mOffsetTable; }
    const QN::ShaderConstantHandle& getBlurFactor() const { return mBlurFactor; }

    // The taps at (0, 0), (dx, 0), (0, dy) and (dx, dy), in texture units.
    void setTapOffsets(float dx, float dy);
    // Four floats (x, y, 0, 0) per tap; empty until the taps are set.
    const std::vector<float>& getOffsets() const { return mOffsets; }

private:
    friend class GamePostProcessingRenderer;
    QN::ShaderProgram mProgram;
    QN::ShaderConstantHandle mProjMat;
    QN::ShaderConstantHandle mOffsetTable;
    QN::ShaderConstantHandle mBlurFactor;
    std::vector<float> mOffsets;
};

class GamePostProcessingRenderer : public QN::Singleton<GamePostProcessingRenderer> {
public:
    static constexpr const char* kBlurPixelShader = "blur_ps";
    static constexpr const char* kBlurVertexShader = "blur_vs";
    static constexpr const char* kGrayscalePixelShader = "grayscale_ps";

    GamePostProcessingRenderer();
    ~GamePostProcessingRenderer() override;
    GamePostProcessingRenderer(const GamePostProcessingRenderer&) = delete;
    GamePostProcessingRenderer& operator=(const GamePostProcessingRenderer&) = delete;

    // Loads both programs and resolves their constants; a program that fails to load
    // stays invalid and its constants unresolved.
    void init();
    // Gives both programs' shaders back to the render system.
    void deleteShaderPrograms();

    BlurPostProcessing& getBlur() { return mBlur; }
    QN::ShaderProgram& getGrayscaleProgram() { return mGrayscale; }
    const QN::ShaderConstantHandle& getSaturation() const { return mSaturation; }
    const QN::ShaderConstantHandle& getBrightness() const { return mBrightness; }

    // The passes: the draws between begin and end go through the effect. Begin is false,
    // and binds nothing, while the program is not valid.
    // Blur: the source texture is drawn on stage 0 by the draws themselves and bound on
    // stages 1 to 3 here.
    bool beginBlur(QN::Texture* source, float blurFactor);
    void endBlur();
    // Grayscale: saturation 1 keeps the colours, 0 leaves their luminance; brightness is
    // added to red, green and blue. Both are ps.1.4 constants, so they hold -1 to 1.
    bool beginGrayscale(float saturation, float brightness);
    void endGrayscale();

private:
    BlurPostProcessing mBlur;
    QN::ShaderProgram mGrayscale;
    QN::ShaderConstantHandle mSaturation;
    QN::ShaderConstantHandle mBrightness;
};

}  // namespace HOG
