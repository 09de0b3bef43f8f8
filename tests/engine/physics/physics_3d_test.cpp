/*
 * Runs the 3D physics module on a Bullet world in three groups: ray casts through the camera,
 * trigger entries and moving bodies. Ray cases change colliders and mostly cast straight away,
 * since a query has to see the current state without waiting for a step. Trigger and body cases
 * let time run first, because entries and motion come from the fixed steps. Results are compared
 * by object name, from the ray's hit or from the shared journal, which is emptied each time it is
 * taken.
 */
#include "engine/physics/physics_3d.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/describe.h"
#include "engine/physics/bullet/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::JournalScope;
using testing::TriggerJournal;

struct Physics3DTest : ::testing::Test {
    Engine e;
    Physics3D* physics = nullptr;
    JournalScope journal;

    Physics3DTest() {
        e.log().setEcho(false);
        physics = &e.addModule<Physics3D>(makeBulletWorld(Physics3D::kGravity));
        testing::addMainCamera(e);
    }

    // The collider's fields are filled in after it has been added, so these tests depend on later
    // changes being picked up.
    SceneObject& box(const std::string& name, Vec3 position, Vec3 size = {1, 1, 1}, int layer = 0,
                     bool trigger = false) {
        SceneObject& o = e.createObject(name);
        o.setLayer(layer);
        o.transform().setLocalPosition(position);
        auto& c = o.add<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    // Hands the same object back, so that it can be wrapped around a call to box().
    SceneObject& withJournal(SceneObject& o) {
        o.add<TriggerJournal>();
        return o;
    }
    // The point is turned into a screen position and the ray cast from the camera through it. Its
    // z therefore neither starts nor ends the ray: a cast at z = 0 also finds boxes behind that
    // depth.
    std::optional<RaycastHit> castAt(Vec3 world, int mask = kAllLayers) {
        return physics->raycastFromCamera(testing::screenOf(e, world), mask);
    }
    // A miss gets a name too, so hits and misses go through the same comparison and a failure
    // prints what was struck instead.
    static std::string nameOf(const std::optional<RaycastHit>& hit) {
        return hit ? hit->object->name() : "(none)";
    }
};

// --- Ray casts ------------------------------------------------------------------------------

TEST_F(Physics3DTest, RayThroughAScreenPointHitsOnlyTheMasksLayersAndNeverADisabledCollider) {
    // Three boxes one behind the other on the camera's axis.
    SceneObject& nearBox = box("Near", {0, 0, 0}, {1, 1, 1}, 8);
    // Near and Far share layer 8 and this box alone is on 9, so the answer tells which of the mask
    // and the distance decided.
    SceneObject& midBox = box("Mid", {0, 0, 2}, {1, 1, 1}, 9);
    SceneObject& farBox = box("Far", {0, 0, 4}, {1, 1, 1}, 8);
    SceneObject* objects[] = {&nearBox, &midBox, &farBox};

    // The index lists refer to the objects array: 0 is Near, 1 is Mid and 2 is Far.
    struct Case {
        const char* what;
        int mask;
        std::vector<int> disabled;     // indexes whose collider is switched off
        std::vector<int> deactivated;  // indexes whose object is made inactive
        const char* expected;
    };
    const Case cases[] = {
        {"every layer: the nearest", kAllLayers, {}, {}, "Near"},
        {"only layer 9", layerBit(9), {}, {}, "Mid"},
        {"layers 9 and 8: still the nearest", layerBit(9) | layerBit(8), {}, {}, "Near"},
        {"a layer nobody is on", layerBit(11), {}, {}, "(none)"},
        {"nearest disabled: the next on the layer", layerBit(8), {0}, {}, "Far"},
        {"nearest disabled, every layer", kAllLayers, {0}, {}, "Mid"},
        {"nearest's object inactive", layerBit(8), {}, {0}, "Far"},
        {"every one on the layer disabled", layerBit(8), {0, 2}, {}, "(none)"},
        {"disabled and inactive together", kAllLayers, {1}, {0, 2}, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i : c.disabled)
            objects[i]->get<BoxCollider>().setEnabled(false);
        for (int i : c.deactivated)
            objects[i]->setActive(false);
        // No frame runs after the switches above, so they have to count for this cast already.
        EXPECT_EQ(nameOf(castAt({0, 0, 0}, c.mask)), c.expected);
        // Everything is switched back on, whichever way it was switched off, so that the cases do
        // not depend on their order.
        for (SceneObject* o : objects) {
            o->setActive(true);
            o->get<BoxCollider>().setEnabled(true);
        }
        // Back on, the nearest is hit again.
        EXPECT_EQ(nameOf(castAt({0, 0, 0})), "Near");
    }
}

TEST_F(Physics3DTest, RayHitReportsTheColliderItsObjectThePointAndTheDistance) {
    // The box spans x 0..2, y 1..3 and z 2..4. The ray goes in off its centre, so the reported
    // point cannot simply be the box's position.
    SceneObject& target = box("Target", {1, 2, 3}, {2, 2, 2});
    auto hit = castAt({1.5f, 2.5f, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &target);
    EXPECT_EQ(hit->collider.get(), &target.get<BoxCollider>());
    // The camera plane is at z = -10; the box's near face at z = 2.
    EXPECT_NEAR(hit->distance, 12.0f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 1.5f, 1e-3f);
    EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 2.0f, 1e-3f);
    // The normal points out of the near face, back towards the camera.
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    // Just beside the box: nothing.
    EXPECT_FALSE(castAt({2.1f, 2.5f, 0}));
}

TEST_F(Physics3DTest, RayReachesCollidersFarAway) {
    box("Distant", {0, 0, 5000});
    EXPECT_EQ(nameOf(castAt({0, 0, 0})), "Distant");
}

TEST_F(Physics3DTest, ColliderShapeFollowsScaleRotationCentreAndParents) {
    // A UI element: a canvas scaled 0.01, a 200 x 40 px collider on a child turned by 90 degrees.
    SceneObject& canvas = e.createObject("Canvas");
    canvas.transform().setLocalScale({0.01f, 0.01f, 0.01f});
    canvas.transform().setLocalPosition({3, 0, 0});
    SceneObject& button = e.createObject("Button", &canvas);
    button.transform().setLocalEulerAngles({0, 0, 90});
    auto& c = button.add<BoxCollider>();
    // At scale 0.01 this is 2 x 0.4 units, and the turn sets the long side upright. The centre
    // moves up by 0.5, which gives y 0.5 - 1 to 0.5 + 1 and x 3 - 0.2 to 3 + 0.2.
    c.size = {200, 40, 1};
    c.center = {50, 0, 0};  // 50 px along the button's own x, which points up after the turn
    // The box now spans x 2.8..3.2 and y -0.5..1.5 in the world.
    EXPECT_EQ(nameOf(castAt({3, 1.4f, 0})), "Button");
    EXPECT_EQ(nameOf(castAt({3, -0.4f, 0})), "Button");
    EXPECT_EQ(nameOf(castAt({3, -0.6f, 0})), "(none)");
    EXPECT_EQ(nameOf(castAt({3.3f, 0.5f, 0})), "(none)");
    EXPECT_EQ(nameOf(castAt({2.85f, 0.5f, 0})), "Button");
}

TEST_F(Physics3DTest, RayFollowsCollidersMovedByCodeAndChangedLayers) {
    SceneObject& mover = box("Mover", {0, 0, 0}, {1, 1, 1}, 3);
    EXPECT_EQ(nameOf(castAt({0, 0, 0})), "Mover");
    mover.transform().setLocalPosition({5, 0, 0});
    e.runFrame();
    EXPECT_EQ(nameOf(castAt({0, 0, 0})), "(none)");
    EXPECT_EQ(nameOf(castAt({5, 0, 0}, layerBit(3))), "Mover");
    // Unlike the move above, the new layer is checked without running a frame.
    mover.setLayer(4);
    EXPECT_EQ(nameOf(castAt({5, 0, 0}, layerBit(3))), "(none)");
    EXPECT_EQ(nameOf(castAt({5, 0, 0}, layerBit(4))), "Mover");
}

TEST_F(Physics3DTest, FieldsSetRightAfterAddingAColliderCountAtTheNextQuery) {
    SceneObject& o = e.createObject("Late");
    auto& c = o.add<BoxCollider>();  // joins at once with the default 1 x 1 x 1
    // With the default size the box would end at x = 0.5 and the ray at 2.5 would miss; with 6 it
    // reaches to 3.
    c.size = {6, 1, 1};
    EXPECT_EQ(nameOf(castAt({2.5f, 0, 0})), "Late");
}

TEST_F(Physics3DTest, DestroyedCollidersAndObjectsAreGoneAfterTheFrame) {
    SceneObject& a = box("A", {0, 0, 0});
    SceneObject& b = box("B", {0, 0, 3});
    // Removes the collider alone. B stands behind it on the same ray and is hit once A's is gone.
    e.destroy(a.get<BoxCollider>());
    e.runFrame();
    EXPECT_EQ(nameOf(castAt({0, 0, 0})), "B");
    e.destroy(b);
    e.runFrame();
    EXPECT_EQ(nameOf(castAt({0, 0, 0})), "(none)");
}

TEST_F(Physics3DTest, ModuleAddedLaterPicksUpCollidersAlreadyEnabled) {
    // A second engine is needed because the fixture's already has its physics module before any
    // collider exists.
    Engine other;
    other.log().setEcho(false);
    testing::addMainCamera(other);
    SceneObject& o = other.createObject("Early");
    o.add<BoxCollider>();
    SceneObject& off = other.createObject("Off", nullptr);
    // This box is nearer to the camera than Early, so if the module took in disabled colliders the
    // ray would hit it first.
    off.transform().setLocalPosition({0, 0, -5});
    off.add<BoxCollider>().setEnabled(false);
    auto& p = other.addModule<Physics3D>(makeBulletWorld(Physics3D::kGravity));
    auto hit = p.raycastFromCamera(testing::screenOf(other, {0, 0, 0}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &o);
}

TEST_F(Physics3DTest, PointerPickerGivesTheNearestColliderOnAnyLayer) {
    // The two layers differ on purpose: picking takes no mask, so distance alone decides.
    box("Back", {0, 0, 3}, {1, 1, 1}, 5);
    box("Front", {0, 0, 1}, {1, 1, 1}, 30);
    // Looked up through the interface, as code that does not know the physics module would do it.
    auto pickers = e.modulesImplementing<PointerPicker>();
    ASSERT_EQ(pickers.size(), 1u);
    auto pick = pickers[0]->pickAt(testing::screenOf(e, {0, 0, 0}));
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->object->name(), "Front");
    // The front box's near face is at 1 - 0.5 = 0.5, and the camera 10 units before the origin.
    EXPECT_NEAR(pick->distance, 10.5f, 1e-3f);
    EXPECT_FALSE(pickers[0]->pickAt(testing::screenOf(e, {4, 0, 0})));
}

// --- Triggers -------------------------------------------------------------------------------

TEST_F(Physics3DTest, TriggerEntryIsReportedOnceToBothObjectsAndAgainAfterDisableAndEnable) {
    SceneObject& zone = withJournal(box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true));
    SceneObject& crate = withJournal(box("Crate", {5, 0, 0}));
    // Kept for its running count, which is not reset when the journal is taken.
    auto& zoneLog = zone.get<TriggerJournal>();
    e.runFor(0.5f);
    EXPECT_TRUE(journal.take().empty());

