/*
 * Checks the rules behind sprite drawing without drawing anything: the corners and texture
 * coordinates of a sprite, when it is visible, what masks hide, and the order in which drawables
 * are listed. The fixture supplies an engine with a quiet log and a helper that creates an object
 * with a sprite renderer, whose fields the tests then change. Mask and order checks ask the engine
 * for its current masks or drawables after the scene is set up. The last test looks up the
 * component types by name in the global catalogue.
 */
#include <gtest/gtest.h>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/render/draw_order.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_types.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

// Compares with a tolerance because rotated corners come from float sines and cosines and need not
// be exact.
void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Sets the size in pixels directly and gives no path, since these tests need only the geometry.
// Size in units is pixels divided by ppu, so 200 px at 100 gives 2 units.
Sprite sprite(const char* name, float w, float h, Vec2 pivot = {0.5f, 0.5f}, float ppu = 100) {
    auto s = std::make_shared<SpriteAsset>();
    s->name = name;
    s->widthPx = w;
    s->heightPx = h;
    s->pivot = pivot;
    s->pixelsPerUnit = ppu;
    return s;
}

struct SpriteTest : ::testing::Test {
    Engine e;
    SpriteTest() { e.log().setEcho(false); }
    SpriteRenderer& spriteAt(const char* name, Vec3 at, Sprite s) {
        SceneObject& o = e.createObject(name);
        o.transform().setLocalPosition(at);
        auto& r = o.add<SpriteRenderer>();
        r.sprite = std::move(s);
        return r;
    }
};

TEST_F(SpriteTest, WorldQuadFollowsPixelsPerUnitPivotScaleRotationAndFlips) {
    // 200 x 100 px at 100 px a unit, pivot at the bottom-left corner.
    SpriteRenderer& r = spriteAt("Plate", {1, 2, 3}, sprite("plate", 200, 100, {0, 0}));
    EXPECT_EQ(r.localSize(), (Vec2{2, 1}));
    auto q = r.worldQuad();
    // Corners run bottom left, bottom right, top right, top left. With the pivot at the bottom
    // left, the first one is the object's own position.
    expectNear(q[0], {1, 2, 3});
    expectNear(q[1], {3, 2, 3});
    expectNear(q[2], {3, 3, 3});
    expectNear(q[3], {1, 3, 3});

    // Scaled by 2 and turned a quarter: the right edge now points up.
    r.object().transform().setLocalScale({2, 2, 1});
    r.object().transform().setLocalEulerAngles({0, 0, 90});
    q = r.worldQuad();
    // The scaled plate is 4 x 2. A quarter turn takes its corner (4, 0) to (0, 4), which is (1, 6)
    // in the world, and (4, 2) to (-2, 4), which is (-1, 6).
    expectNear(q[0], {1, 2, 3});
    expectNear(q[1], {1, 6, 3});
    expectNear(q[2], {-1, 6, 3});

    // Mirrored about the pivot: the texture's left edge ends up on the other side.
    r.object().transform().setLocalScale({1, 1, 1});
    r.object().transform().setLocalEulerAngles({0, 0, 0});
    r.flipX = true;
    q = r.worldQuad();
    // The pivot corner stays in place and the others swap sides: (2, 0) becomes (-2, 0), so x is 1
    // - 2 = -1. The array keeps its corner order, so the quad now runs the other way round.
    expectNear(q[0], {1, 2, 3});
    expectNear(q[1], {-1, 2, 3});
    r.flipY = true;
    // With both flips the far corner (2, 1) becomes (-2, -1), which is (-1, 1) in the world.
    expectNear(r.worldQuad()[2], {-1, 1, 3});

    // A sprite at 50 px a unit is twice as big.
    r.sprite = sprite("big", 200, 100, {0.5f, 0.5f}, 50);
    EXPECT_EQ(r.localSize(), (Vec2{4, 2}));
}

