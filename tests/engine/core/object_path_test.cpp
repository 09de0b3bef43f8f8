/*
 * Tests object paths at two levels: splitting one step into a name and an index, then following
 * whole paths through a small tree. The second part relies on the rules of the first, so an index
 * that is malformed or far too large must end in no object, not in a wrong one.
 */
#include "engine/core/object_path.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/engine.h"

namespace engine {
namespace {

TEST(ObjectPathTest, StepsSplitNameAndIndex) {
    struct Case {
        std::string_view segment, name;
        std::size_t nth;
    };
    constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();
    // The last # decides, so "A#1#3" is the fourth object named "A#1". A number too large for
    // size_t is held at the maximum instead of wrapping round to a small index.
    const Case cases[] = {
        {"Slot", "Slot", 0},
        {"Slot#2", "Slot", 2},
        {"Slot#0", "Slot", 0},
        {"Slot#", "Slot#", 0},      // no digits: part of the name
        {"Slot#x", "Slot#x", 0},    //
        {"Slot#-1", "Slot#-1", 0},  // a sign is not an index
        {"Slot#-2147483648", "Slot#-2147483648", 0},
        {"Slot#99999999999999999999999", "Slot", kHuge},  // past any count: no object
        {"A#1#3", "A#1", 3},
    };
    for (const auto& c : cases) {
        auto step = object_path::parseStep(c.segment);
        EXPECT_EQ(step.name, c.name) << c.segment;
        EXPECT_EQ(step.nth, c.nth) << c.segment;
    }
}

TEST(ObjectPathTest, EngineFindWalksNamesIndicesAndParents) {
    Engine e;
    e.log().setEcho(false);
    auto& root = e.createObject("Root");
    auto& a = e.createObject("Slot", &root);
    auto& b = e.createObject("Slot", &root);
    auto& deep = e.createObject("Deep", &b);
    struct Case {
        std::string_view path;
        SceneObject* found;
    };
    // Empty steps between doubled slashes are skipped, and ".." goes back to the parent. A path
    // without any step finds nothing.
    const Case cases[] = {
        {"/Root", &root},
        {"/Root/Slot", &a},
        {"/Root/Slot#1", &b},
        {"/Root/Slot#1/Deep", &deep},
        {"/Root/Slot#1/Deep/..", &b},
        {"//Root//Slot#1", &b},
        {"/Root/Slot#2", nullptr},
        {"/Root/Slot#-2147483648", nullptr},
        {"/Root/Slot#18446744073709551615", nullptr},
        {"/Root/Slot#99999999999999999999999", nullptr},
        {"/", nullptr},
        {"/Nobody", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e.find(c.path), c.found) << c.path;
    // No frame runs after this, so the object still exists; lookup ignores it at once and the
    // second Slot moves up to index 0.
    e.destroy(a);
    EXPECT_EQ(e.find("/Root/Slot"), &b) << "an object being destroyed is passed over";
}

}  // namespace
}  // namespace engine
