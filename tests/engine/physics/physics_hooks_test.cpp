// The reports and controls the play scenes lean on: trigger exits (a held tool leaves a spot and
// enters it again), collision entries of solid pairs (a hit sounds once), pushes on 2D bodies, a
// velocity set on a 3D body and its per-axis rotation lock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/describe.h"
#include "engine/physics/box2d/box2d_world.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_3d.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody_2d.h"
#include "tests/engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::JournalScope;
using testing::TriggerJournal;
using Events = std::vector<std::string>;

// Each test gets a fresh engine running both physics worlds side by side, so 2D and 3D cases share
// one clock. The journal member is declared after the engine and so is destroyed first, which
// clears the static journal pointer before the engine and its scripts go.
struct PhysicsHooksTest : ::testing::Test {
    Engine e;
    JournalScope journal;

    PhysicsHooksTest() {
        e.log().setEcho(false);
        e.addModule<Physics2D>(makeBox2DWorld(Physics2D::kGravity));
        e.addModule<Physics3D>(makeBulletWorld(Physics3D::kGravity));
        testing::addMainCamera(e);
    }

    // The box has a collider and a journal but no body. A test that wants it to fall or be pushed
    // adds a Rigidbody afterwards, and without one it stays where its transform puts it.
    SceneObject& box3D(const std::string& name, Vec3 at, Vec3 size = {1, 1, 1},
                       bool trigger = false) {
        SceneObject& o = e.createObject(name);
        o.transform().setLocalPosition(at);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        o.add<TriggerJournal>();
        return o;
    }
    SceneObject& box2D(const std::string& name, Vec2 at, Vec2 size = {1, 1}, bool trigger = false) {
        SceneObject& o = e.createObject(name);
        o.transform().setLocalPosition({at.x, at.y, 0});
        auto& c = o.add<BoxCollider2D>();
        c.size = size;
        c.isTrigger = trigger;
        o.add<TriggerJournal>();
        return o;
    }
    // Reading drains the list, so each call returns just what arrived since the previous one. An
    // expectation of an empty list therefore means no news since the last read, and adding or
    // removing a read changes what the next one sees.
    static Events events(SceneObject& o) { return o.get<TriggerJournal>().takeEvents(); }
};

// --- Trigger exits ------------------------------------------------------------------------------

// The same walk for both worlds: a tool carried into a spot, out, back in, then switched off
// inside (leaving without an exit) and on again (a new entry).
TEST_F(PhysicsHooksTest, AToolLeavingASpotReportsOneExitAndEntersAgain) {
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "2D" : "3D");
        SceneObject& spot =
            flat ? box2D("Spot", {0, 0}, {2, 2}, true) : box3D("Spot", {0, 0, 0}, {2, 2, 2}, true);
        SceneObject& tool = flat ? box2D("Tool", {6, 0}) : box3D("Tool", {6, 0, 0});
        // The transform is set directly, so the tool jumps instead of sweeping through the
        // positions between. The 0.2 s run then gives the world several physics steps to notice
        // the new overlap.
        auto moveTo = [&](float x) {
            tool.transform().setLocalPosition({x, 0, 0});
            e.runFor(0.2f);
        };
        // The two collider classes are different types, so they are handed back as their common
        // Component base, which is enough to switch them on and off.
        auto toolCollider = [&]() -> Component& {
            return flat ? static_cast<Component&>(tool.get<BoxCollider2D>())
                        : static_cast<Component&>(tool.get<BoxCollider>());
        };
        // The tool waits outside at x = 6 during this run, so the first entry below comes from a
        // real crossing and not from how the scene was set up.
        e.runFor(0.2f);
        // The spot covers -1 to 1 and the tool reaches 0.5 to each side. At 0.8 it spans 0.3 to
        // 1.3 and still overlaps, at 6 it spans 5.5 to 6.5 and is clear, and at -0.5 it comes back
        // in from the other side.
        struct Step {
            float x;
            Events spotGets, toolGets;
        } walk[] = {
            {0.5f, {"enter:Tool"}, {"enter:Spot"}},
            {0.8f, {}, {}},  // moving about inside is no news
            {6, {"exit:Tool"}, {"exit:Spot"}},
            {7, {}, {}},
            {-0.5f, {"enter:Tool"}, {"enter:Spot"}},
        };
        for (const Step& s : walk) {
            SCOPED_TRACE(s.x);
            moveTo(s.x);
            EXPECT_EQ(events(spot), s.spotGets);
            EXPECT_EQ(events(tool), s.toolGets);
        }
        // The tool is still inside at -0.5 here. It does not move until the collider is back on,
        // so the entry that follows comes from the switch alone.
        toolCollider().setEnabled(false);
        e.runFor(0.2f);
        EXPECT_EQ(events(spot), Events{}) << "a collider switched off leaves without an exit";
        toolCollider().setEnabled(true);
        e.runFor(0.2f);
        EXPECT_EQ(events(spot), Events{"enter:Tool"});
        moveTo(6);
        EXPECT_EQ(events(spot), Events{"exit:Tool"});
        e.destroy(spot);
        e.destroy(tool);
        // A frame runs after the removal so that the second pass, which reuses the same names and
        // places, does not meet the old boxes.
        e.runFrame();
    }
}