    // Moved by code into the zone: followed at the next step, reported once.
    crate.transform().setLocalPosition({0.5f, 0, 0});
    // The boxes overlap for a whole second of steps, yet each side may report the entry just once.
    e.runFor(1.0f);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Zone:Crate", "Crate:Zone"}));

    // Disabled inside the zone: no reports while off; enabled again: a new entry.
    crate.get<BoxCollider>().setEnabled(false);
    e.runFor(0.5f);
    EXPECT_TRUE(journal.take().empty());
    crate.get<BoxCollider>().setEnabled(true);
    e.runFor(0.5f);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Zone:Crate", "Crate:Zone"}));

    // Off and on within one frame still counts as leaving and entering.
    crate.get<BoxCollider>().setEnabled(false);
    crate.get<BoxCollider>().setEnabled(true);
    e.runFor(0.1f);
    EXPECT_EQ(journal.take().size(), 2u);

    // The trigger's own object made inactive and active again.
    zone.setActive(false);
    e.runFor(0.2f);
    zone.setActive(true);
    e.runFor(0.2f);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Zone:Crate", "Crate:Zone"}));

    // Leaving and coming back is a new entry.
    crate.transform().setLocalPosition({5, 0, 0});
    // Time must pass while the crate is outside. Without it the crate would go from 0.5 to -0.5
    // within the zone, and no step would see it leave.
    e.runFor(0.2f);
    crate.transform().setLocalPosition({-0.5f, 0, 0});
    e.runFor(0.2f);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Zone:Crate", "Crate:Zone"}));
    // One for each way in: moved in, collider enabled again, switched off and on within a frame,
    // zone made active again, and moved out and back.
    EXPECT_EQ(zoneLog.entries3D, 5);
}

