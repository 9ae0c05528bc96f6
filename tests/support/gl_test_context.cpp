/*
 * Gets tests a GL context or a render device without a visible display, choosing the video driver
 * first and handing failures back as text in why.
 */
#include "gl_test_context.h"

#include <cstdlib>

namespace {

// The final 0 keeps a value that is already set, so the environment can pick another driver.
void chooseOffscreenDriver() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

}  // namespace

bool GLTestContext::create(int width, int height, std::string& why) {
    chooseOffscreenDriver();
    if (mContext.create(nullptr, width, height, QN::platform::GLContextTier::Accelerated, why)) return true;
    std::string second;
    if (mContext.create(nullptr, width, height, QN::platform::GLContextTier::Any, second)) return true;
    // Both attempts failed, so the accelerated tier's reason stays first and the second follows
    // it.
    why += "; " + second;
    return false;
}

bool GLTestContext::required() { return testsupport::requiredByEnvironment("QN_REQUIRE_GL"); }

std::unique_ptr<QN::platform::RenderDevice> GLTestContext::createDevice(int width, int height, std::string& why,
                                                                        QN::platform::VertexProcessing processing) {
    chooseOffscreenDriver();
    // One driver serves all later calls; a failed creation leaves it null, so the next call tries
    // again.
    static std::unique_ptr<QN::platform::RenderDriver> driver;
    if (!driver) {
        driver.reset(QN::platform::createRenderDriver(why));
        if (!driver) return nullptr;
    }
    QN::platform::PresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    QN::platform::DeviceResult result = QN::platform::DeviceResult::Ok;
    std::unique_ptr<QN::platform::RenderDevice> device(driver->createDevice(nullptr, processing, parameters, &result));
    if (!device) why = std::string("device creation failed: ") + QN::platform::deviceResultName(result);
    return device;
}