// --- Collision entries ------------------------------------------------------------------------

TEST_F(PhysicsHooksTest, ABallDroppedOnAStaticBoxReportsOneContactEntryToEach) {
    // The ground's top is at 0.5 and the ball's radius is 0.5, so the ball should come to rest
    // with its centre at y = 1. The zone fills y from 2 to 3, straight across the fall.
    SceneObject& ground = box2D("Ground", {0, 0}, {6, 1});
    SceneObject& zone = box2D("Zone", {0, 2.5f}, {1, 1}, true);  // a trigger on the way: no hit
    SceneObject& ball = e.createObject("Ball");
    ball.transform().setLocalPosition({0, 4, 0});
    ball.add<CircleCollider2D>().radius = 0.5f;
    ball.add<Rigidbody2D>();
    ball.add<TriggerJournal>();
    e.runFor(0.3f);
    EXPECT_EQ(events(ground), Events{}) << "still falling";
    e.runFor(2.7f);
    EXPECT_NEAR(ball.transform().position().y, 1, 0.05f) << "resting on the box";
    EXPECT_EQ(events(ground), Events{"hit:Ball"});
    // The ball's list is read for the first time here, so it holds the whole fall in order. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(events(ball), (Events{"enter:Zone", "exit:Zone", "hit:Ground"}));
    EXPECT_EQ(events(zone), (Events{"enter:Ball", "exit:Ball"}));
    e.runFor(2);
    EXPECT_EQ(events(ground), Events{}) << "resting is no new hit";
}

TEST_F(PhysicsHooksTest, AFallingTileReportsOneContactEntryAndTwoStillBoxesNone) {
    // The floor's top is at 0.5 and the tile is 0.5 thick, so it rests at 0.5 + 0.25 = 0.75. The
    // wall starts at x = 2, well clear of the tile, and a report between wall and floor would show
    // up in the floor's exact list below.
    SceneObject& floor = box3D("Floor", {0, 0, 0}, {6, 1, 2});
    box3D("Wall", {2.5f, 1, 0}, {1, 2, 1});  // touches the floor, neither moves: no entry
    SceneObject& tile = box3D("Tile", {0, 3, 0}, {1, 0.5f, 1});
    tile.add<Rigidbody>();
    e.runFor(3);
    EXPECT_NEAR(tile.transform().position().y, 0.75f, 0.03f);
    EXPECT_EQ(events(tile), Events{"hit:Floor"});
    EXPECT_EQ(events(floor), Events{"hit:Tile"});
    e.runFor(1);
    EXPECT_EQ(events(tile), Events{});
}

// --- Pushing 2D bodies --------------------------------------------------------------------------

