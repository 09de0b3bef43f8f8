/*
 * Checks the object tree and its transforms: composing local values into world values and back,
 * reparenting, sibling order, inherited activity, lookup, nested walks and the camera's
 * conversions. A fresh engine per test, with log echo turned off, holds the objects. The expected
 * poses are either worked out by hand or rebuilt from local values by a recursive helper, which
 * gives an answer independent of the matrices the transforms keep. World values are read before as
 * well as after a change, so that a stale matrix shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// The tolerance is absolute. Callers loosen it where a value has been through a quaternion, which
// costs some float precision.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct HierarchyTest : ::testing::Test {
    Engine e;
    HierarchyTest() { e.log().setEcho(false); }
};

TEST_F(HierarchyTest, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vec3 set, read;
    };
    // Angles wrap into one turn: -75 + 360 = 285 and 725 - 2 * 360 = 5. A full 360 reads back as
    // 0, so the upper end of the range is excluded.
    const std::vector<Case> cases = {
        {{0, 0, -75}, {0, 0, 285}}, {{0, 0, 360}, {0, 0, 0}},   {{0, 0, 725}, {0, 0, 5}},
        {{-90, 0, 0}, {270, 0, 0}}, {{0, -0.0f, 0}, {0, 0, 0}}, {{10, 20, 30}, {10, 20, 30}},
    };
    auto& o = e.createObject("O");
    for (const auto& c : cases) {
        o.transform().setLocalEulerAngles(c.set);
        expectNear(o.transform().localEulerAngles(), c.read);
        // The object is a root, so its world angles must equal its local ones.
        expectNear(o.transform().eulerAngles(), c.read);
        // Through a quaternion the same rotation reads back the same.
        o.transform().setLocalRotation(Quat::fromEuler(c.set));
        expectNear(o.transform().localEulerAngles(), c.read, 1e-3f);
    }
}

TEST_F(HierarchyTest, WorldTransformComposesParents) {
    auto& parent = e.createObject("Parent");
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 0, 90});
    parent.transform().setLocalScale({2, 2, 1});
    auto& child = e.createObject("Child", &parent);
    child.transform().setLocalPosition({1, 0, 0});
    child.transform().setLocalEulerAngles({0, 0, 10});

    // The child's {1, 0, 0} is scaled to {2, 0, 0}, turned by 90 degrees to {0, 2, 0}, then moved
    // by {10, 0, 0}, giving {10, 2, 0}. The inverse calls below run the same steps backwards.
    expectNear(child.transform().position(), {10, 2, 0});
    expectNear(child.transform().eulerAngles(), {0, 0, 100});
    expectNear(child.transform().lossyScale(), {2, 2, 1});
    expectNear(parent.transform().inverseTransformPoint({10, 2, 0}), {1, 0, 0});
    expectNear(child.transform().inverseTransformPoint({10, 2, 0}), {0, 0, 0});

    child.transform().setPosition({8, 0, 0});
    // Setting a world position solves for the local one: {8, 0, 0} - {10, 0, 0} = {-2, 0, 0},
    // turned back by 90 degrees to {0, 2, 0}, then halved by the parent's scale to {0, 1, 0}.
    expectNear(child.transform().localPosition(), {0, 1, 0});
    child.transform().setEulerAngles({0, 0, 45});
    // 45 - 90 = -45, which reads back as 315.
    expectNear(child.transform().localEulerAngles(), {0, 0, 315});
}

// The world matrix worked out afresh from every level's own values, to compare with what the
// transform keeps between reads.
Mat4 composed(const SceneObject& o) {
    const Transform& t = o.transform();
    const Mat4 local =
        Mat4::trs(t.localPosition(), Quat::fromEuler(t.localEulerAngles()), t.localScale());
    // The parent goes on the left, so a point passes through the object's own scale, rotation and
    // translation before those of its ancestors. The recursion ends at a root, whose local matrix
    // is its world matrix.
    return o.parent() ? composed(*o.parent()) * local : local;
}

void expectSameMatrix(const Mat4& a, const Mat4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << "row " << r << ", column " << c;
}

TEST_F(HierarchyTest, WorldMatricesFollowEveryChangeAboveAndBelow) {
    auto& top = e.createObject("Top");
    auto& middle = e.createObject("Middle", &top);
    auto& leaf = e.createObject("Leaf", &middle);
    auto& other = e.createObject("Other");
    other.transform().setLocalPosition({-4, 2, 0});
    other.transform().setLocalEulerAngles({0, 0, 45});
    other.transform().setLocalScale({3, 3, 1});
    leaf.transform().setLocalPosition({1, 1, 0});

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on one another: each starts from the tree the previous one left, so moving
    // or removing one changes what the later ones test.
    const std::vector<Change> changes = {
        {"top moves",
         [&] {
             top.transform().setLocalPosition({5, 0, 0});
         }},
        {"middle turns",
         [&] {
             middle.transform().setLocalEulerAngles({0, 0, 90});
         }},
        {"top scales",
         [&] {
             top.transform().setLocalScale({2, 0.5f, 1});
         }},
        {"middle is placed in the world",
         [&] {
             middle.transform().setPosition({0, -3, 1});
         }},
        {"top turns about the world",
         [&] {
             top.transform().rotate({0, 0, 30}, Space::World);
         }},
        {"middle turns by a quaternion",
         [&] {
             middle.transform().setLocalRotation(Quat::fromEuler({10, 0, 20}));
         }},
        {"leaf moves to another parent, keeping local values",
         [&] { leaf.setParent(&other, false); }},
        {"the new parent moves",
         [&] {
             other.transform().setLocalPosition({7, 7, 0});
         }},
        {"leaf moves back, keeping its world pose", [&] { leaf.setParent(&middle, true); }},
        {"the old parent moves",
         [&] {
             // The leaf is no longer below this object, so its world matrix must not follow the
             // move.
             other.transform().setLocalPosition({0, 0, 0});
         }},
        {"leaf becomes a root", [&] { leaf.setParent(nullptr, false); }},
        {"the same value again",
         [&] {
             // No step since the first has set this position, so the write repeats the value
             // already given. The matrices must stay right even if nothing is recomputed.
             top.transform().setLocalPosition({5, 0, 0});
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Read first, so that each change meets matrices already worked out.
        for (SceneObject* o : {&top, &middle, &leaf, &other})
            o->transform().localToWorld();
        // Taken before the change, as the reference for the step that must leave the leaf where it
        // was.
        const Vec3 leafWorld = leaf.transform().position();
        change.apply();
        for (SceneObject* o : {&top, &middle, &leaf, &other}) {
            SCOPED_TRACE(o->name());
            expectSameMatrix(o->transform().localToWorld(), composed(*o));
            expectNear(o->transform().position(), composed(*o).translation());
        }
        // The step is picked out by its label, so rewording that label would silently drop this
        // check. Only the position is compared: with turned and unevenly scaled ancestors, a local
        // position, rotation and scale cannot reproduce every world matrix.
        if (std::string(change.what).find("keeping its world") != std::string::npos)
            expectNear(leaf.transform().position(), leafWorld);
    }
}

TEST_F(HierarchyTest, ReparentingKeepsTheWorldPose) {
    auto& a = e.createObject("A");
    a.transform().setLocalPosition({3, 4, 0});
    a.transform().setLocalScale({2, 2, 2});
    auto& b = e.createObject("B");
    b.transform().setLocalPosition({-1, 1, 5});
    b.transform().setLocalEulerAngles({0, 0, 30});

    b.setParent(&a);
    expectNear(b.transform().position(), {-1, 1, 5});
    // By default the world pose is kept and the local values are recomputed: ({-1, 1, 5} - {3, 4,
    // 0}) / 2 = {-2, -1.5, 2.5}. The local scale has to become 0.5 for the world scale to stay 1.
    expectNear(b.transform().localPosition(), {-2, -1.5f, 2.5f});
    expectNear(b.transform().eulerAngles(), {0, 0, 30});
    expectNear(b.transform().lossyScale(), {1, 1, 1});

    b.setParent(nullptr);
    expectNear(b.transform().localPosition(), {-1, 1, 5});
    EXPECT_EQ(b.parent(), nullptr);

    // Without keeping the world pose the local values stay.
    b.setParent(&a, false);
    expectNear(b.transform().localPosition(), {-1, 1, 5});
    // The kept local values now go through A's transform: {3, 4, 0} + 2 * {-1, 1, 5} = {1, 6, 10}.
    expectNear(b.transform().position(), {1, 6, 10});
}

TEST_F(HierarchyTest, SiblingOrderCanBeReadAndChanged) {
    auto& p = e.createObject("P");
    // Stays in creation order while the parent's own list is rearranged, so kids[0] is "a" and
    // kids[3] is "d" throughout.
    std::vector<SceneObject*> kids;
    for (const char* n : {"a", "b", "c", "d"})
        kids.push_back(&e.createObject(n, &p));
    auto names = [&] {
        std::string s;
        for (auto* c : p.children())
            s += c->name();
        return s;
    };
    EXPECT_EQ(kids[2]->siblingIndex(), 2);
    kids[0]->setAsLastSibling();
    EXPECT_EQ(names(), "bcda");
    // The index is the place the object holds after the move: "a" leaves the end of "bcda" and
    // ends up second.
    kids[0]->setSiblingIndex(1);
    EXPECT_EQ(names(), "bacd");
    // Indices outside the list are clamped, so -5 means first and, further down, 99 means last.
    kids[3]->setSiblingIndex(-5);
    EXPECT_EQ(names(), "dbac");
    kids[3]->setSiblingIndex(99);
    EXPECT_EQ(names(), "bacd");
    EXPECT_EQ(&p.child(1), kids[0]);
}

TEST_F(HierarchyTest, AnObjectCannotBecomeItsOwnDescendant) {
    auto& a = e.createObject("A");
    auto& b = e.createObject("B", &a);
    // B is detached first, which makes it legal to put A, its former parent, below it.
    b.setParent(nullptr);
    a.setParent(&b);
    b.setParent(&a);  // now a cycle: refused
    // The refused call changes nothing and throws nothing; it leaves both links as they were and
    // writes a log line.
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(a.parent(), &b);
    EXPECT_TRUE(e.log().contains("cannot put '/B' under its own descendant '/B/A'"));
}

TEST_F(HierarchyTest, ActiveInHierarchyFollowsEveryAncestor) {
    auto& a = e.createObject("A");
    auto& b = e.createObject("B", &a);
    auto& c = e.createObject("C", &b);
    a.setActive(false);
    EXPECT_FALSE(c.activeInHierarchy());
    // An inactive ancestor does not touch the object's own flag, which is why C counts as active
    // again as soon as it is detached.
    EXPECT_TRUE(c.activeSelf());
    c.setParent(nullptr);
    EXPECT_TRUE(c.activeInHierarchy()) << "a root of its own again";
    c.setParent(&b);
    EXPECT_FALSE(c.activeInHierarchy());
    a.setActive(true);
    EXPECT_TRUE(c.activeInHierarchy());
}

TEST_F(HierarchyTest, ObjectsAreFoundByPathTagAndType) {
    auto& canvas = e.createObject("Canvas");
    auto& dots = e.createObject("Dot", &canvas);
    e.createObject("Dot", &canvas);
    auto& third = e.createObject("Dot", &canvas);
    third.setTag("Manager");
    auto& hidden = e.createObject("Hidden");
    hidden.setTag("Manager");
    hidden.setActive(false);
    auto& camera = e.createObject("Cam", &dots).add<Camera>();

    EXPECT_EQ(e.find("/Canvas/Dot"), &dots);
    // The index after # counts siblings of the same name from zero, so the three dots are Dot,
    // Dot#1 and Dot#2, and Dot#3 finds nothing.
    EXPECT_EQ(e.find("/Canvas/Dot#2"), &third);
    EXPECT_EQ(e.find("/Canvas/Dot#3"), nullptr);
    EXPECT_EQ(e.find("/Canvas/Dot/Cam"), &camera.object());
    EXPECT_EQ(e.find("/Nope"), nullptr);
    EXPECT_EQ(e.findWithTag("Manager"), &third) << "inactive objects are not found";
    EXPECT_EQ(e.findAllWithTag("Manager").size(), 1u);
    EXPECT_EQ(e.findObjectOfType<Camera>(), &camera);
    // This camera's object was given no tag, and it is still returned as the main camera.
    EXPECT_EQ(Camera::main(e), &camera);
    // The path carries no index even for the third dot, so looking this path up would give the
    // first dot, not this one.
    EXPECT_EQ(third.path(), "/Canvas/Dot");
}

// A visit may walk the objects again (a search from inside a search); each walk has its own
// stack, also when a walk starts while another is under way for the first time.
TEST_F(HierarchyTest, WalksInsideWalksEachVisitEveryObjectInOrder) {
    auto& a = e.createObject("A");
    e.createObject("A1", &a);
    e.createObject("A2", &e.createObject("A1b", &a));
    auto& b = e.createObject("B");
    e.createObject("B1", &b);
    const std::vector<std::string> order = {"A", "A1", "A1b", "A2", "B", "B1"};
    // The callback runs inside the visit, so a nested walk begins while the surrounding one is
    // still part way through. Each call collects into its own list.
    auto walk = [&](auto&& inner) {
        std::vector<std::string> names;
        e.forEachObject(
            [&](SceneObject& o) {
                names.push_back(o.name());
                inner();
            },
            false);
        return names;
    };
    int deepest = 0;
    const auto outer = walk([&] {
        const auto middle = walk([&] {
            const auto inner = walk([&] { ++deepest; });
            EXPECT_EQ(inner, order);
        });
        EXPECT_EQ(middle, order);
    });
    EXPECT_EQ(outer, order);
    // Each of the 6 outer visits starts a walk of 6, and each of those another walk of 6, so the
    // innermost callback runs 216 times.
    EXPECT_EQ(deepest, 6 * 6 * 6);
}

TEST_F(HierarchyTest, CameraConvertsBetweenWorldAndScreen) {
    auto& cam = e.createObject("Main Camera").add<Camera>();
    cam.object().transform().setPosition({1, 2, -10});
    const Vec3 world{3.5f, -0.7f, 0};
    Vec3 screen = cam.worldToScreenPoint(world);
    // The point lies 2.5 right of and 2.7 below the camera, and one unit is 100 pixels here, hence
    // 250 and -270 from the centre at {960, 540}. The third value is the distance in front of the
    // camera: 0 - (-10) = 10.
    expectNear(screen, {960 + 250, 540 - 270, 10});
    expectNear(cam.screenToWorldPoint(screen), world);
    Ray r = cam.screenPointToRay({960, 540});
    expectNear(r.origin, {1, 2, -10});
    expectNear(r.direction, {0, 0, 1});
}

}  // namespace
}  // namespace engine