TEST_F(Physics3DTest, DisabledScriptsGetNoReportsAndSolidPairsNone) {
    SceneObject& zone = withJournal(box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true));
    // Only the script is off. The zone's collider still works, so the crate is told of the entry.
    zone.get<TriggerJournal>().setEnabled(false);
    withJournal(box("Crate", {0.5f, 0, 0}));
    withJournal(box("SolidA", {10, 0, 0}));
    withJournal(box("SolidB", {10.2f, 0, 0}));  // two solid colliders overlapping: no trigger
    e.runFor(0.2f);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Crate:Zone"}));
}

TEST_F(Physics3DTest, TriggerMovedByATweenLikeParentSweepsPiecesOnePerEntry) {
    // The road roller: a trigger under a moving parent passes four pieces laid along its way.
    SceneObject& roller = e.createObject("Roller");
    SceneObject& drum = e.createObject("Drum", &roller);
    auto& t = drum.add<BoxCollider>();
    t.isTrigger = true;
    drum.add<TriggerJournal>();
    // The pieces stand at x = 2, 4, 6 and 8, far enough apart for the drum, 1 unit wide, to leave
    // one before it meets the next.
    for (int i = 0; i < 4; ++i)
        box("Piece" + std::to_string(i), {2.0f + 2.0f * i, 0, 0}, {0.5f, 1, 1});
    for (int frame = 0; frame < 240; ++frame) {
        // 240 frames take the drum 12 units, past the last piece. One frame's move is a tenth of a
        // piece's width, so no piece can be jumped over between two steps.
        roller.transform().translate({0.05f, 0, 0});  // 3 units per second
        e.runFrame();
    }
    // The pieces carry no journal, so just the drum's side of each pair appears.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Drum:Piece0", "Drum:Piece1", "Drum:Piece2",
                                                        "Drum:Piece3"}));
}

