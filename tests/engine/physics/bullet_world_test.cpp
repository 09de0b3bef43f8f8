// The Bullet world before and after its first box: Bullet's own world is made only when
// something is placed, so every query must also work on a world that has none yet.
#include "engine/physics/bullet/bullet_world.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PhysicsBulletWorld, AnswersBeforeAnythingIsPlacedAndWorksOnceABoxIs) {
    auto world = makeBulletWorld({0, -9.81f, 0});
    world->step(0.02f);
    EXPECT_FALSE(world->raycast({0, 0, -10}, {0, 0, 1}, {}));
    std::vector<ColliderId> found{99};
    world->overlaps(1, found);
    EXPECT_EQ(found, (std::vector<ColliderId>{99})) << "an unknown trigger adds nothing";
    world->removeBox(1);
    world->removeBody(1);
    EXPECT_EQ(world->bodyVelocity(1), (Vec3{}));

    world->placeBox(1, {}, {{0, 0, 0}, {}}, false);
    world->placeBox(2, {}, {{0.5f, 0, 0}, {}}, true);
    const auto hit = world->raycast({0, 0, -10}, {0, 0, 1}, {});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    found.clear();
    world->overlaps(2, found);
    EXPECT_EQ(found, (std::vector<ColliderId>{1})) << "the trigger touches the solid box";

    world->placeBody(3, {{4, {}}}, {{0, 5, 0}, {}}, {});
    world->step(0.1f);
    EXPECT_LT(world->bodyPose(3).position.y, 5.0f) << "a dynamic body falls";
}

}  // namespace
}  // namespace engine
