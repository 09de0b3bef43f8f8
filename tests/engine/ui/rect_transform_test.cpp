/*
 * Checks where canvases and UI elements end up and how large they are. Each fixture test builds a
 * fresh world, changes anchors, parents, cameras or tweens, then reads back positions, sizes or
 * the draw list. Lengths come in two units: canvas reference pixels, on a 1920 by 1080 canvas, and
 * world units, where the fixture's camera makes 100 pixels one unit. Some changes are read
 * straight away, while tweens, scene loads and the final removal of destroyed things need frames
 * to run first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/tween/easing.h"
#include "engine/ui/ui_tweens.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

using testing::UiWorld;

struct UiRectTest : ::testing::Test, UiWorld {
    // A frame advances the clock by a sixtieth of a second, so the tween tests count 30 frames as
    // half a second.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            e.runFrame();
    }
};

// The default tolerance is in whatever unit the caller compares, world units or pixels, so a pixel
// check after a tween may pass a looser one.
void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The canvas takes x and y from the camera and sits at z 0. The view is twice the orthographic
// size high, so 21.6 units over 1080 pixels gives a scale of 0.02. The nested canvas keeps its own
// local placement: 100 pixels right of the root is 3 + 100 * 0.02 = 5.
TEST_F(UiRectTest, RootCanvasesFollowTheMainCamera) {
    camera.transform().setPosition({3, -2, -10});
    camera.get<Camera>().orthographicSize = 10.8f;
    SceneObject& nested = e.createObject("Part", &canvas);
    nested.add<RectTransform>();
    nested.add<Canvas>();
    nested.transform().setLocalPosition({100, 0, 0});
    e.runFrame();
    EXPECT_EQ(canvas.transform().position(), (Vec3{3, -2, 0}));
    EXPECT_NEAR(canvas.transform().localScale().x, 0.02f, 1e-7f);
    EXPECT_EQ(canvas.get<RectTransform>().size(), (Vec2{1920, 1080}));
    expectNear(nested.transform().position(), {5, -2, 0});
    EXPECT_EQ(nested.transform().localScale(), (Vec3{1, 1, 1})) << "nested canvases stay put";
}

TEST_F(UiRectTest, OnlyTheRootCanvasesOfActiveObjectsAreKeptOnTheCamera) {
    // The fixture's camera is at x 0, y 0, so a canvas still at this point was left alone and one
    // at the origin was placed.
    const Vec3 away{50, 50, 0};
    auto canvasAt = [&](const std::string& name, SceneObject* parent = nullptr) -> SceneObject& {
        SceneObject& o = e.createObject(name, parent);
        o.add<Canvas>();
        o.transform().setPosition(away);
        return o;
    };
    SceneObject& hidden = e.createObject("Hidden");
    hidden.setActive(false);
    SceneObject& underHidden = canvasAt("UnderHidden", &hidden);
    SceneObject& switchedOff = canvasAt("SwitchedOff");
    switchedOff.get<Canvas>().setEnabled(false);
    SceneObject& plain = canvasAt("Plain");
    SceneObject& removed = canvasAt("Removed");
    e.destroy(removed.get<Canvas>());
    e.runFrame();  // the destroyed canvas component goes at the end of the frame
    // The frame just run also places canvases, so both objects are moved away again. What is
    // checked afterwards is then the work of the explicit layout call alone.
    removed.transform().setPosition(away);
    plain.transform().setPosition(away);
    SceneObject& later = canvasAt("MadeAfterAFrame");
    SceneObject& going = canvasAt("Going");  // marked now, destroyed at the end of the frame
    e.destroy(going);
    // Laying out directly, without running a frame, keeps the object marked for destroying alive,
    // so its position can still be read below.
    ui.layoutCanvases();

    struct Case {
        SceneObject* object;
        bool placed;
    };
    for (const Case& c : std::vector<Case>{{&underHidden, false},
                                           {&switchedOff, false},
                                           {&going, false},
                                           {&removed, false},
                                           {&plain, true},
                                           {&later, true}}) {
        SCOPED_TRACE(c.object->name());
        EXPECT_EQ(c.object->transform().position(), (c.placed ? Vec3{0, 0, 0} : away));
    }
    // Shown again, the canvas under the hidden object is placed with the others.
    hidden.setActive(true);
    // Activating the parent is enough: its canvas counts again at the next layout, with no frame
    // in between.
    ui.layoutCanvases();
    EXPECT_EQ(underHidden.transform().position(), (Vec3{0, 0, 0}));
}

// The canvas is added while no UI module exists, so the module has to pick up canvases already in
// the engine and not only those added later. Switching the only canvas off shows in the answer at
// once, without a frame.
TEST(UiCanvasesTest, CanvasesMadeBeforeTheUiModuleAreFound) {
    Engine e;
    e.log().setEcho(false);
    SceneObject& camera = e.createObject("Main Camera");
    camera.setTag("MainCamera");
    camera.add<Camera>();
    camera.transform().setPosition({2, 1, -10});
    SceneObject& canvas = e.createObject("Canvas");
    canvas.add<Canvas>();
    UiSystem& ui = e.addModule<UiSystem>();
    EXPECT_TRUE(ui.anyCanvasEnabled());
    ui.layoutCanvases();
    EXPECT_EQ(canvas.transform().position(), (Vec3{2, 1, 0}));
    canvas.get<Canvas>().setEnabled(false);
    EXPECT_FALSE(ui.anyCanvasEnabled());
}

// Notes its object's world position when it is enabled, as a hint does that glides to a point.
class EnablePositionProbe : public Script {
public:
    // Static because the probe is made inside the scene's builder, out of the test's reach. The
    // optional tells "never enabled" apart from a position of zero, and the value outlives a test,
    // so it must be reset before use.
    static inline std::optional<Vec3> seen;
    static void describe(ScriptType<EnablePositionProbe>&) {}

protected:
    void onEnable() override { seen = object().transform().position(); }
};

// The element reads its world position while waking, which is right only if the canvas already has
// its scale and place: (300, -100) pixels at 0.01 gives (3, -1). The builder makes no layout call
// itself, so loading the scene has to see to it.
TEST_F(UiRectTest, ANewScenesCanvasIsOnTheCameraBeforeItsElementsWake) {
    registerType<EnablePositionProbe>();
    e.scenes().add("Hint", [](Engine& en) {
        SceneObject& cam = en.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.add<Camera>();
        cam.transform().setPosition({0, 0, -10});
        SceneObject& root = en.createObject("Canvas");
        root.add<Canvas>();
        root.add<RectTransform>();
        SceneObject& element = en.createObject("Target", &root);
        element.add<RectTransform>().setAnchoredPosition({300, -100, 0});
        element.add<EnablePositionProbe>();
    });
    EnablePositionProbe::seen.reset();
    e.loadScene("Hint");
    e.runFrame();
    ASSERT_TRUE(EnablePositionProbe::seen.has_value());
    expectNear(*EnablePositionProbe::seen, {3, -1, 0});
}

// Screen points count from the bottom-left corner, so (300, -200) from the middle is (960 + 300,
// 540 - 200) = (1260, 340). The way back gives the same x and y but the camera's z, so callers
// must set the depth themselves.
TEST_F(UiRectTest, TheScreenAndTheWorldAgreeOnWhereElementsAre) {
    SceneObject& b = image("Button", {300, -200}, {100, 100});
    EXPECT_EQ(b.transform().position(), (Vec3{3, -2, 0}));
    const Vec3 s = camera.get<Camera>().worldToScreenPoint(b.transform().position());
    EXPECT_NEAR(s.x, 1260, 1e-3f);
    EXPECT_NEAR(s.y, 340, 1e-3f);
    expectNear(screenToWorld(e, {1260, 340}), {3, -2, -10});
}

TEST_F(UiRectTest, AnchoredPositionsAreMeasuredFromTheAnchorsInTheParentsRectangle) {
    struct Case {
        const char* what;
        Vec2 parentSize, parentPivot;
        Vec2 anchorMin, anchorMax, pivot;
        Vec2 expectedLocal;  // of anchored position (10, 20)
    };
    // The anchored position counts from a point between the two anchors, weighed by the element's
    // pivot, inside a parent rectangle laid around the parent's pivot. With a centred pivot, 400
    // by 200 runs from (-200, -100) to (200, 100), so a bottom-left anchor gives (-200 + 10, -100
    // + 20) = (-190, -80). With the pivot at the corner, the middle is (200, 100), giving (210,
    // 120). Stretched with pivot (0, 1), the point is the top-left corner (-200, 100), giving
    // (-190, 120).
    const Case cases[] = {
        {"centred", {400, 200}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}},
        {"bottom-left anchor", {400, 200}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {-190, -80}},
        {"parent pivot at its corner",
         {400, 200},
         {0, 0},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {210, 120}},
        {"stretched, pivot weighs the anchors",
         {400, 200},
         {0.5f, 0.5f},
         {0, 0},
         {1, 1},
         {0, 1},
         {-190, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& panel = e.createObject("Panel", &canvas);
        auto& pr = panel.add<RectTransform>();
        pr.sizeDelta = c.parentSize;
        pr.pivot = c.parentPivot;
        SceneObject& el = e.createObject("Element", &panel);
        auto& r = el.add<RectTransform>();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        // The parent's size and pivot and the element's anchors are set first, since the local
        // position worked out here depends on them. The z of 5 passes through unchanged.
        r.setAnchoredPosition({10, 20, 5});
        EXPECT_EQ(el.transform().localPosition(), (Vec3{c.expectedLocal.x, c.expectedLocal.y, 5}));
        EXPECT_EQ(r.anchoredPosition(), (Vec3{10, 20, 5}));
    }
}

TEST_F(UiRectTest, StretchedAnchorsTakeTheirSpanOfTheParentAndCornersFollowThePivot) {
    SceneObject& panel = image("Panel", {0, 0}, {400, 200});
    SceneObject& fill = e.createObject("Fill", &panel);
    auto& r = fill.add<RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 0.5f};
    r.sizeDelta = {-20, 10};
    // The size is the anchors' span of the parent plus sizeDelta: 1 * 400 - 20 = 380 and 0.5 * 200
    // + 10 = 110.
    EXPECT_EQ(r.size(), (Vec2{380, 110}));
    SceneObject& corner = image("Corner", {0, 0}, {200, 100});
    corner.get<RectTransform>().pivot = {0, 0};
    corner.get<RectTransform>().setAnchoredPosition({100, 50, 0});
    // Corners run bottom-left, top-left, top-right, bottom-right. With the pivot at the
    // bottom-left, the box spans pixels (100, 50) to (300, 150), or (1, 0.5) to (3, 1.5) in the
    // world.
    const auto c = corner.get<RectTransform>().worldCorners();
    expectNear(c[0], {1, 0.5f, 0});
    expectNear(c[1], {1, 1.5f, 0});
    expectNear(c[2], {3, 1.5f, 0});
    expectNear(c[3], {3, 0.5f, 0});
}

TEST_F(UiRectTest, WorldMovesAndAnchoredPositionsActOnTheSameState) {
    SceneObject& option = image("Option", {0, 0}, {80, 80});
    SceneObject& marker = image("Marker", {-250, 300}, {10, 10});
    // This tween moves the transform in world space, yet the anchored position read afterwards has
    // followed it. 0.3 seconds is the 18 frames run next.
    tweens.moveTo(option, {.to = marker.transform().position(), .time = 0.3f, .ease = "linear"});
    frames(18);
    EXPECT_TRUE(arrived(option.transform().position(), marker.transform().position()));
    expectNear(option.get<RectTransform>().anchoredPosition(), {-250, 300, 0}, 1e-3f);
}

// Three tweens of one rectangle run side by side without replacing each other. After 30 frames x
// is halfway to 100 while y, with half the time, has reached -50. Finished tweens leave the
// system, so its size drops to zero.
TEST_F(UiRectTest, AnchoredPositionTweensMoveEachAxisOnItsOwn) {
    SceneObject& title = image("Title", {0, 0}, {600, 200});
    auto& r = title.get<RectTransform>();
    tweenAnchoredPosition(tweens, r, 0, 100, 1, "linear");
    tweenAnchoredPosition(tweens, r, 1, -50, 0.5f, "linear");
    tweenAnchoredPosition(tweens, r, 2, 0, 1, "linear");
    EXPECT_FALSE(tweenAnchoredPosition(tweens, r, 3, 1, 1, "linear")) << "no fourth axis";
    frames(30);
    expectNear(r.anchoredPosition(), {50, -50, 0});
    frames(30);
    EXPECT_EQ(r.anchoredPosition(), (Vec3{100, -50, 0}));
    EXPECT_EQ(tweens.size(), 0u);
}

// The samples fall at 0.1, 0.9 and 1.0 of the tween. The curve runs past both ends, so starting
// from zero the scale turns negative for a while, but the last frame lands exactly on the target.
TEST_F(UiRectTest, AScaleFromZeroOvershootsAtBothEndsWithEaseInOutBack) {
    SceneObject& panel = image("Panel", {0, 0}, {600, 400});
    panel.transform().setLocalScale({0, 0, 0});
    tweens.uiScaleTo(panel, {1, 1, 1}, 1, "easeInOutBack");
    frames(6);
    EXPECT_LT(panel.transform().localScale().x, 0) << "dips below zero";
    frames(48);
    EXPECT_GT(panel.transform().localScale().x, 1) << "overshoots full size";
    frames(6);
    EXPECT_EQ(panel.transform().localScale(), (Vec3{1, 1, 1}));
}

TEST_F(UiRectTest, TheDrawListIsInDrawOrderWithTintsFillsAndAspect) {
    SceneObject& back = image("Back", {0, 0}, {400, 400});
    back.get<Image>().color = {1, 1, 1, 0.5f};
    auto& manager = probe("manager");
    Button& b = button("Button", {0, 0}, {200, 100}, manager);
    b.interactable = false;
    b.disabledColor = {0.5f, 0.5f, 0.5f, 1};
    SceneObject& bar = image("Fuel", {0, -300}, {400, 50});
    Image& fuel = bar.get<Image>();
    fuel.fillMethod = FillMethod::Horizontal;
    fuel.fillAmount = 0.25f;
    SceneObject& label = e.createObject("Label", &canvas);
    label.add<RectTransform>().sizeDelta = {300, 60};
    label.add<Text>().text = "3";
    SceneObject& logo = image("Logo", {0, 300}, {400, 100});
    logo.get<Image>().sprite = makeSprite("logo", 200, 200);
    logo.get<Image>().preserveAspect = true;
    logo.setAsLastSibling();
    SceneObject& hidden = image("Hidden", {0, 0}, {10, 10});
    hidden.setActive(false);

    // Siblings come out in hierarchy order and the inactive image is left out. Item sizes are in
    // reference pixels, corners in world units.
    const std::vector<UiDrawItem> list = ui.drawList();
    std::vector<std::string> names;
    for (const UiDrawItem& item : list)
        names.push_back(item.graphic->object().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Back", "Button", "Fuel", "Label", "Logo"}));
    EXPECT_EQ(list[0].color, (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(list[1].color, (Color{0.5f, 0.5f, 0.5f, 1})) << "the disabled tint";
    EXPECT_EQ(list[2].uvMax.x, 0.25f);
    // A quarter fill keeps the left 100 of 400 pixels, so x runs from -2 to -1, and the texture is
    // cut at 0.25 to match instead of being squeezed.
    expectNear(list[2].corners[0], {-2, -3.25f, 0});
    expectNear(list[2].corners[2], {-1, -2.75f, 0});
    ASSERT_NE(list[3].text, nullptr);
    EXPECT_EQ(list[3].size, (Vec2{300, 60}));
    expectNear(list[4].corners[0], {-0.5f, 2.5f, 0});  // a square sprite in a wide box
    expectNear(list[4].corners[2], {0.5f, 3.5f, 0});
}

// The size an element lays out in, asked both ways the game asks: its RectTransform, and the
// frame's draw list (which the painter draws from).
struct Measured {
    Vec2 rect, drawn;
};

TEST_F(UiRectTest, AnElementsRectangleFollowsItsParentThroughEveryChangeOfHierarchy) {
    SceneObject& wide = image("Wide", {0, 0}, {400, 200});
    SceneObject& flat = image("Flat", {0, 300}, {600, 100});
    SceneObject& fill = e.createObject("Fill", &wide);
    auto& r = fill.add<RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {-20, -20};
    fill.add<Image>();
    // If the draw list holds no item for the element, the drawn size stays zero and the comparison
    // fails.
    auto measure = [&] {
        Measured m{r.size(), {}};
        for (const UiDrawItem& item : ui.drawList())
            if (&item.graphic->object() == &fill) m.drawn = item.size;
        return m;
    };
    auto expectSize = [&](Vec2 size, const char* after) {
        const Measured m = measure();
        EXPECT_EQ(m.rect, size) << after;
        EXPECT_EQ(m.drawn, size) << after << " (the draw list)";
    };
    expectSize({380, 180}, "at first");
    frames(1);
    expectSize({380, 180}, "a frame later");

    // From here the sizes are mostly read with no frame after the change, so a size remembered
    // from the old parent would show up. Under this panel it is 600 - 20 by 100 - 20.
    fill.setParent(&flat, false);
    expectSize({580, 80}, "moved under another panel");

    flat.get<RectTransform>().sizeDelta = {800, 300};
    expectSize({780, 280}, "the parent resized");

    // A RectTransform stops counting as soon as it is marked. With no parent rectangle the anchors
    // span nothing and only sizeDelta is left, here (-20, -20).
    e.destroy(flat.get<RectTransform>());
    expectSize({-20, -20}, "the parent's RectTransform marked for destroying");
    frames(1);
    expectSize({-20, -20}, "the parent's RectTransform gone");

    flat.add<Canvas>();
    expectSize({-20, -20}, "the parent a canvas inside the root canvas");
    // A root canvas without a RectTransform still offers the reference size, 1920 by 1080, to its
    // children; a nested one offers nothing. Whether it is a root depends on canvases above it,
    // not on having no parent, as the holder steps show.
    flat.setParent(nullptr, false);
    expectSize({1900, 1060}, "the parent a root canvas");

    SceneObject& holder = e.createObject("Holder");
    holder.add<Canvas>();
    flat.setParent(&holder, false);
    expectSize({-20, -20}, "a canvas added above the parent");
    e.destroy(holder.get<Canvas>());
    frames(1);
    expectSize({1900, 1060}, "the canvas above the parent gone");

    flat.setParent(&canvas, false);
    expectSize({-20, -20}, "the parent a canvas inside the root canvas again");
    e.destroy(flat.get<Canvas>());
    frames(1);
    auto& back = flat.add<RectTransform>();
    back.sizeDelta = {300, 300};
    expectSize({280, 280}, "a RectTransform given back to the parent");

    fill.setParent(&wide, false);
    expectSize({380, 180}, "moved back");
    // The frame below destroys the element along with its parent, after which the plain references
    // to it must not be used. The Ref can still be asked whether its object lives.
    const Ref<SceneObject> alive(fill);
    e.destroy(wide);
    EXPECT_EQ(r.size(), (Vec2{-20, -20})) << "its parent marked for destroying with it";
    frames(1);
    EXPECT_FALSE(alive.valid()) << "the child went with its parent";
}

// The fixture's constructor registers the UI types, which these lookups rely on. Fields are found
// by their spelling, so renaming one in code breaks content that names it.
TEST_F(UiRectTest, ContentFindsTheUiTypesByName) {
    const TypeCatalogue& types = TypeCatalogue::global();
    for (const char* name : {"Canvas", "RectTransform", "Image", "Text", "Button", "EventRelay"})
        EXPECT_NE(types.find(name), nullptr) << name;
    EXPECT_NE(types.require("Image").findField("raycastTarget"), nullptr) << "from Graphic";
    EXPECT_NE(types.require("Image").findField("fillAmount"), nullptr);
    EXPECT_NE(types.require("Button").findField("onClick"), nullptr);
    EXPECT_NE(types.require("EventRelay").findField("onRelease"), nullptr);
    EXPECT_NE(types.require("Canvas").findField("sortingOrder"), nullptr);
    EXPECT_NE(types.require("RectTransform").findField("sizeDelta"), nullptr);
}

}  // namespace
}  // namespace engine