TEST_F(SpriteTest, TextureOffsetShiftsTheCoordinatesThatWrapAround) {
    SpriteRenderer& r = spriteAt("Sky", {0, 0, 0}, sprite("sky", 100, 100));
    auto uv = r.textureCoords();
    EXPECT_EQ(uv[0], (Vec2{0, 0}));
    EXPECT_EQ(uv[2], (Vec2{1, 1}));
    r.textureOffset = {-2.25f, 0};  // scrolled two and a quarter widths to the left
    uv = r.textureCoords();
    // The offset is added as it is and not brought back into 0..1, so the span stays one texture
    // wide, from -2.25 to -1.25. Code that uses these coordinates must handle the wrap.
    EXPECT_EQ(uv[0], (Vec2{-2.25f, 0}));
    EXPECT_EQ(uv[1], (Vec2{-1.25f, 0}));
    EXPECT_EQ(uv[3], (Vec2{-2.25f, 1}));
}

TEST_F(SpriteTest, VisibleNeedsAPictureAlphaAndAnActiveEnabledComponent) {
    SpriteRenderer& r = spriteAt("Part", {0, 0, 0}, sprite("part", 10, 10));
    EXPECT_TRUE(r.visible());
    r.color.a = 0;
    EXPECT_FALSE(r.visible()) << "hidden at alpha 0";
    // Each condition is restored before the next one is broken, so a false result has a single
    // cause.
    r.color = {1, 1, 1, 0.5f};
    EXPECT_TRUE(r.visible());
    r.setEnabled(false);
    EXPECT_FALSE(r.visible());
    r.setEnabled(true);
    r.object().setActive(false);
    EXPECT_FALSE(r.visible());
    r.object().setActive(true);
    r.sprite = nullptr;
    EXPECT_FALSE(r.visible());
}