TEST_F(PhysicsHooksTest, ForcesAndImpulsesChangeADynamicBodysVelocityByOverMass) {
    // With mass 2 an impulse changes velocity by push / 2, so {4, 0} gives 2. A force also counts
    // the step time: 10 / 2 * 0.02 s = 0.1 for one step, and -4 / 2 over 50 steps, which is one
    // second, gives -2.
    struct Row {
        const char* what;
        RigidbodyType2D type;
        ForceMode2D mode;
        Vec2 push;
        int steps;  // pushed before each of this many steps
        Vec2 velocity;
    } rows[] = {
        {"one impulse", RigidbodyType2D::Dynamic, ForceMode2D::Impulse, {4, 0}, 1, {2, 0}},
        {"impulses add up", RigidbodyType2D::Dynamic, ForceMode2D::Impulse, {0, 1}, 3, {0, 1.5f}},
        {"a force for one step",
         RigidbodyType2D::Dynamic,
         ForceMode2D::Force,
         {10, 0},
         1,
         {0.1f, 0}},
        {"a force held a second",
         RigidbodyType2D::Dynamic,
         ForceMode2D::Force,
         {2, -4},
         50,
         {1, -2}},
        {"kinematic ignores it", RigidbodyType2D::Kinematic, ForceMode2D::Impulse, {4, 0}, 1, {}},
        {"static ignores it", RigidbodyType2D::Static, ForceMode2D::Force, {4, 0}, 10, {}},
    };
    // Pushes before each physics step, from a script as a scene would.
    struct Pusher : Script {
        Vec2 push{};
        ForceMode2D mode{};
        int left = 0;
        void onPhysicsStep() override {
            // The count is tested before it is lowered, so 3 pushes exactly three times.
            // Afterwards it runs on below zero and the condition stays false.
            if (left-- > 0) object().get<Rigidbody2D>().addForce(push, mode);
        }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SceneObject& crate = box2D("Crate", {0, 0});
        auto& rb = crate.add<Rigidbody2D>();
        rb.bodyType = row.type;
        // With gravity off, the velocity at the end can be compared with the pushes alone.
        rb.gravityScale = 0;
        rb.mass = 2;
        auto& pusher = crate.add<Pusher>();
        pusher.push = row.push;
        pusher.mode = row.mode;
        pusher.left = row.steps;
        // This is about 75 steps of 0.02 s, enough for the longest row's 50 pushes and some steps
        // without any.
        e.runFor(1.5f);
        EXPECT_NEAR(rb.velocity.x, row.velocity.x, 1e-3f);
        EXPECT_NEAR(rb.velocity.y, row.velocity.y, 1e-3f);
        e.destroy(crate);
        e.runFrame();
    }
}

TEST_F(PhysicsHooksTest, AForceMatchingGravityHoldsABodyUp) {
    SceneObject& balloon = box2D("Balloon", {0, 0});
    auto& rb = balloon.add<Rigidbody2D>();
    rb.mass = 3;
    struct Lift : Script {
        void onPhysicsStep() override {
            auto& body = object().get<Rigidbody2D>();
            // Gravity's y is negative, so the minus sign turns the push upwards. Multiplying by
            // the mass cancels the weight exactly, and the force has to be given again on each
            // step to keep holding.
            body.addForce({0, -Physics2D::kGravity.y * body.mass});
        }
    };
    balloon.add<Lift>();
    e.runFor(2);
    EXPECT_NEAR(balloon.transform().position().y, 0, 1e-3f);
    balloon.get<Lift>().setEnabled(false);
    // Half a second of free fall passes 0.5 units for any gravity stronger than 4, so the check
    // does not depend on the exact constant.
    e.runFor(0.5f);
    EXPECT_LT(balloon.transform().position().y, -0.5f) << "falls once the lift stops";
}

// --- 3D velocity and rotation locks ---------------------------------------------------------

TEST_F(PhysicsHooksTest, AVelocitySetOnA3DBodyCarriesItAndKinematicBodiesIgnoreIt) {
    SceneObject& ball = box3D("Ball", {0, 0, 0});
    auto& rb = ball.add<Rigidbody>();
    rb.useGravity = false;
    SceneObject& crane = box3D("Crane", {0, 5, 0});
    auto& kin = crane.add<Rigidbody>();
    kin.isKinematic = true;
    // One frame runs first, so the velocities are set on bodies that are already part of a running
    // scene.
    e.runFrame();
    rb.setVelocity({2, 0, -1});
    kin.setVelocity({2, 0, 0});
    e.runFor(1);
    EXPECT_NEAR(ball.transform().position().x, 2, 0.05f);
    EXPECT_NEAR(ball.transform().position().z, -1, 0.05f);
    EXPECT_NEAR(rb.velocity().x, 2, 1e-3f);
    // The comparison is exact because a kinematic body may not move at all, neither by the
    // velocity it was given nor by gravity, which was left on for it.
    EXPECT_EQ(crane.transform().position(), (Vec3{0, 5, 0}));
    // Gravity is switched on while the body is moving. Starting at 5 upwards, half a second leaves
    // 5 - 4.905 = 0.095, so the ball is near the top of its arc.
    rb.useGravity = true;
    rb.setVelocity({0, 5, 0});
    e.runFor(0.5f);
    EXPECT_NEAR(rb.velocity().y, 5 - 9.81f * 0.5f, 0.1f) << "then gravity takes over";
}

