// Feeds Lua text to the animation table reader as an animation file's "Animation" table,
// with the parameters the engine binds, then plays what was read forwards, backwards, in
// a range and looped, checking that every parameter keeps one key per frame.
#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <string>

#include "drawing/animation.h"
#include "fuzz_target.h"
#include "lua_text_input.h"

namespace {

// The bound parameters' values: one of each kind the tables hold.
struct Targets {
    float alpha = 0.0f;
    float angle = 0.0f;
    QN::Vector2<float> pos;
    QN::Vector2<float> scale;
    QN::Rect srcRect;
};

// Whether each frame after the first holds every parameter the first one holds, in a form
// the reader takes: a parameter that drops out later ends the program by design.
bool framesKeepTheirParameters(QN::LuaScript& script) {
    if (!script.openTable("Animation")) return true;
    bool kept = true;
    if (script.openTable("Frames")) {
        lua_State* state = script.getLuaState();
        bool first[5] = {};
        for (int index = 1; kept; ++index) {
            lua_rawgeti(state, -1, index);
            if (lua_isnil(state, -1) || !script.openCurrentTable()) {
                lua_pop(state, 1);
                break;
            }
            Targets t;
            const bool has[5] = {script.getFloat("alpha", &t.alpha), script.getFloat("angle", &t.angle),
                                 script.getVector2("pos", &t.pos), script.getVector2("scale", &t.scale),
                                 script.getRect("srcRect", &t.srcRect)};
            for (int k = 0; k < 5; ++k) {
                if (index == 1) first[k] = has[k];
                if (first[k] && !has[k]) kept = false;
            }
            script.closeTable();
            lua_pop(state, 1);
        }
        script.closeTable();
    }
    script.closeTable();
    return kept;
}

void play(QN::Animation& animation) {
    const float steps[] = {0.0f, 0.1f, 0.5f, 2.0f, 1e6f};
    for (float dt : steps) {
        animation.update(dt);
        animation.isFinished();
        animation.isPlaying();
    }
}

}  // namespace

QN_FUZZ_TARGET(animation, data, size) {
    static auto* input = new fuzzlua::TextInput("fuzz_animation");
    if (size > 64 * 1024) return 0;
    QN::LuaScript script;
    if (!input->load(script, data, size) || !framesKeepTheirParameters(script)) return 0;

    Targets targets;
    QN::Animation animation;
    animation.bindParameter<float>("alpha", &targets.alpha);
    animation.bindParameter<float>("angle", &targets.angle, false);
    animation.bindParameter<QN::Vector2<float>>("pos", &targets.pos);
    animation.bindParameter<QN::Vector2<float>>("scale", &targets.scale);
    animation.bindParameter<QN::Rect>("srcRect", &targets.srcRect);
    if (!animation.loadFromTable(script)) return 0;
    fuzztarget::check(script.getDepth() == 0);
    for (size_t i = 0; i < animation.getParameterCount(); ++i) {
        fuzztarget::check(animation.getParameter(i)->getKeyCount() == animation.getFrameCount());
    }
    animation.getTotalDuration();
    for (int frame = -1; frame <= animation.getFrameCount(); ++frame) animation.getLoopCoeff(frame);

    play(animation);
    animation.setSmooth(true);
    animation.setTime(0.0f);
    play(animation);
    animation.mLoop = !animation.mLoop;
    animation.mRangeStart = animation.getTotalDuration();
    animation.mRangeEnd = 0.0f;
    play(animation);
    animation.mRangeStart = 0.0f;
    animation.mRangeEnd = animation.getTotalDuration() * 0.5f;
    play(animation);

    // Frames added and removed by code keep the keys in step too.
    animation.addFrame(0.25f, 0);
    animation.addFrame(0.25f);
    for (size_t i = 0; i < animation.getParameterCount(); ++i) {
        fuzztarget::check(animation.getParameter(i)->getKeyCount() == animation.getFrameCount());
    }
    play(animation);
    animation.clearFrames();
    animation.update(0.1f);
    return 0;
}
