/*
 * Tests the effect generator by reading its XML output back in two ways. One test sends each
 * effect through the engine's archives and compares the text after the round trip. Another walks
 * the raw XML with pugixml and gathers which classes and options the effects use together. The
 * last asks for names that do not exist. The fixture supplies the in-memory file system, the
 * object factory and the particle system.
 */
#include "demo_effects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <pugixml.hpp>

#include "foundation/object_factory.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "data_readers/xml_iarchive.h"
#include "data_readers/xml_oarchive.h"
#include "xml_test_files.h"

namespace {

class FxgenTest : public ::testing::Test {
protected:
    // Declared first, so its allocators exist before the factory and the particle system are
    // constructed, and it is destroyed after them.
    xmltest::XmlEnvironment env;
    QN::ObjectFactory factory;
    QN::ParticleSystem system;
};

// The class names of the objects in one array member of an element ("e0", "e1", ...).
std::vector<std::string> classNames(pugi::xml_node owner, const char* member) {
    std::vector<std::string> out;
    // A missing member is a null node in pugixml, whose child list is empty, so the result is then
    // an empty list.
    for (pugi::xml_node e : owner.child(member).children()) out.push_back(e.attribute("class_name").value());
    return out;
}

TEST_F(FxgenTest, EveryEffectReadsBackWithEveryMemberAndWritesTheSameText) {
    // Read without starting (no sprites here) and written again: a member the writer left
    // out, or one the reader does not take back, changes the text.
    for (const std::string& name : fxgen::effectNames()) {
        const std::string text = fxgen::writeEffect(name);
        ASSERT_FALSE(text.empty()) << name;
        env.addFile(name + ".xml", text);
        QN::ParticleFX* read = nullptr;
        {
            // The archive opens by file name, so the text must have been added to the environment
            // beforehand. The inner block closes the archive before the object is written again.
            QN::XmlIArchive archive((name + ".xml").c_str(), "default", true);
            ASSERT_TRUE(archive.isOpened()) << name;
            archive >> QN::makeNvp("ParticleFX", &read);
        }
        ASSERT_NE(read, nullptr) << name;
        QN::XmlOArchive again;
        again << QN::makeNvp("ParticleFX", &read);
        EXPECT_EQ(text, again.toString()) << name;
        // The archive created the object through the pointer, and the test has to delete it.
        delete read;
    }
}

TEST_F(FxgenTest, EffectsCoverEveryShapeAndAffectorWithRegisteredNames) {
    std::set<std::string> emitters, affectors;
    bool tails = false, animation = false, endless = false;
    for (const std::string& name : fxgen::effectNames()) {
        // The document is local to the loop because its nodes refer into it. The temporary text
        // may go after this call, since load_string keeps a copy.
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(fxgen::writeEffect(name).c_str())) << name;
        pugi::xml_node fx = doc.child("root").child("ParticleFX");
        ASSERT_TRUE(fx) << name;
        // An absent element or attribute reads as an empty string here, so it counts as no
        // animation.
        if (std::string(fx.child("mAnimationFilename").attribute("v").value()) != "") animation = true;
        for (pugi::xml_node emitter : fx.child("mParticleEmitters").children()) {
            const std::string emitterClass = emitter.attribute("class_name").value();
            EXPECT_TRUE(factory.isRegistered(emitterClass)) << name << ": emitter \"" << emitterClass << "\"";
            emitters.insert(emitterClass);
            for (const std::string& affector : classNames(emitter, "mParticleAffectors")) {
                EXPECT_TRUE(factory.isRegistered(affector)) << name << ": affector \"" << affector << "\"";
                affectors.insert(affector);
            }
            if (std::string(emitter.child("mUseTails").attribute("v").value()) == "true") tails = true;
            if (std::string(emitter.child("mLooped").attribute("v").value()) == "true") endless = true;
            // Here a missing element fails just as an empty value does.
            EXPECT_FALSE(std::string(emitter.child("mSpriteTableName").attribute("v").value()).empty()) << name;
        }
    }
    // The sets are compared whole, so an emitter class that is new to the effects fails the test
    // as surely as one no longer used.
    EXPECT_EQ((std::set<std::string>{"ParticlePointEmitter", "ParticleBoxEmitter", "ParticleQuadEmitter",
                                     "ParticleCircleEmitter"}),
              emitters);
    EXPECT_EQ((std::set<std::string>{"ParticleLinearMovementAffector", "ParticleGraphicMoveAffector",
                                     "ParticleRotateAffector", "ParticleRotateSpriteAffector",
                                     "ParticleGravityAffector", "ParticleGravityPointAffector",
                                     "ParticleAutoRotateAffector"}),
              affectors);
    // One effect with each option is enough; the three need not meet in the same effect.
    EXPECT_TRUE(tails);
    EXPECT_TRUE(animation);
    EXPECT_TRUE(endless);
}

TEST_F(FxgenTest, UnknownNameWritesNothing) {
    EXPECT_EQ("", fxgen::writeEffect("no_such_effect"));
    // The effect starts without emitters, and a refused name must leave it that way.
    QN::ParticleFX fx;
    EXPECT_FALSE(fxgen::buildEffect("", fx));
    EXPECT_TRUE(fx.getEmitters().empty());
}

}  // namespace
