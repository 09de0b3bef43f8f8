// The small effect components, each in a scene built from content by the game's own loader (so the
// field names are those a scene file uses), run headless on the fixed 60 fps clock. Each table row
// enables the component at one second, disables it at another, under one game time scale.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/core/describe.h"
#include "engine/render/sprite_renderer.h"
#include "game/effects/indicator_manager.h"
#include "game/effects/scroll_background.h"
#include "game/effects/sprite_changer.h"
#include "game/effects/tyres_rotater.h"
#include "game/effects/viberator.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::Vec3;
using nlohmann::json;

struct EffectComponentsTest : testing::GameFixture {
    /// Plays a scene made of `objects` (scene-file JSON); returns once it has woken.
    void play(json objects) {
        start("1LoadingScene");
        auto& loader = host->content().loader();
        e().scenes().add("EffectsTest", [&loader, objects](engine::Engine& en) {
            loader.buildScene(en, json{{"objects", objects}}, "EffectsTest");
        });
        e().loadScene("EffectsTest");
        frames(1);
        ASSERT_EQ(e().activeSceneName(), "EffectsTest");
    }
    template <class T>
    T& component(const std::string& path) {
        return find(path).get<T>();
    }
    /// Runs `seconds` of frames (at 60 per second).
    void run(float s) { seconds(s); }
};

/// One row: enabled after `enableAt` seconds, disabled after `disableAt` (negative: never),
/// with the game time scale `scale` throughout; the state is read at `readAt`.
struct Switching {
    float enableAt;
    float disableAt;
    float scale;
    float readAt;
};

/// Runs the timeline of a row on a component that starts disabled.
void runTimeline(EffectComponentsTest& t, engine::Component& c, const Switching& row,
                 const std::function<void()>& eachFrame = {}) {
    t.e().clock().setTimeScale(row.scale);
    const int enable = static_cast<int>(std::lround(row.enableAt * 60));
    const int disable = row.disableAt < 0 ? -1 : static_cast<int>(std::lround(row.disableAt * 60));
    const int end = static_cast<int>(std::lround(row.readAt * 60));
    for (int f = 0; f < end; ++f) {
        if (f == enable) c.setEnabled(true);
        if (f == disable) c.setEnabled(false);
        t.frames(1);
        if (eachFrame) eachFrame();
    }
}

// ---- IndicatorManager ----------------------------------------------------------------------

json hintScene(bool figureActive = false) {
    return json::array({
        {{"name", "Target"}, {"transform", {{"position", {6, 1, 0}}}}},
        {{"name", "Hint"},
         {"transform", {{"position", {2, 1, 0}}}},
         {"components",
          json::array(
              {{{"type", "IndicatorManager"}, {"enabled", false}, {"finalPos", "/Target"}}})},
         {"children", json::array({{{"name", "Hand"},
                                    {"active", figureActive},
                                    {"components", json::array({{{"type", "SpriteRenderer"},
                                                                 {"sprite", "common/hand"}}})}}})}},
    });
}

TEST_F(EffectComponentsTest, TheHintGlidesToItsTargetAgainAndAgainAndRestsHiddenAtTheOrigin) {
    struct Row {
        Switching when;
        bool shown;
        float x;  // world x of the figure: origin 2, target 6
    } rows[] = {
        {{0, -1, 1, 0.75f}, true, 4},     // half way after half the glide
        {{0, -1, 1, 1.45f}, true, 5.9f},  // nearly there
        {{0, -1, 1, 2.25f}, true, 4},     // jumped back and half way again
        {{0.5f, -1, 1, 1.25f}, true, 4},  // the glide counts from the enable
        {{0, 0.75f, 1, 2}, false, 2},     // disabled mid-way: hidden at the origin
        {{0, -1, 0, 1}, true, 2},         // paused: shown but standing still
        {{-1, -1, 1, 1}, false, 2},       // never enabled
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "enable " << row.when.enableAt << " disable " << row.when.disableAt
                     << " scale " << row.when.scale << " read " << row.when.readAt);
        play(hintScene());
        engine::SceneObject& hand = find("/Hint/Hand");
        runTimeline(*this, component<IndicatorManager>("/Hint"), row.when);
        EXPECT_EQ(hand.activeSelf(), row.shown);
        EXPECT_NEAR(hand.transform().position().x, row.x, 0.05f);
        EXPECT_NEAR(hand.transform().position().y, 1, 1e-5f);
        if (!row.shown) {
            EXPECT_EQ(hand.transform().localPosition(), (Vec3{0, 0, 0}));
        }
    }
}

TEST_F(EffectComponentsTest, AMovedTargetIsFollowedFromTheNextEnable) {
    play(hintScene());
    auto& hint = component<IndicatorManager>("/Hint");
    engine::SceneObject& hand = find("/Hint/Hand");
    hint.setEnabled(true);
    find("/Target").transform().setPosition({2, 5, 0});
    run(0.75f);
    EXPECT_NEAR(hand.transform().position().x, 4, 0.05f) << "still on its way to the old point";
    hint.setEnabled(false);
    hint.setEnabled(true);
    run(0.75f);
    EXPECT_NEAR(hand.transform().position().x, 2, 0.05f);
    EXPECT_NEAR(hand.transform().position().y, 3, 0.05f);
}

