#include "content_io/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names of every length around the eight-byte steps, many sharing long prefixes, through
// several growths of the table: each finds its own value, and near misses find nothing.
TEST(NameIndex, EveryNameFindsItsValueThroughGrowth) {
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) names.push_back(std::string(static_cast<size_t>(i % 19), 'x') + std::to_string(i));
    QN::NameIndex<int> index;
    for (size_t i = 0; i < names.size(); ++i) {
        auto [value, added] = index.emplace(names[i], static_cast<int>(i));
        ASSERT_TRUE(added) << names[i];
        EXPECT_EQ(*value, static_cast<int>(i));
    }
    EXPECT_EQ(index.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const int* value = index.find(names[i]);
        ASSERT_NE(value, nullptr) << names[i];
        EXPECT_EQ(*value, static_cast<int>(i));
        EXPECT_EQ(index.find(names[i] + "y"), nullptr);
        EXPECT_EQ(index.find(std::string_view(names[i]).substr(1)), nullptr);
    }
    EXPECT_EQ(index.find(""), nullptr);
}

TEST(NameIndex, AnExistingNameKeepsItsValueUntilAssigned) {
    const std::string name = "sprites/button.lua", other = "sprites/button.luA";
    QN::NameIndex<int> index;
    EXPECT_EQ(index.find(name), nullptr);
    EXPECT_TRUE(index.emplace(name, 1).second);
    auto [value, added] = index.emplace(name, 2);
    EXPECT_FALSE(added);
    EXPECT_EQ(*value, 1);
    index[name] = 3;
    index[other] = 4;
    EXPECT_EQ(*index.find(name), 3);
    EXPECT_EQ(*index.find(other), 4);
    EXPECT_EQ(index.size(), 2u);
    index.clear();
    EXPECT_EQ(index.find(name), nullptr);
    EXPECT_EQ(index.size(), 0u);
}

// Names of every length up to five words, each against the variants that differ from it
// in one byte: every byte reaches the hash, and when the hashes are made to agree the
// names still differ, whichever byte it is (the words and overlapping tails compare them).
TEST(NameIndex, EveryByteOfANameCounts) {
    for (size_t length = 0; length <= 40; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
        QN::NameIndex<int> index;
        index.emplace(name, 1);
        const uint64_t hash = QN::NameIndex<int>::hashOf(name);
        ASSERT_NE(index.find(name, hash), nullptr) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string variant = name;
            variant[at] = static_cast<char>(0xC3);
            EXPECT_NE(QN::NameIndex<int>::hashOf(variant), hash) << length << " at " << at;
            EXPECT_EQ(index.find(variant, hash), nullptr) << length << " at " << at;
            EXPECT_EQ(index.find(variant), nullptr) << length << " at " << at;
        }
    }
}

// An empty name is a name like any other, however its view was made.
TEST(NameIndex, AnEmptyNameIsKept) {
    QN::NameIndex<int> index;
    EXPECT_EQ(index.find(""), nullptr);
    EXPECT_TRUE(index.emplace(std::string_view(), 7).second);
    EXPECT_FALSE(index.emplace("", 8).second);
    ASSERT_NE(index.find(""), nullptr);
    EXPECT_EQ(*index.find(std::string_view()), 7);
    EXPECT_EQ(index.find("a"), nullptr);
    EXPECT_EQ(index.size(), 1u);
}

}  // namespace
