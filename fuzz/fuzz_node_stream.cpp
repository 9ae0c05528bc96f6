// Feeds arbitrary bytes to the node binary stream: the first byte picks the node kind
// (plain, movie camera or sound node; the others would need their picture or effect
// files), the rest is read as that node's record. A record that loads is played, saved
// again and read back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_target.h"
#include "foundation/log_system.h"
#include "scene/movie_camera.h"
#include "scene/node_stream.h"
#include "scene/scene_node.h"
#include "scene/sound_scene_node.h"

namespace {

SG::ISceneNode* makeNode(uint8_t kind) {
    switch (kind % 3) {
    case 1:
        return new SG::MovieCamera();
    case 2:
        return new SG::SoundSceneNode();
    default:
        return new SG::ISceneNode();
    }
}

}  // namespace

QN_FUZZ_TARGET(node_stream, data, size) {
    static QN::LogSystem* logSystem = new QN::LogSystem();
    (void)logSystem;
    if (size < 1 || size > 64 * 1024) return 0;
    SG::ISceneNode root;
    SG::ISceneNode* node = makeNode(data[0]);
    root.addChild(node, true);
    SG::MemoryNodeInputStream in(data + 1, size - 1);
    if (!node->load(in)) return 0;
    root.play(true);
    root.update(0.05f);
    root.update(0.5f);
    root.setTime(0.25f, true);
    SG::MemoryNodeOutputStream out;
    node->save(out, true);
    std::unique_ptr<SG::ISceneNode> again(makeNode(data[0]));
    SG::MemoryNodeInputStream back(out.bytes());
    again->load(back);
    return 0;
}
