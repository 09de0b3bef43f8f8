/*
 * Runs the 2D physics module on a Box2D world through scene objects, the way game scripts use it.
 * The cases assemble objects from colliders, bodies and joints, let simulated time pass, and then
 * read positions from the transforms and velocities from the bodies. Forces, entries and joints
 * are worked out in fixed physics steps, so time has to run before their effects can be checked,
 * while point queries can be asked between steps. Trigger entries collect in a shared journal, and
 * taking its contents empties it, so each check sees just what was added since the one before.
 */
#include "engine/physics/physics_2d.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/describe.h"
#include "engine/physics/box2d/box2d_world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "tests/engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::JournalScope;
using testing::TriggerJournal;

// Sets a body's type and velocity on every physics step, as the wrecking ball's hook does.
class Driver : public Script {
public:
    Ref<Rigidbody2D> body;
    bool driving = true;
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    Vec2 velocity{2, 0};
    int steps = 0;

    // Driving has to end along with the other changes: otherwise the next step would write the
    // driven type and velocity over the ones set here.
    void stop() {
        driving = false;
        body->velocity = {0, 0};
        body->bodyType = RigidbodyType2D::Kinematic;
    }

protected:
    // Steps are counted only while driving, so a test can tell for how much simulated time the
    // velocity was applied.
    void onPhysicsStep() override {
        if (!driving) return;
        ++steps;
        body->bodyType = type;
        body->velocity = velocity;
    }
};

struct Physics2DTest : ::testing::Test {
    Engine e;
    Physics2D* physics = nullptr;
    // An entry reads receiver first, then what it touched: "Ball:Wall" is the report the ball got
    // about the wall.
    JournalScope journal;

    Physics2DTest() {
        e.log().setEcho(false);
        physics = &e.addModule<Physics2D>(makeBox2DWorld(Physics2D::kGravity));
        testing::addMainCamera(e);
    }