TEST_F(Physics3DTest, EntriesOfOneStepArriveInTheOrderTheCollidersWereMade) {
    withJournal(box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true));
    SceneObject& a = withJournal(box("A", {10, 0, 0}));
    SceneObject& b = withJournal(box("B", {20, 0, 0}));
    SceneObject& c = withJournal(box("C", {30, 0, 0}));
    // A first run with all three outside makes sure that the entries below come from the moves.
    e.runFor(0.1f);
    // Moved in the opposite order, all before the same step.
    c.transform().setLocalPosition({1, 0, 0});
    b.transform().setLocalPosition({0, 1, 0});
    a.transform().setLocalPosition({-1, 0, 0});
    e.runFor(0.1f);
    // Sorted by when the colliders were made, not by when they were moved. Within a pair the zone
    // comes first for the same reason.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Zone:A", "A:Zone", "Zone:B", "B:Zone",
                                                        "Zone:C", "C:Zone"}));
}

// Destroys the first object that enters and switches off another collider.
class Wrecker : public Script {
public:
    Ref<SceneObject> victim;
    std::vector<std::string> seen;
    void onTriggerEnter(Component& other) override {
        seen.push_back(other.object().name());
        // The damage is done on the first report alone; later ones are just noted, which shows
        // whether delivery goes on properly.
        if (seen.size() == 1) {
            // This happens while other reports of the same step are still waiting, among them A's
            // own about the zone.
            engine().destroy(other.object());
            victim->get<BoxCollider>().setEnabled(false);
        }
    }
};

