// The shared tool drag and idle hint, in a small scene built by the game's loader and played
// headless on the fixed 60 fps clock with the scripted pointer: a tagged tool, an untagged one,
// and a hint with its figure.
#include "game/effects/tool_drag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/core/describe.h"
#include "engine/core/script.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/canvas.h"
#include "game/effects/indicator_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;
using nlohmann::json;
using Event = ToolDrag::Event;

/// A manager that runs only the shared drag, and can finish the tool while it is held.
struct DragProbe : engine::Script {
    // Null means no tool is in hand. ToolDrag::step() sets it on a pick-up and empties it on a
    // put-back, so it has to survive from frame to frame together with pickedUpAt.
    engine::Ref<engine::SceneObject> held;
    Vec3 pickedUpAt{};
    // One entry per frame, None included, so the last entry tells what the latest frame did.
    std::vector<Event> events;
    bool finishWhenHeld = false;

protected:
    void onFrame() override {
        const ToolDrag::Frame f = ToolDrag::step(*this, held, pickedUpAt);
        events.push_back(f.event);
        if (f.event != Event::None) {
            // Holds for PutBack as well, where held is already null: the tool then has to be taken
            // from the returned frame.
            EXPECT_NE(f.tool, nullptr);
        }
        // Acts on Followed and not on PickedUp, so the tool has moved once before it is finished.
        if (finishWhenHeld && f.event == Event::Followed) held = nullptr;
    }
};

// Each element has its own canvas with order 5, a value the tests can tell from the orders the
// drag sets. Only the tag and the place differ between the tool and the sign.
json element(const char* name, const char* tag, Vec2 at) {
    return {{"name", name},
            {"tag", tag},
            {"rect", {{"size", {100, 100}}, {"position", {at.x, at.y}}}},
            {"components", json::array({{{"type", "Canvas"}, {"sortingOrder", 5}},
                                        {{"type", "Image"}, {"sprite", "common/hand"}},
                                        {{"type", "Draggable"}}})}};
}

// Positions on the canvas, pointer and world share one scale here: 100 units to one world unit,
// with the pointer at (960, 540) on the world origin. The tool at -500 is therefore at world x -5
// and under the pointer at x 460.
struct ToolDragTest : testing::GameFixture {
    DragProbe* probe = nullptr;

    void SetUp() override {
        start("1LoadingScene");
        json objects = json::array({
            {{"prefab", "services/main_camera"}},
            {{"name", "Canvas"},
             {"components", json::array({{{"type", "Canvas"}}})},
             {"children", json::array({element("Tool", "SelectAble", {-500, 0}),
                                       element("Sign", "Untagged", {500, 0})})}},
            {{"name", "Target"}, {"transform", {{"position", {3, 2, 0}}}}},
            {{"name", "Hint"},
             {"components",
              json::array(
                  {{{"type", "IndicatorManager"}, {"enabled", false}, {"finalPos", "/Target"}}})},
             {"children", json::array({{{"name", "Figure"}, {"active", false}}})}},
            {{"name", "Manager"}},
        });
        auto& loader = host->content().loader();
        e().scenes().add("DragTest", [&loader, objects](engine::Engine& en) {
            loader.buildScene(en, json{{"objects", objects}}, "DragTest");
        });
        e().loadScene("DragTest");
        frames(1);
        ASSERT_EQ(e().activeSceneName(), "DragTest");
        // Added after the scene's first frame, so the events start with the first frame a test
        // runs itself.
        probe = &find("/Manager").add<DragProbe>();
    }
    engine::ScriptedInput& pointer() { return *host->input().scripted(); }
    engine::SceneObject& tool() { return find("/Canvas/Tool"); }
    int order(engine::SceneObject& o) { return o.get<engine::Canvas>().sortingOrder; }
    // Needs at least one frame since SetUp(), because back() on an empty vector is undefined.
    Event last() { return probe->events.back(); }
};

TEST_F(ToolDragTest, APickedUpToolFollowsTheFingerAndGoesBackWhenLetGo) {
    const Vec3 rest = tool().transform().position();
    ASSERT_NEAR(rest.x, -5, 1e-4f);

    pointer().press({460, 540});  // on the tool
    frames(1);
    EXPECT_EQ(last(), Event::PickedUp);
    EXPECT_EQ(probe->held.get(), &tool());
    // The rest position is stored at the pick-up, before any following, since it is where the tool
    // returns to.
    EXPECT_EQ(probe->pickedUpAt, rest);
    EXPECT_EQ(order(tool()), ToolDrag::kHeldOrder);
    EXPECT_EQ(tool().transform().position(), rest);  // the pick-up frame does not move it

    // One held frame moves it a sixth of the way (1/60 s x 10) to the pointer, at its own depth.
    pointer().moveTo({1160, 740});  // world (2, 2)
    frames(1);
    EXPECT_EQ(last(), Event::Followed);
    const Vec3 p = tool().transform().position();
    // The way from -5 to 2 is 7 long, so a sixth of it brings the tool to about -3.83.
    EXPECT_NEAR(p.x, -5 + 7.0f / 6, 1e-3f);
    EXPECT_NEAR(p.y, 2.0f / 6, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, rest.z);
    // Each frame leaves five sixths of the distance, so after 120 frames practically nothing of it
    // remains.
    frames(120);  // it closes in on the finger
    EXPECT_NEAR(tool().transform().position().x, 2, 1e-2f);

    pointer().release();
    frames(1);
    EXPECT_EQ(last(), Event::PutBack);
    EXPECT_EQ(probe->held.get(), nullptr);
    EXPECT_EQ(order(tool()), ToolDrag::kPutBackOrder);
    // The return is a single exact jump, not a glide, within the frame that sees the release.
    EXPECT_EQ(tool().transform().position(), rest);
    frames(1);
    EXPECT_EQ(last(), Event::None);
}