TEST_F(SpriteTest, SpritesDrawnOutsideMasksDisappearWhereAnEnabledMaskCoversThem) {
    // Two road pieces with masks, 1 x 1 each, side by side; the second one turned by 45 degrees.
    SceneObject& a = e.createObject("PieceA");
    a.transform().setLocalPosition({0, 0, 0});
    auto& maskA = a.add<SpriteMask>();
    maskA.sprite = sprite("piece", 100, 100);
    SceneObject& b = e.createObject("PieceB");
    b.transform().setLocalPosition({3, 0, 0});
    // Turned by 45 degrees, the unit square becomes a diamond reaching about 0.707 from its centre
    // along each axis.
    b.transform().setLocalEulerAngles({0, 0, 45});
    auto& maskB = b.add<SpriteMask>();
    maskB.sprite = sprite("piece", 100, 100);
    maskB.setEnabled(false);

    struct Case {
        const char* what;
        SpriteMaskInteraction interaction;
        Vec2 point;
        bool maskBOn;
        bool shown;
    };
    using I = SpriteMaskInteraction;
    // For the turned mask, (3, 0.65) is inside because 0.65 < 0.707, though an unturned square
    // would end at 0.5. The point (3.45, 0.45) is outside because 0.45 + 0.45 > 0.707, though it
    // lies within the diamond's bounding box.
    const Case cases[] = {
        {"no interaction ignores masks", I::None, {0, 0}, false, true},
        {"outside: hidden under a mask", I::VisibleOutsideMask, {0.4f, -0.4f}, false, false},
        {"outside: shown beside it", I::VisibleOutsideMask, {0.6f, 0}, false, true},
        {"outside: a disabled mask hides nothing", I::VisibleOutsideMask, {3, 0}, false, true},
        {"outside: the enabled turned mask hides its diamond",
         I::VisibleOutsideMask,
         {3, 0.65f},
         true,
         false},
        {"outside: but not the corners of its box",
         I::VisibleOutsideMask,
         {3.45f, 0.45f},
         true,
         true},
        {"inside: shown under a mask", I::VisibleInsideMask, {-0.4f, 0.4f}, false, true},
        {"inside: hidden elsewhere", I::VisibleInsideMask, {1.5f, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case, so that no case depends on the one before it. The masks are collected
        // again afterwards to pick up the change.
        maskB.setEnabled(c.maskBOn);
        EXPECT_EQ(shownThroughMasks(c.interaction, c.point, activeMasks(e)), c.shown);
    }
    // The mask's shape for the renderer.
    auto q = maskA.worldQuad();
    expectNear(q[0], {-0.5f, -0.5f, 0});
    expectNear(q[2], {0.5f, 0.5f, 0});
    // The second mask is still enabled from the last case but is 3 units away, so the point can
    // only show because the inactive object's mask no longer counts.
    a.setActive(false);
    EXPECT_TRUE(shownThroughMasks(I::VisibleOutsideMask, {0, 0}, activeMasks(e)));
}

TEST_F(SpriteTest, DrawOrderIsSortingOrderThenFartherFirstThenHierarchyOrder) {
    auto pic = sprite("p", 10, 10);
    SpriteRenderer& top = spriteAt("Top", {0, 0, 0}, pic);
    // Created first but expected last, so creation order cannot explain the result.
    top.sortingOrder = 5;
    SpriteRenderer& far = spriteAt("Far", {0, 0, 2}, pic);
    SpriteRenderer& near = spriteAt("Near", {0, 0, -1}, pic);
    SceneObject& parent = e.createObject("Parent");
    // Neither child is moved, so the two tie on sorting order and depth, and only their place in
    // the hierarchy decides between them.
    SceneObject& first = e.createObject("First", &parent);
    first.add<SpriteRenderer>().sprite = pic;
    SceneObject& second = e.createObject("Second", &parent);
    second.add<SpriteRenderer>().sprite = pic;
    SpriteRenderer& hidden = spriteAt("Hidden", {0, 0, 0}, pic);
    hidden.color.a = 0;
    SceneObject& smoke = e.createObject("Smoke");
    auto& fx = smoke.add<ParticleEffect>();
    fx.sortingOrder = 2;
    fx.rateOverTime = 100;
    e.runFrame();
    e.runFrame();
    // Makes sure the effect has live particles before it is expected in the list.
    ASSERT_GT(fx.particleCount(), 0u);

    std::vector<std::string> names;
    // A drawable holds either a sprite or a particle effect. The two pointer types differ, so both
    // are cast to their common base to let the conditional yield one type. The hidden sprite must
    // not appear at all.
    for (const WorldDrawable& d : collectWorldDrawables(e))
        names.push_back((d.sprite ? static_cast<const Component*>(d.sprite)
                                  : static_cast<const Component*>(d.particles))
                            ->object()
                            .name());
    // At sorting order 0 a larger z is farther and comes first: 2, then 0 twice, then -1. Smoke at
    // order 2 and Top at 5 follow whatever their depth.
    EXPECT_EQ(names, (std::vector<std::string>{"Far", "First", "Second", "Near", "Smoke", "Top"}));
    (void)far;
    (void)near;
}

TEST(RenderTypes, ContentCanNameTheComponentsAndTheirFields) {
    // Must come before the lookups below, which find the types by name.
    registerRenderTypes();
    const TypeInfo& sr = TypeCatalogue::global().require("SpriteRenderer");
    for (const char* f : {"sprite", "color", "sortingOrder", "maskInteraction", "textureOffset"})
        EXPECT_NE(sr.findField(f), nullptr) << f;
    const EnumInfo& mask = sr.requireField("maskInteraction").type->enumeration();
    // Stops the test on null, because the next check dereferences the result.
    ASSERT_NE(mask.valueOf("VisibleOutsideMask"), nullptr);
    EXPECT_EQ(*mask.valueOf("VisibleOutsideMask"),
              static_cast<int>(SpriteMaskInteraction::VisibleOutsideMask));
    EXPECT_NE(TypeCatalogue::global().require("SpriteMask").findField("sprite"), nullptr);
    const TypeInfo& ps = TypeCatalogue::global().require("ParticleEffect");
    EXPECT_EQ(ps.requireField("bursts").type->kind, ValueKind::List);
    // The start speed is described as a record with fields of its own, not as a plain number.
    EXPECT_EQ(ps.requireField("startSpeed").type->kind, ValueKind::Record);
    EXPECT_NE(ps.findMethod("Play"), nullptr);
}

}  // namespace
}  // namespace engine
