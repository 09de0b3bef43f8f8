// The numbers a seed gives are part of what scenarios and stored runs rely on: a seed must pick
// the same trucks, mini-games and effects in every build, the web page's (another C++ library,
// whose own distributions map the generator differently) as much as the desktop's. The tables
// are the desktop's numbers for these seeds.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pinned {
    std::uint64_t seed;
    std::vector<int> ints;      // range(0,2), range(0,5), range(-7,11), full int range, twice
    std::vector<float> floats;  // then range(-1.5f, 2.0f), four times
};

TEST(Random, GivesTheSameNumbersForASeedInEveryBuild) {
    const Pinned table[] = {
        {1,
         {0, 0, 1, -2057185275, 0, 4, 1, -1827830535},
         {0x1.fa551p-2f, 0x1.725598p-1f, -0x1.2fd996p+0f, 0x1.c9586p-2f}},
        {42,
         {1, 3, 6, -1562196929, 1, 0, 3, -545943175},
         {-0x1.1537b4p-1f, -0x1.1289dp-3f, -0x1.74e7bp+0f, 0x1.54f6p-2f}},
    };
    const int ranges[][2] = {{0, 2}, {0, 5}, {-7, 11}, {-2147483647 - 1, 2147483647}};
    for (const Pinned& p : table) {
        SCOPED_TRACE("seed " + std::to_string(p.seed));
        engine::Random r(p.seed);
        for (std::size_t i = 0; i < p.ints.size(); ++i)
            EXPECT_EQ(r.range(ranges[i % 4][0], ranges[i % 4][1]), p.ints[i]) << "draw " << i;
        for (std::size_t i = 0; i < p.floats.size(); ++i)
            EXPECT_EQ(r.range(-1.5f, 2.0f), p.floats[i]) << "float draw " << i;
    }
}

TEST(Random, StaysInsideItsRanges) {
    engine::Random r(7);
    for (int i = 0; i < 20000; ++i) {
        const int n = r.range(-3, 4);
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 4);
        const float f = r.value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    EXPECT_EQ(r.range(5, 5), 5);  // an empty range gives its start
    EXPECT_EQ(r.range(2.0f, 1.0f), 2.0f);
}

}  // namespace