TEST_F(Physics3DTest, ScriptThatDestroysOrDisablesInsideAReportDoesNotCorruptTheStep) {
    SceneObject& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    auto& wrecker = zone.add<Wrecker>();
    SceneObject& a = withJournal(box("A", {1, 0, 0}));
    SceneObject& b = withJournal(box("B", {-1, 0, 0}));
    withJournal(box("C", {0, 1, 0}));
    wrecker.victim = &b;
    // All three start inside the zone, so their entries fall into the same step.
    e.runFor(0.1f);
    // A was destroyed and B switched off by the first report: neither hears of its entry.
    EXPECT_EQ(wrecker.seen, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"C:Zone"}));
    EXPECT_EQ(e.find("/A"), nullptr);
    (void)a;
    // A further second shows that no held-back report arrives late.
    e.runFor(1.0f);
    EXPECT_EQ(wrecker.seen.size(), 2u);
    EXPECT_EQ(e.log().count(LogLevel::Error), 0u);
}

TEST_F(Physics3DTest, TriggersNeedNoRigidBodyButWorkWithOne) {
    withJournal(box("Zone", {0, -2, 0}, {4, 1, 4}, 0, true));
    SceneObject& tile = withJournal(box("Tile", {0, 2, 0}));
    auto& rb = tile.add<Rigidbody>();
    rb.useGravity = true;
    // The fall covers roughly 11 units, so the tile goes in at the top of the zone, y = -1.5, and
    // is well out below it by the end.
    e.runFor(1.5f);  // falls through the zone (a trigger pushes nothing)
    EXPECT_LT(tile.transform().position().y, -3.0f);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Zone:Tile", "Tile:Zone"}));
}

// --- Bodies -------------------------------------------------------------------------------

TEST_F(Physics3DTest, TileWithGravitySwitchedOnFallsLandsOnABoxAndRestsThere) {
    box("Ground", {0, 0, 0}, {4, 1, 2});
    SceneObject& tile = box("Tile", {0, 3, 0}, {1, 0.5f, 1});
    auto& rb = tile.add<Rigidbody>();
    rb.useGravity = false;
    e.runFor(1.0f);
    // Compared exactly: without gravity the body must not drift at all in a second.
    EXPECT_EQ(tile.transform().position(), (Vec3{0, 3, 0})) << "gravity off: it hangs where it is";

    // The body has hung still for a second, so the change must also reach one that is at rest.
    rb.useGravity = true;
    e.runFor(2.0f);
    const Vec3 landed = tile.transform().position();
    EXPECT_NEAR(landed.y, 0.5f + 0.25f, 0.03f) << "resting on the ground's top face";
    EXPECT_NEAR(landed.x, 0, 0.01f);
    e.runFor(2.0f);
    const Vec3 later = tile.transform().position();
    EXPECT_NEAR((later - landed).length(), 0, 1e-3f) << "stable while resting";
    const Vec3 angles = tile.transform().eulerAngles();
    // A tiny tilt the other way reads as just under 360, so the shorter way round is taken: 359.8
    // counts as 0.2.
    EXPECT_NEAR(std::min(angles.z, 360 - angles.z), 0, 0.5f);
    EXPECT_NEAR(rb.velocity().length(), 0, 0.05f);
}

TEST_F(Physics3DTest, DynamicBodiesStack) {
    box("Ground", {0, 0, 0}, {6, 1, 2});
    SceneObject& lower = box("Lower", {0, 2, 0});
    // Set 0.2 to the side so that the stack is not perfectly lined up, while its weight still
    // rests well within the lower box.
    SceneObject& upper = box("Upper", {0.2f, 4, 0});
    lower.add<Rigidbody>();
    upper.add<Rigidbody>();
    e.runFor(3.0f);
    // The ground's top is at 0.5, so boxes of height 1 have their centres at 1 and 2.
    EXPECT_NEAR(lower.transform().position().y, 1.0f, 0.05f);
    EXPECT_NEAR(upper.transform().position().y, 2.0f, 0.05f);
}