// The lock is checked through directions, not angles. With x and y locked, the one turn left is
// about world z, and such a turn leaves the tile's own axis along z where it was, so any drift of
// that axis betrays a turn about a locked one.
TEST_F(PhysicsHooksTest, ARotationLockKeepsAFallingTileTurningOnlyAboutTheOpenAxis) {
    struct Row {
        bool x, y, z;
        Vec3 tilt;       // the tile's start angles
        Vec3 kept;       // a world axis the tile may not turn away from (none: zero)
        bool turnsAway;  // the control: unlocked, it does turn away from that axis
    } rows[] = {
        {true, true, false, {6, 0, 30}, {0, 0, 1}, false},  // tips only in the picture's plane
        {false, true, true, {30, 0, 6}, {1, 0, 0}, false},
        {false, false, false, {6, 0, 30}, {0, 0, 1}, true},  // free: the same drop turns it away
        {true, true, true, {0, 0, 30}, {}, false},           // never turns
        {false, false, false, {25, 10, 30}, {}, false},      // free: it settles as it likes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.x << row.y << row.z);
        SceneObject& floor = box3D("Floor", {0, 0, 0}, {8, 1, 8});
        SceneObject& tile = box3D("Tile", {0, 3, 0}, {1.5f, 0.4f, 1});
        const Quat start = Quat::fromEuler(row.tilt);
        // The tilt makes the tile land on an edge or corner, which gives the impact something to
        // turn it with.
        tile.transform().setRotation(start);
        auto& rb = tile.add<Rigidbody>();
        rb.freezeRotationX = row.x;
        rb.freezeRotationY = row.y;
        rb.freezeRotationZ = row.z;
        e.runFor(3);
        // Where the tile's own axes that pointed along world x, y and z point now.
        const Quat now = tile.transform().rotation();
        // The inverse of the start rotation finds the tile's own direction that first lay along
        // the world axis, and the present rotation shows where it points now. The length of the
        // difference is 0 for no turn and about the angle in radians for a small one, so 0.02 is
        // roughly one degree.
        auto drift = [&](Vec3 worldAxis) {
            return (now.rotate(start.inverse().rotate(worldAxis)) - worldAxis).length();
        };
        // A turn about one axis leaves that axis in place but moves the other two, so the largest
        // of the three drifts is the one that shows any turn.
        const float most = std::max({drift({1, 0, 0}), drift({0, 1, 0}), drift({0, 0, 1})});
        const bool locked = row.x && row.y && row.z;
        if (locked) {
            EXPECT_LT(most, 1e-3f) << "never turns";
        } else {
            EXPECT_GT(most, 0.05f) << "it tipped as it landed";
        }
        if (row.kept.length() > 0 && row.turnsAway) {
            EXPECT_GT(drift(row.kept), 0.02f) << "the control turned about that axis too";
        } else if (row.kept.length() > 0) {
            EXPECT_LT(drift(row.kept), 1e-3f) << "turned about a locked axis";
        }
        // A fully locked tile stays tilted at 30 degrees and rests on its edge, with its centre
        // near 0.5 + 0.55 = 1.05. A free one ends flat at 0.5 + 0.2 = 0.7, so the 0.8 limit fits
        // only the unlocked rows.
        if (!locked) {
            // It came to rest on the floor, not spinning on.
            EXPECT_LT(tile.transform().position().y, 0.8f);
            EXPECT_LT(rb.velocity().length(), 0.05f);
        }
        e.destroy(floor);
        e.destroy(tile);
        e.runFrame();
    }
}

}  // namespace
}  // namespace engine