// ---- SpriteChanger -------------------------------------------------------------------------

json flipBookScene() {
    return json::array(
        {{{"name", "Belt"},
          {"components", json::array({
                             {{"type", "SpriteRenderer"}, {"sprite", "common/panel"}},
                             {{"type", "SpriteChanger"},
                              {"enabled", false},
                              {"sp1", "common/arrow"},
                              {"sp2", "common/lock"}},
                         })}}});
}

TEST_F(EffectComponentsTest, TheFlipBookAlternatesEveryThirdOfASecondAndKeepsItsLastPicture) {
    struct Row {
        Switching when;
        const char* picture;
    } rows[] = {
        {{0, -1, 1, 0.28f}, "panel"},  // nothing before the first 0.3 s
        {{0, -1, 1, 0.32f}, "arrow"},  // sp1 first
        {{0, -1, 1, 0.62f}, "lock"},   // then sp2
        {{0, -1, 1, 0.92f}, "arrow"},  // and round again
        {{0, 0.5f, 1, 2}, "arrow"},    // disabled after 0.5 s: stays on sp1
        {{0, 0.7f, 1, 2}, "lock"},     // disabled after 0.7 s: stays on sp2
        {{0, 0.2f, 1, 2}, "panel"},    // disabled before the first change
        {{0, -1, 0, 2}, "panel"},      // paused: no change
        {{-1, -1, 1, 2}, "panel"},     // never enabled
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "enable " << row.when.enableAt << " disable " << row.when.disableAt
                     << " scale " << row.when.scale << " read " << row.when.readAt);
        play(flipBookScene());
        runTimeline(*this, component<SpriteChanger>("/Belt"), row.when);
        EXPECT_EQ(engine::spriteName(component<engine::SpriteRenderer>("/Belt").sprite),
                  row.picture);
    }
}

TEST_F(EffectComponentsTest, AReEnabledFlipBookStartsAfreshFromItsPicture) {
    play(flipBookScene());
    auto& changer = component<SpriteChanger>("/Belt");
    auto picture = [&] {
        return engine::spriteName(component<engine::SpriteRenderer>("/Belt").sprite);
    };
    changer.setEnabled(true);
    run(0.7f);
    changer.setEnabled(false);
    ASSERT_EQ(picture(), "lock");
    changer.setEnabled(true);
    run(0.28f);
    EXPECT_EQ(picture(), "lock") << "no change before 0.3 s";
    run(0.04f);
    EXPECT_EQ(picture(), "arrow") << "sp1 0.3 s after re-enabling";
}

// ---- Viberator and ViberateObj -------------------------------------------------------------

json shakeScene(const std::string& type) {
    json shaker = {{"type", type}, {"enabled", false}};
    if (type == "Viberator") shaker.update({{"time", 0.4f}, {"ammount", 6}});
    // The resting tilt sits on the parent, as the content rules ask.
    return json::array({{{"name", "Tilt"},
                         {"transform", {{"rotation", {0, 0, 20}}}},
                         {"children", json::array({{{"name", "Hammer"},
                                                    {"components", json::array({shaker})}}})}}});
}

/// z of the local angles as a signed angle in (-180, 180].
float signedZ(const engine::SceneObject& o) {
    float z = o.transform().localEulerAngles().z;
    return z > 180 ? z - 360 : z;
}

TEST_F(EffectComponentsTest, AShakeStaysInItsAmplitudeAndADisabledShakeRestsExactlyUnrotated) {
    struct Row {
        const char* type;
        float amplitude;
        Switching when;
        bool moves;  // turned at some frame while enabled
    } rows[] = {
        {"Viberator", 6, {0, 1.0f, 1, 2}, true},
        {"Viberator", 6, {0, 0.55f, 1, 1}, true},     // mid-way through the way back
        {"Viberator", 6, {0.3f, 0.35f, 1, 1}, true},  // a few frames only
        {"Viberator", 6, {0, 1.0f, 0, 2}, false},     // paused
        {"Viberator", 6, {0, 0.0f, 1, 1}, false},     // off again at once
        {"ViberateObj", 1, {0, 1.5f, 1, 2}, true},
        {"ViberateObj", 1, {0, 0.999f, 1, 2}, true},  // at the end of a cycle
        {"ViberateObj", 1, {0.2f, 2.3f, 1, 3}, true},
        {"ViberateObj", 1, {0, 1.0f, 0, 2}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.type << " enable " << row.when.enableAt << " disable "
                     << row.when.disableAt << " scale " << row.when.scale);
        play(shakeScene(row.type));
        engine::SceneObject& hammer = find("/Tilt/Hammer");
        engine::Component& shaker = *hammer.find(engine::TypeCatalogue::global().require(row.type));
        float widest = 0;
        runTimeline(*this, shaker, row.when,
                    [&] { widest = std::max(widest, std::fabs(signedZ(hammer))); });
        EXPECT_LE(widest, row.amplitude + 1e-3f);
        EXPECT_EQ(widest > 0.01f, row.moves) << "widest turn " << widest;
        EXPECT_EQ(hammer.transform().localEulerAngles(), (Vec3{0, 0, 0}));
        EXPECT_NEAR(find("/Tilt").transform().localEulerAngles().z, 20, 1e-4f)
            << "the parent keeps its tilt";
        frames(30);
        EXPECT_EQ(hammer.transform().localEulerAngles(), (Vec3{0, 0, 0})) << "and stays so";
    }
}