TEST_F(Physics3DTest, BodyWithGravityOffFollowsItsMovingParentAndFallsWhenDetached) {
    // The crane: a tile hangs on a hook that swings; dropping it turns gravity on and detaches it.
    SceneObject& hook = e.createObject("Hook");
    hook.transform().setLocalPosition({0, 5, 0});
    SceneObject& tile = e.createObject("Tile", &hook);
    tile.transform().setLocalPosition({0, -1, 0});
    tile.add<BoxCollider>();
    auto& rb = tile.add<Rigidbody>();
    rb.useGravity = false;
    // 60 moves of 0.05 carry the hook 3 units, and the tile must keep its place one unit below it,
    // at y = 5 - 1.
    for (int i = 0; i < 60; ++i) {
        hook.transform().translate({0.05f, 0, 0});
        e.runFrame();
    }
    const Vec3 hanging = tile.transform().position();
    EXPECT_NEAR(hanging.x, 3.0f, 1e-3f);
    EXPECT_NEAR(hanging.y, 4.0f, 1e-3f);

    rb.useGravity = true;
    // The world position is kept on detaching. The tile then drops straight down: the check on x
    // shows that it takes no sideways speed from the hook.
    tile.setParent(nullptr, true);
    e.runFor(0.5f);
    EXPECT_NEAR(tile.transform().position().x, 3.0f, 1e-3f);
    // About g t^2 / 2 = 1.2 units lower after half a second.
    EXPECT_NEAR(tile.transform().position().y, 4.0f - 1.2f, 0.15f);
}

TEST_F(Physics3DTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    SceneObject& pusher = box("Pusher", {-3, 0, 0});
    auto& k = pusher.add<Rigidbody>();
    k.isKinematic = true;
    SceneObject& ball = box("Ball", {0, 0, 0});
    auto& d = ball.add<Rigidbody>();
    // Without gravity the ball has no reason to move except the push.
    d.useGravity = false;
    for (int i = 0; i < 90; ++i) {
        pusher.transform().translate({0.05f, 0, 0});
        e.runFrame();
    }
    // 90 moves of 0.05 from x = -3 end at 1.5, and being blocked by the ball must not change that.
    EXPECT_NEAR(pusher.transform().position().x, 1.5f, 1e-4f) << "kinematic: exactly where moved";
    EXPECT_NEAR(pusher.transform().position().y, 0, 1e-6f) << "and it does not fall";
    // The pusher's leading face ends at x = 2, so a ball that was pushed and not passed through
    // has its centre beyond that.
    EXPECT_GT(ball.transform().position().x, 2.0f) << "pushed ahead of the pusher";
}

TEST_F(Physics3DTest, TriggerFlagSwitchedAtRunTimeDecidesWhetherBodiesPassOrLand) {
    SceneObject& spot = withJournal(box("Spot", {0, 0, 0}, {4, 1, 2}, 0, true));
    SceneObject& tile = box("Tile", {0, 2, 0});
    tile.add<Rigidbody>();
    e.runFor(1.0f);
    EXPECT_LT(tile.transform().position().y, -1.0f) << "a trigger lets it through";
    // The tile has no journal, so the spot's report stands alone.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"Spot:Tile"}));

    spot.get<BoxCollider>().isTrigger = false;
    // Lifted back above the spot, the same tile now meets a solid box whose top is at 0.5 and
    // rests at 0.5 + 0.5.
    tile.transform().setLocalPosition({0, 2, 0});
    e.runFor(1.5f);
    EXPECT_NEAR(tile.transform().position().y, 1.0f, 0.03f) << "solid: it lands on top";
    // The spot still has its journal, but contact between two solid colliders is no trigger entry.
    EXPECT_TRUE(journal.take().empty());
}

TEST_F(Physics3DTest, RigidbodyRemovedLeavesItsColliderWhereItFell) {
    SceneObject& tile = box("Tile", {0, 0, 0});
    auto& rb = tile.add<Rigidbody>();
    e.runFor(0.5f);
    const Vec3 where = tile.transform().position();
    EXPECT_LT(where.y, -0.5f);
    // Switching the body off ends the fall, but the collider stays in the world as a fixed one.
    rb.setEnabled(false);
    e.runFor(0.5f);
    EXPECT_EQ(tile.transform().position(), where);
    // Cast at the place it fell to, which shows that the collider did not go back to where the
    // tile started.
    EXPECT_EQ(nameOf(castAt(where)), "Tile");
}

}  // namespace
}  // namespace engine