    // Without a call to body() the box is a fixed obstacle or a trigger that goes where its
    // transform is put.
    SceneObject& boxAt(const std::string& name, Vec2 at, Vec2 size = {1, 1}, bool trigger = false) {
        SceneObject& o = e.createObject(name);
        o.transform().setLocalPosition({at.x, at.y, 0});
        auto& c = o.add<BoxCollider2D>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    Rigidbody2D& body(SceneObject& o, RigidbodyType2D type, float gravityScale = 1) {
        auto& rb = o.add<Rigidbody2D>();
        rb.bodyType = type;
        rb.gravityScale = gravityScale;
        return rb;
    }
    Vec2 at(const SceneObject& o) const { return o.transform().position().xy(); }
};

// Each case starts at the origin, is driven for about two seconds, and has to cover its velocity
// times that time; (-2, 0) gives about -4 on x.
TEST_F(Physics2DTest, BodiesMoveAsTheirTypeAndVelocitySay) {
    struct Case {
        const char* what;
        RigidbodyType2D type;
        float gravityScale;
        Vec2 velocity;   // set again on every step
        Vec2 perSecond;  // expected displacement per second
    };
    const Case cases[] = {
        {"dynamic without gravity at (2, 0)", RigidbodyType2D::Dynamic, 0, {2, 0}, {2, 0}},
        {"dynamic at (-2, 0)", RigidbodyType2D::Dynamic, 0, {-2, 0}, {-2, 0}},
        {"kinematic at (0, 0) stays put, gravity or not",
         RigidbodyType2D::Kinematic,
         1,
         {0, 0},
         {0, 0}},
        {"kinematic at (1, 0.5) does not fall",
         RigidbodyType2D::Kinematic,
         1,
         {1, 0.5f},
         {1, 0.5f}},
        {"static ignores velocity", RigidbodyType2D::Static, 1, {2, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& o = boxAt("Hook", {0, 0});
        auto& drv = o.add<Driver>();
        drv.body = &body(o, c.type, c.gravityScale);
        drv.type = c.type;
        drv.velocity = c.velocity;
        e.runFrame();  // the driver starts; from now on each step sets the velocity first
        const Vec2 start = at(o);
        const int before = drv.steps;
        e.runFor(2.0f);
        // Distance is compared with the steps actually taken, not with the two seconds asked for,
        // because the run may hold a step more or less. At 2 units per second one step would
        // exceed the tolerance of 1e-3 by far.
        const float seconds = static_cast<float>(drv.steps - before) * Clock::kFixedStep;
        EXPECT_NEAR(seconds, 2.0f, 0.021f);
        const Vec2 moved = at(o) - start;
        EXPECT_NEAR(moved.x, c.perSecond.x * seconds, 1e-3f);
        EXPECT_NEAR(moved.y, c.perSecond.y * seconds, 1e-3f);
        // The frame after the call completes the removal, so the next case does not start on top
        // of this object.
        e.destroy(o);
        e.runFrame();
    }
}

TEST_F(Physics2DTest, VelocityAndBodyTypeAreReadBackAndAStoppedBodyHasNoDrift) {
    SceneObject& o = boxAt("Hook", {0, 0});
    auto& drv = o.add<Driver>();
    // The body starts kinematic, but the driver writes Dynamic on each step, and that is the type
    // read back below.
    auto& rb = body(o, RigidbodyType2D::Kinematic, 0);
    drv.body = &rb;
    e.runFor(1.0f);
    EXPECT_EQ(rb.bodyType, RigidbodyType2D::Dynamic);
    EXPECT_NEAR(rb.velocity.x, 2, 1e-4f);
    drv.stop();
    const Vec2 stopped = at(o);
    e.runFor(2.0f);
    // Compared exactly: a stopped body must not creep at all, not even by a rounding error per
    // step.
    EXPECT_EQ(at(o), stopped);
    EXPECT_EQ(rb.velocity, (Vec2{0, 0}));
}

TEST_F(Physics2DTest, DynamicBodyFallsLandsOnAStaticColliderAndReportsItsVelocity) {
    // The ground's top face is at y = 0.5, so the crate of height 1 comes to rest with its centre
    // at y = 1.
    boxAt("Ground", {0, 0}, {10, 1});
    SceneObject& crate = boxAt("Crate", {0, 4});
    auto& rb = body(crate, RigidbodyType2D::Dynamic);
    e.runFor(0.5f);
    EXPECT_LT(rb.velocity.y, -3.0f);
    EXPECT_LT(at(crate).y, 3.0f);
    e.runFor(2.5f);
    EXPECT_NEAR(at(crate).y, 1.0f, 0.03f);
    EXPECT_NEAR(rb.velocity.y, 0, 0.05f);

    // The crate has come to rest here, so this also checks that new values on a resting body take
    // effect. One second at speed 1 lifts it from 1 to about 2.
    rb.gravityScale = 0;
    rb.velocity = {0, 1};
    e.runFor(1.0f);
    EXPECT_GT(at(crate).y, 1.8f) << "no gravity: keeps rising";
}

TEST_F(Physics2DTest, HookMovedRightSwingsAJointedBallIntoATriggerWithOneEntry) {
    // The wrecking ball: a heavy hook driven right for a second, a ball on a hinge 3 units below.
    SceneObject& hook = boxAt("Hook", {0, 3}, {0.4f, 0.4f});
    // The kinematic type lasts until the driver's first step, which makes the hook dynamic. From
    // then on its large mass keeps the ball's pull from slowing it much.
    auto& hookBody = body(hook, RigidbodyType2D::Kinematic, 0);
    hookBody.mass = 50;
    hookBody.fixedRotation = true;
    auto& drive = hook.add<Driver>();
    drive.body = &hookBody;

    SceneObject& ball = e.createObject("Ball");
    auto& ballBody = ball.add<Rigidbody2D>();
    // As a trigger the ball passes into the wall instead of bouncing off, so the swing is not cut
    // short.
    ball.add<CircleCollider2D>().isTrigger = true;
    auto& hinge = ball.add<HingeJoint2D>();
    // The anchor on the hook's side is left unset. The ball is at (0, 0) and its own anchor at (0,
    // 3) falls on the hook's centre, so the computed one must come out as zero.
    hinge.connectedBody = &hookBody;
    hinge.anchor = {0, 3};  // the top of the chain, where the hook is
    ball.add<TriggerJournal>();

    SceneObject& wall = boxAt("Wall", {4, 0}, {2, 6});  // its left face at x = 3
    wall.add<TriggerJournal>();

    // One second at 2 units per second takes the hook to x = 2, where stop() holds it while the
    // ball swings on.
    e.runFor(1.0f);
    drive.stop();
    float farthest = 0;
    for (int frame = 0; frame < 120; ++frame) {
        e.runFrame();
        farthest = std::max(farthest, at(ball).x);
        // The hinge keeps the ball on its chain the whole time.
        EXPECT_NEAR((at(ball) - at(hook)).length(), 3.0f, 0.02f);
    }
    EXPECT_GT(farthest, 2.8f) << "the swing reaches into the wall";
    EXPECT_NEAR(at(hook).x, 2.0f, 0.05f) << "the hook stopped where it was let go";
    // The ball stays near the wall for many steps, but each side gets a single report.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Ball:Wall", "Wall:Ball"}));
    EXPECT_EQ(ballBody.bodyType, RigidbodyType2D::Dynamic);
    EXPECT_TRUE(hinge.connectedAnchor.length() < 1e-3f) << "worked out from where the bodies stood";
}

TEST_F(Physics2DTest, HeightLockedHookCarriesASwingingBallWithoutSagging) {
    // A hook with gravity on, so that without the lock both its own weight and the ball's pull
    // would drag it down within the first steps.
    SceneObject& hook = boxAt("Hook", {0, 3}, {0.4f, 0.4f});
    auto& hookBody = body(hook, RigidbodyType2D::Kinematic, 1);
    hookBody.mass = 50;
    hookBody.fixedRotation = true;
    hookBody.freezePositionY = true;
    auto& drive = hook.add<Driver>();
    drive.body = &hookBody;
    SceneObject& ball = e.createObject("Ball");
    ball.transform().setLocalPosition({0, 0, 0});
    ball.add<Rigidbody2D>();
    ball.add<CircleCollider2D>();
    auto& hinge = ball.add<HingeJoint2D>();
    hinge.connectedBody = &hookBody;
    hinge.anchor = {0, 3};

    for (int frame = 0; frame < 120; ++frame) {
        e.runFrame();
        // Compared exactly and on each frame, because a slight sag per step would pass a looser
        // check at the end. The assert stops at the first frame that drifts.
        ASSERT_EQ(at(hook).y, 3.0f) << "frame " << frame;
        ASSERT_EQ(hookBody.velocity.y, 0.0f) << "frame " << frame;
    }
    // 120 frames are two seconds, so a hook driven at 2 units per second ends near x = 4.
    EXPECT_NEAR(at(hook).x, 4.0f, 0.1f) << "it still runs along at its speed";
    EXPECT_GT(std::abs(at(ball).x - at(hook).x), 0.1f) << "the ball swings on its hinge";
    EXPECT_NEAR((at(ball) - at(hook)).length(), 3.0f, 0.02f);
    // Code may still put it at another height, which then holds.
    drive.stop();
    // stop() left the hook kinematic, and a kinematic body does not fall anyway. It is made
    // dynamic again so that the height lock alone has to hold it.
    hookBody.bodyType = RigidbodyType2D::Dynamic;
    hook.transform().setLocalPosition({4, 2.5f, 0});
    e.runFor(1.0f);
    EXPECT_EQ(at(hook).y, 2.5f);
    // Unlocked, the same hook falls.
    hookBody.freezePositionY = false;
    e.runFor(0.5f);
    EXPECT_LT(at(hook).y, 2.0f);
}

TEST_F(Physics2DTest, TriggersWithoutRigidBodiesFollowTheirTransformsAndCountEachEntry) {
    // The hammer tip: a trigger under an arm that a tween turns, and a rock with a collider.
    SceneObject& arm = e.createObject("Arm");
    SceneObject& tip = boxAt("Tip", {0, 0}, {0.4f, 0.4f}, true);
    tip.setParent(&arm, false);
    // Set after the parent, since it is relative to the arm: the tip circles the arm's origin at a
    // distance of 3.
    tip.transform().setLocalPosition({3, 0, 0});
    tip.add<TriggerJournal>();
    boxAt("Rock", {0, -3}, {2, 1}).add<TriggerJournal>();
    e.runFor(0.2f);
    EXPECT_TRUE(journal.take().empty());
    // The arm turns one degree per frame down to -89, which brings the tip to about (0.05, -3),
    // inside the rock that spans x -1..1 and y -3.5..-2.5.
    for (int i = 0; i < 90; ++i) {
        arm.transform().setLocalEulerAngles({0, 0, -1.0f * static_cast<float>(i)});
        e.runFrame();
    }
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Tip:Rock", "Rock:Tip"}));

    // Switched off inside the rock and on again: a new entry.
    tip.get<BoxCollider2D>().setEnabled(false);
    e.runFor(0.2f);
    EXPECT_TRUE(journal.take().empty());
    tip.get<BoxCollider2D>().setEnabled(true);
    e.runFor(0.2f);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Tip:Rock", "Rock:Tip"}));
    // Off and on between two steps counts too.
    tip.get<BoxCollider2D>().setEnabled(false);
    tip.get<BoxCollider2D>().setEnabled(true);
    // No step saw the collider switched off, so comparing overlaps from one step to the next would
    // miss this. It still has to count as leaving and entering again.
    e.runFor(0.2f);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Tip:Rock", "Rock:Tip"}));
}

// Switches off whatever enters, as the hammer tip and the roller do.
class SwitchOff : public Script {
public:
    std::vector<std::string> seen;
    void onTriggerEnter2D(Component& other) override {
        seen.push_back(other.object().name());
        // The cast is unchecked and relies on 2D trigger reports handing over the collider that
        // entered.
        static_cast<Collider2D&>(other).setEnabled(false);
    }
};

TEST_F(Physics2DTest, ReportsOfOneStepComeInOrderAndADisabledColliderHearsNothing) {
    // The ball is made before the parts, so in each pair it hears first and can switch the part
    // off before the part's own report is due.
    SceneObject& ball = boxAt("Ball", {20, 0}, {1, 1}, true);
    auto& s = ball.add<SwitchOff>();
    for (const char* name : {"PartA", "PartB", "PartC"})
        boxAt(name, {0, 0}, {3, 3}).add<TriggerJournal>();
    e.runFor(0.1f);
    ball.transform().setLocalPosition({0, 0, 0});  // touches all three parts in one step
    e.runFor(0.5f);
    // The parts are reported in the order they were made, although all three were touched in the
    // same step.
    EXPECT_EQ(s.seen, (std::vector<std::string>{"PartA", "PartB", "PartC"}));
    EXPECT_TRUE(journal.take().empty()) << "each part was switched off before its own report";
    EXPECT_EQ(e.log().count(LogLevel::Error), 0u);
}

TEST_F(Physics2DTest, DistanceJointHoldsABodyFromAWorldPointLikeARope) {
    SceneObject& weight = e.createObject("Weight");
    weight.transform().setLocalPosition({1, -2, 0});
    weight.add<Rigidbody2D>();
    weight.add<CircleCollider2D>().radius = 0.2f;
    auto& rope = weight.add<DistanceJoint2D>();
    rope.connectedAnchor = {0, 0};
    // Left on, this would replace the anchor with one worked out from where the body stands. No
    // body is connected, so (0, 0) is a point in the world.
    rope.autoConfigureConnectedAnchor = false;
    // The joint then limits only how far the weight may get and lets it come closer, as a rope
    // does.
    rope.maxDistanceOnly = true;
    e.runFor(3.0f);
    // The test never sets the length: it is taken from the starting position (1, -2), so sqrt(1 +
    // 4), about 2.236.
    EXPECT_NEAR(rope.distance, std::sqrt(5.0f), 1e-4f);
    EXPECT_LE(at(weight).length(), std::sqrt(5.0f) + 0.02f);
    EXPECT_GT(at(weight).length(), std::sqrt(5.0f) - 0.05f) << "hangs taut";

    // Without its joint it falls freely.
    rope.setEnabled(false);
    e.runFor(0.5f);
    EXPECT_LT(at(weight).y, -3.0f);
}

TEST_F(Physics2DTest, BallWhoseHookIsDestroyedFallsFreely) {
    SceneObject& hook = boxAt("Hook", {0, 3}, {0.4f, 0.4f});
    auto& hookBody = body(hook, RigidbodyType2D::Kinematic, 0);
    SceneObject& ball = e.createObject("Ball");
    ball.add<Rigidbody2D>();
    ball.add<CircleCollider2D>();
    auto& hinge = ball.add<HingeJoint2D>();
    hinge.connectedBody = &hookBody;
    hinge.anchor = {0, 3};
    e.runFor(1.0f);
    EXPECT_NEAR(at(ball).y, 0, 0.02f) << "hangs";
    // A joint without a connected body is tied to a point in the world, as the rope test shows. A
    // hinge that loses its hook must let go instead of falling back to that.
    e.destroy(hook);
    e.runFor(1.0f);
    EXPECT_LT(at(ball).y, -4.0f) << "neither held by the hook nor by the world";
}

TEST_F(Physics2DTest, ColliderScaleAndOffsetShapeTheBody) {
    SceneObject& o = boxAt("Sign", {2, 0}, {1, 1});
    o.transform().setLocalScale({4, 2, 1});
    // The scale makes the box 4 x 2 and the offset 0.5 * 4 = 2, so it spans x 2..6 and y -1..1.
    // The points below lie just inside and just outside those edges.
    o.get<BoxCollider2D>().offset = {0.5f, 0};  // 2 units right in the world
    SceneObject& c = e.createObject("Coin");
    c.transform().setLocalPosition({-5, 0, 0});
    c.transform().setLocalScale({3, 1, 1});
    // The larger of the two scales counts, 0.5 * 3, and the shape stays a circle. The checks are
    // made along y, where the object's own scale is 1.
    c.add<CircleCollider2D>().radius = 0.5f;  // radius 1.5 in the world
    e.runFrame();
    EXPECT_EQ(physics->overlapPoint({5.9f, 0.9f}), &o.get<BoxCollider2D>());
    EXPECT_EQ(physics->overlapPoint({2.1f, 0}), &o.get<BoxCollider2D>());
    EXPECT_EQ(physics->overlapPoint({1.9f, 0}), nullptr);
    EXPECT_EQ(physics->overlapPoint({-5, 1.4f}), &c.get<CircleCollider2D>());
    EXPECT_EQ(physics->overlapPoint({-5, 1.6f}), nullptr);
}

TEST_F(Physics2DTest, PointQueriesHonourLayersAndPickingTakesTheNearest) {
    SceneObject& back = boxAt("Back", {0, 0}, {2, 2});
    back.setLayer(3);
    // Both boxes cover the same area, so only the depth of their transforms can tell them apart.
    back.transform().setLocalPosition({0, 0, 5});
    SceneObject& front = boxAt("Front", {0, 0}, {2, 2});
    front.setLayer(4);
    front.transform().setLocalPosition({0, 0, 1});
    EXPECT_EQ(physics->overlapPoint({0.5f, 0.5f}, layerBit(3)), &back.get<BoxCollider2D>());
    EXPECT_EQ(physics->overlapPoint({0.5f, 0.5f}, layerBit(7)), nullptr);
    auto pick = physics->pickAt(testing::screenOf(e, {0.5f, 0.5f, 0}));
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->object, &front);
    // From the camera at z = -10 to the object's z = 1.
    EXPECT_NEAR(pick->distance, 11.0f, 1e-4f);
    front.get<BoxCollider2D>().setEnabled(false);
    // No frame runs in between: a collider that was switched off is left out of the very next
    // pick.
    pick = physics->pickAt(testing::screenOf(e, {0.5f, 0.5f, 0}));
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->object, &back);
    EXPECT_FALSE(physics->pickAt(testing::screenOf(e, {5, 5, 0})));
}

}  // namespace
}  // namespace engine