TEST_F(EffectComponentsTest, DeactivatingAShakenObjectAlsoLeavesItUnrotated) {
    play(shakeScene("Viberator"));
    engine::SceneObject& hammer = find("/Tilt/Hammer");
    component<Viberator>("/Tilt/Hammer").setEnabled(true);
    run(0.1f);
    ASSERT_NE(hammer.transform().localEulerAngles(), (Vec3{0, 0, 0}));
    find("/Tilt").setActive(false);
    frames(10);
    EXPECT_EQ(hammer.transform().localEulerAngles(), (Vec3{0, 0, 0}));
}

// ---- TyresRotater ----------------------------------------------------------------------------

/// Counts the physics steps during which the wheel spinner on its object is enabled.
struct StepCounter : engine::Script {
    int steps = 0;
    void onPhysicsStep() override {
        const auto& wheel = object().get<TyresRotater>();
        // A script takes physics steps once it has started, as the spinner does.
        if (wheel.isActiveAndEnabled() && wheel.started()) ++steps;
    }
};

TEST_F(EffectComponentsTest, AWheelTurnsBySpeedEachPhysicsStepOnlyWhileEnabled) {
    struct Row {
        Switching when;
        int steps;  // about 50 physics steps a second of scaled time
    } rows[] = {
        {{0, -1, 1, 1}, 50},    {{0, -1, 1, 0.1f}, 5}, {{0, 1, 1, 3}, 50},  // left where it got to
        {{1, -1, 1, 1.5f}, 25},  // counts from the enable
        {{0, -1, 0, 2}, 0},      // paused: no physics steps
        {{0, -1, 0.5f, 2}, 50},  // half-speed time: half the steps
        {{-1, -1, 1, 2}, 0},     // never enabled
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "enable " << row.when.enableAt << " disable " << row.when.disableAt
                     << " scale " << row.when.scale << " read " << row.when.readAt);
        play(json::array(
            {{{"name", "Wheel"},
              {"transform", {{"rotation", {0, 0, 30}}}},
              {"components",
               json::array({{{"type", "TyresRotater"}, {"enabled", false}, {"speed", -5}}})}}}));
        auto& counter = find("/Wheel").add<StepCounter>();
        runTimeline(*this, component<TyresRotater>("/Wheel"), row.when);
        // Where a step falls against the frames decides one step more or less.
        EXPECT_NEAR(counter.steps, row.steps, 1);
        const float expected = std::fmod(30 - 5.0f * static_cast<float>(counter.steps) + 3600, 360);
        EXPECT_NEAR(find("/Wheel").transform().localEulerAngles().z, expected, 1e-3f);
    }
}

// ---- ScrollBackGround ------------------------------------------------------------------------

TEST_F(EffectComponentsTest, TheBackgroundScrollsSmoothlyWithABoundedOffset) {
    struct Row {
        float speed;
        float scale;
    } rows[] = {{0.25f, 1}, {-3, 1}, {7.5f, 1}, {0.25f, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "speed " << row.speed << " scale " << row.scale);
        play(json::array(
            {{{"name", "Sky"},
              {"components",
               json::array({{{"type", "SpriteRenderer"}, {"sprite", "common/panel"}},
                            {{"type", "ScrollBackGround"}, {"scrollSpeed", row.speed}}})}}}));
        e().clock().setTimeScale(row.scale);
        const auto& sky = component<engine::SpriteRenderer>("/Sky");
        float last = sky.textureOffset.x;
        for (int f = 0; f < 60 * 120; ++f) {
            frames(1);
            const float now = sky.textureOffset.x;
            ASSERT_LT(std::fabs(now), 1.0f) << "offset bounded at frame " << f;
            ASSERT_EQ(sky.textureOffset.y, 0);
            // The picture moves by the same step every frame: the step modulo a whole width.
            double step = now - last;
            step -= std::round(step - (-row.speed * row.scale / 60.0));
            ASSERT_NEAR(step, -row.speed * row.scale / 60.0, 1e-4) << "jump at frame " << f;
            last = now;
        }
    }
}

}  // namespace
}  // namespace game
