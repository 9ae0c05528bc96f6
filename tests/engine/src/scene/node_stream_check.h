#pragma once

// Saving a node into a byte buffer and reading it back, for the round trips of every
// node kind.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scene/node_stream.h"
#include "scene/scene_node.h"

namespace streamtest {

inline std::vector<uint8_t> saved(SG::ISceneNode& node, bool relative = false) {
    SG::MemoryNodeOutputStream out;
    node.save(out, relative);
    return out.bytes();
}

// Loads source's bytes into target, which must then write the very same bytes: every
// stored field came back.
inline void expectRoundTrip(SG::ISceneNode& source, SG::ISceneNode& target) {
    const std::vector<uint8_t> bytes = saved(source);
    SG::MemoryNodeInputStream in(bytes);
    EXPECT_TRUE(target.load(in));
    EXPECT_EQ(in.remaining(), 0u) << "the whole record was read";
    EXPECT_EQ(saved(target), bytes);
}

}  // namespace streamtest
