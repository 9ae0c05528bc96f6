// The particle-effect widget: its effect from a UI script, back to the particle system
// with the widget, and updated and drawn by the widget's alpha.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fatal_test.h"
#include "foundation/object_factory.h"
#include "log_capture.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "silent_particle_effect.h"
#include "ui/ui_particle_fx.h"
#include "ui_fixture.h"

namespace {

using QN::ParticleFX;
using QN::UIParticleFX;
using QN::UIWidget;
using V2 = QN::Vector2<float>;

// Adds an object factory and a particle system to the UI fixture. An effect reaches a widget
// either through the filename in a script or straight through the widget's constructor. The
// widget's update then advances the effect's time and its render writes the widget's place into
// the effect, and the tests read both back.
class UIParticleFXTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        mFactory = std::make_unique<QN::ObjectFactory>();
        mParticles = std::make_unique<QN::ParticleSystem>();
        mFiles.add("/sparks_xml", testsupport::silentParticleEffect(), "sparks_xml");
        // With the system's own updating off, an effect's time moves by the widget's update alone,
        // which is what the time checks measure.
        mParticles->setAutoUpdate(false);
    }
    void TearDown() override {
        // The base goes down first, so that a widget it still holds can give its effect back to a
        // living particle system.
        UITest::TearDown();
        mParticles.reset();
        mFactory.reset();
    }
    UIParticleFX* particles(UIWidget* root, const char* name) {
        UIWidget* found = root->findChild(name);
        // The ASSERT macros cannot be used in a function that returns a value, so a miss is
        // recorded here and the test goes on.
        EXPECT_NE(found, nullptr) << name;
        EXPECT_EQ(found != nullptr ? found->getType() : -1, UIWidget::kTypeParticleFX) << name;
        return static_cast<UIParticleFX*>(found);
    }

    std::unique_ptr<QN::ObjectFactory> mFactory;
    std::unique_ptr<QN::ParticleSystem> mParticles;
};

TEST_F(UIParticleFXTest, TheEffectComesFromItsFileAndGoesBackWithTheWidget) {
    LogCapture log;
    UIWidget* w = loadWindow(R"({ id = "win", class = "UIWidget", initialState = "onIdle", position = { 1, 1 },
        states = { { id = "onIdle", propertyChanges = { { target = "win", property = "transparency", value = 1 } } } },
        childs = {
        { id = "spark", class = "UIParticleFX", filename = "sparks_xml", position = { 2, 3 },
          states = { { id = "onIdle", propertyChanges = {
              { target = "spark", property = "transparency", value = 1 } } } } },
        { id = "gone", class = "UIParticleFX", filename = "missing_xml" } } })");
    ASSERT_NE(w, nullptr);
    ParticleFX* effect = particles(w, "spark")->getEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(mParticles->isLive(effect));
    EXPECT_TRUE(effect->isStarted());
    // A missing file is said once in the log and leaves a widget that shows nothing.
    EXPECT_EQ(particles(w, "gone")->getEffect(), nullptr);
    EXPECT_TRUE(log.contains("Failed to open file to load xml_iarchive: missing_xml"));
    EXPECT_EQ(mParticles->getLiveCount(), 1u);
    frame(0.1f);
    EXPECT_FLOAT_EQ(effect->getEmitters()[0]->getTime(), 0.1f);
    mUI->render();
    // The render passes on the place on screen: window (1, 1) plus widget (2, 3).
    EXPECT_EQ(effect->getPosition(), V2(3, 4));
    mUI->destroyWidget(w);
    frame(0.1f);
    EXPECT_FALSE(mParticles->isLive(effect));
    EXPECT_EQ(mParticles->getFreeCount("sparks_xml"), 1u);
}

// A script without the filename key stops the load, while a name whose file cannot be opened is
// just logged.
TEST_F(UIParticleFXTest, AWidgetWithoutAFileNameIsFatal) {
    addScript("test_ui", R"(window = { id = "win", class = "UIParticleFX" })");
    QN_EXPECT_FATAL(load("test_ui", "window"), "Failed to read filename for UIParticleFX");
}

TEST_F(UIParticleFXTest, AlphaDecidesWhetherTheEffectRunsAndIsDrawn) {
    struct Case {
        float alpha;
        bool updated;
        bool drawn;
    };
    // Drawing stops before updating does: at 0.005 the effect still runs unseen, and at 0 it
    // stands still.
    const Case cases[] = {{1.0f, true, true}, {0.02f, true, true}, {0.005f, true, false}, {0.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        UIParticleFX widget("fx", mParticles->createEffect("sparks_xml", false), nullptr);
        ParticleFX* effect = widget.getEffect();
        ASSERT_NE(effect, nullptr);
        // A marker place: render moves the effect to (7, 8) if it draws, so (-1, -1) afterwards
        // means it did not.
        effect->setPosition(V2(-1, -1));
        widget.setPosition(V2(7, 8));
        widget.setAlpha(c.alpha);
        const float before = effect->getEmitters()[0]->getTime();
        widget.update(0.5f);
        EXPECT_FLOAT_EQ(effect->getEmitters()[0]->getTime(), before + (c.updated ? 0.5f : 0.0f));
        widget.render(true);
        EXPECT_EQ(effect->getPosition(), c.drawn ? V2(7, 8) : V2(-1, -1));
    }
    // A widget without an effect, as a missing file leaves it, must get through both calls.
    UIParticleFX empty("empty", nullptr, nullptr);
    empty.update(0.5f);
    empty.render(true);
}

}  // namespace