TEST_F(ToolDragTest, PressesOnUntaggedElementsOrNothingPickNothingUp) {
    for (Vec2 at : {Vec2{1460, 540}, Vec2{960, 900}}) {  // the untagged sign, empty sky
        SCOPED_TRACE(at.x);
        pointer().press(at);
        frames(1);
        EXPECT_EQ(last(), Event::None);
        // The pointer moves while still pressed: a press that began on nothing draggable must not
        // turn into a drag later.
        pointer().moveTo({960, 540});
        frames(5);
        EXPECT_EQ(last(), Event::None);
        pointer().release();
        frames(1);
        EXPECT_EQ(last(), Event::None);
        EXPECT_EQ(probe->held.get(), nullptr);
        // Order 5 is the one given in element(), so neither the held nor the put-back order was
        // applied.
        EXPECT_EQ(order(find("/Canvas/Sign")), 5);
        EXPECT_NEAR(find("/Canvas/Sign").transform().position().x, 5, 1e-4f);
    }
}

TEST_F(ToolDragTest, AToolFinishedWhileHeldIsNotPutBack) {
    probe->finishWhenHeld = true;
    pointer().press({460, 540});
    frames(1);
    pointer().moveTo({960, 540});
    // The first of these frames moves the tool a sixth of the way, to about x -4.17, and then the
    // probe empties held. The second finds nothing held and leaves the tool there.
    frames(2);
    const Vec3 moved = tool().transform().position();
    pointer().release();
    frames(1);
    EXPECT_EQ(last(), Event::None);
    // Emptying held ends the drag without any tidying: position and order stay as they were, and
    // whoever finishes a tool has to set them.
    EXPECT_EQ(order(tool()), ToolDrag::kHeldOrder);
    EXPECT_EQ(tool().transform().position(), moved);
}

TEST_F(ToolDragTest, TheFollowFactorIsCappedAtOne) {
    pointer().moveTo({1160, 740});
    frames(1);
    // At 0.1 s the factor is just 1 and the tool lands on the pointer. At 0.5 s it would be 5
    // without the cap, and the tool would shoot past to x 30.
    for (float dt : {0.1f, 0.5f}) {
        tool().transform().setPosition({-5, 0, 0.5f});
        // follow() is called directly, with nothing held and no press, so only the time step given
        // here counts.
        ToolDrag::follow(*probe, tool(), dt);
        const Vec3 p = tool().transform().position();
        EXPECT_NEAR(p.x, -5 + 7 * std::min(dt * 10, 1.0f), 1e-3f) << dt;
        EXPECT_FLOAT_EQ(p.z, 0.5f);
    }
}

// tick() adds the time step first and then tests the sum, which must be at least 3 and below 4. So
// 2.99 + 0.02 shows the hint, exactly 3 does too, and 3.95 + 0.1 does not.
TEST_F(ToolDragTest, TheHintShowsWhileTheCounterIsInItsFourthSecondAndStaysOn) {
    engine::Ref<engine::SceneObject> target = &find("/Hint");
    auto& hint = find("/Hint").get<IndicatorManager>();
    struct Row {
        float before, dt;
        bool shows;
    } rows[] = {
        {0, 2.9f, false}, {2.9f, 0.05f, false}, {2.99f, 0.02f, true},
        {0, 3, true},     {3.5f, 0.1f, true},   {3.95f, 0.1f, false},
    };
    for (const Row& r : rows) {
        // tick() does not switch a hint off, so one left on by an earlier row would spoil the
        // next.
        hint.setEnabled(false);
        float counter = r.before;
        EXPECT_EQ(IdleHint::tick(target, counter, r.dt), r.shows) << r.before << "+" << r.dt;
        EXPECT_FLOAT_EQ(counter, r.before + r.dt);
        EXPECT_EQ(hint.enabled(), r.shows);
    }
    // Once on, it stays on after the fourth second.
    float counter = 3.9f;
    // The sum 3.95 switches the hint on; the next tick reaches 4.05, outside the window, and must
    // leave it on.
    IdleHint::tick(target, counter, 0.05f);
    IdleHint::tick(target, counter, 0.1f);
    EXPECT_TRUE(hint.enabled());
    EXPECT_TRUE(find("/Hint/Figure").activeSelf());

    // A pick-up clears it: the hint goes, and the next tick sets the counter to 0.
    IdleHint::clear(target);
    EXPECT_EQ(target.get(), nullptr);
    EXPECT_FALSE(hint.enabled());
    EXPECT_FALSE(find("/Hint/Figure").activeSelf());
    EXPECT_FALSE(IdleHint::tick(target, counter, 0.1f));
    // With no target the step is not added either: the counter is exactly 0, not 0.1.
    EXPECT_EQ(counter, 0);
    IdleHint::clear(target);  // nothing to clear: no harm
}

TEST_F(ToolDragTest, AimingAtAnotherTargetSwitchesTheOldHintOff) {
    engine::Ref<engine::SceneObject> target = &find("/Hint");
    auto& hint = find("/Hint").get<IndicatorManager>();
    hint.setEnabled(true);
    // Aiming at the current target again must not restart the hint, so a manager may call this
    // repeatedly.
    IdleHint::aim(target, &find("/Hint"));  // the same one: it keeps pointing
    EXPECT_TRUE(hint.enabled());
    // The new target has no IndicatorManager, which aim() accepts, both here and when it is left
    // again below.
    IdleHint::aim(target, &find("/Target"));
    EXPECT_FALSE(hint.enabled());
    EXPECT_EQ(target.get(), &find("/Target"));
    IdleHint::aim(target, nullptr);
    EXPECT_EQ(target.get(), nullptr);
}

}  // namespace
}  // namespace game
