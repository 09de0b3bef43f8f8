// The road roller's work scene as it ships, entered as the loading screen's next button does and
// played frame by frame: on the fixed 60 fps clock, and at 30 and 120 frames a second where the
// drain must follow the distance rolled rather than the frames.
#include "game/work/road_roller_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/shell/loading_manager.h"
#include "game/shell/main_manager.h"
#include "game/shell/scene_flow.h"
#include "game/work/drive_kit.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

constexpr int kPieces = 20;
constexpr const char* kLane1 = "/Canvas/Road/Lane1";
constexpr const char* kLane2 = "/Canvas/Road/Lane2";

struct RoadRollerTest : testing::GameFixture {
    RoadRollerManager* m = nullptr;
    float fps = 60;

    void enter() {
        start();
        LoadingManager::openScene(e(), scenes::kWorkRoadRoller);
        frames(1);
        ASSERT_EQ(e().activeSceneName(), scenes::kWorkRoadRoller);
        m = e().findObjectOfType<RoadRollerManager>();
        ASSERT_NE(m, nullptr);
    }
    void frame() {
        e().runFrame(1 / fps);
        // No write of the scene leaves a fill outside 0..1, even between draws.
        for (engine::Image* picture : {&*m->fillImage, &*m->fillImage2}) {
            EXPECT_GE(picture->fillAmount, 0);
            EXPECT_LE(picture->fillAmount, 1);
        }
    }
    float x() const { return m->truck->transform().position().x; }
    float fill() const { return m->fillImage->fillAmount; }
    float backFill() const { return m->fillImage2->fillAmount; }
    bool backwardPassSetUp() const { return !m->fowardButton->activeInHierarchy(); }
    SceneObject& piece(const char* lane, int index) {
        return find(std::string(lane) + "/Colliders" + lane[std::string(lane).size() - 1] +
                    "/Piece" + std::to_string(index));
    }
    bool armed(SceneObject& p) { return p.get<engine::BoxCollider>().enabled(); }
    bool masking(SceneObject& p) { return p.get<engine::SpriteMask>().enabled(); }
    engine::SpriteMaskInteraction covering(const char* lane) {
        const std::string n =
            std::string(lane).substr(std::string(lane).size() - 1) == "1" ? "3" : "4";
        return find(std::string(lane) + "/LayerNew" + n)
            .get<engine::SpriteRenderer>()
            .maskInteraction;
    }

    /// Holds a drive button (as its relay would) until `done` holds or `limit` seconds pass,
    /// letting go `letGoes` times on the way; then lets go. Whether `done` came true.
    template <class Done>
    bool hold(bool forward, Done done, int letGoes = 0, float limit = 8) {
        const int total = static_cast<int>(limit * fps);
        const int every = static_cast<int>(0.5f * fps);  // a let-go every half second
        auto press = [&] { forward ? m->MoveFoward() : m->MoveBackward(); };
        press();
        for (int i = 1; i <= total && !done(); ++i) {
            frame();
            if (letGoes > 0 && i % every == 0) {
                m->TruckStop();
                frame();
                press();
                --letGoes;
            }
        }
        const bool ok = done();
        m->TruckStop();
        return ok;
    }
    bool onForwardMarker() const { return drive::standsOn(*m->truck, *m->fowardPos); }
};

// The picture empties over the same stretch of road whatever the frame rate: 0.36 of a fill a
// second against 3 units a second is 8.33 units of new ground.
TEST_F(RoadRollerTest, TheSameDistanceEmptiesThePictureAtAnyFrameRate) {
    for (const float rate : {30.0f, 60.0f, 120.0f}) {
        SCOPED_TRACE(rate);
        enter();
        fps = rate;
        // A longer road than the scene's, so that the arrival never helps.
        m->fowardPos->transform().setLocalPosition({2000, 0, 0});
        const float x0 = x();
        const struct {
            float distance;
            std::optional<float> fill;  // none: some fill left, but not much
        } checkpoints[] = {{4.0f, 1 - 4.0f / 8.333f}, {8.2f, std::nullopt}, {8.6f, 0.0f}};
        m->MoveFoward();  // one hold all the way; the fill is read on the first frame past each
                          // mark
        for (const auto& c : checkpoints) {
            SCOPED_TRACE(c.distance);
            while (x() - x0 < c.distance && x() - x0 < 9)
                frame();
            if (c.fill) {
                // Within the frame that starts the drain and the step past the mark.
                EXPECT_NEAR(fill(), *c.fill, 3 * 0.36f / fps);
            } else {
                EXPECT_GT(fill(), 0);
                EXPECT_LT(fill(), 0.05f);
            }
        }
        m->TruckStop();
        EXPECT_EQ(fill(), 0) << "the fill stops at empty";
        EXPECT_FALSE(onForwardMarker());
        EXPECT_FALSE(backwardPassSetUp()) << "only on the forward marker";
    }
}

TEST_F(RoadRollerTest, GroundAlreadyCoveredDrainsNothing) {
    enter();
    ASSERT_TRUE(hold(true, [&] { return x() > -3; }));
    frames(2);
    const float left = fill();
    ASSERT_LT(left, 0.9f);
    // Standing still, back, and forward again up to where it had got: not a drop.
    seconds(1);
    ASSERT_TRUE(hold(false, [&] { return x() < -4; }));
    const float farthest = m->fowardMaxPos->transform().position().x;
    ASSERT_TRUE(hold(true, [&] { return x() > farthest - 0.06f; }));
    frames(2);
    EXPECT_EQ(fill(), left);
    // Beyond it the drain goes on.
    ASSERT_TRUE(hold(true, [&] { return x() > farthest + 1; }));
    EXPECT_LT(fill(), left - 0.1f);
}

// Standing on the forward marker with the forward picture empty, and only then, sets up the
// backward pass. A sliver of fill left (frames lost to let-goes) is cleared by arriving there.
TEST_F(RoadRollerTest, BackwardPassNeedsAnEmptyPictureOnTheForwardMarker) {
    const struct {
        const char* what;
        float fill;
        float short_;  // units short of the marker
        bool arrive;   // drive onto the marker rather than stand there
        bool setUp;
    } cases[] = {
        {"empty, on the marker", 0, 0, false, true},
        {"a sliver left, on the marker", 0.004f, 0, false, false},
        {"empty, a hundredth short", 0, 0.01f, false, false},
        {"full, on the marker", 1, 0, false, false},
        {"a sliver left, arriving", 0.004f, 0.5f, true, true},
        {"half left, arriving", 0.5f, 0.5f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enter();
        const engine::Vec3 at = m->fowardPos->transform().position() - engine::Vec3{c.short_, 0, 0};
        m->truck->transform().setPosition(at);
        m->fowardMaxPos->transform().setPosition(at);  // the ground up to here is covered
        m->fillImage->fillAmount = c.fill;
        if (c.arrive) {
            ASSERT_TRUE(hold(true, [&] { return onForwardMarker(); }));
        }
        frames(2);
        EXPECT_EQ(backwardPassSetUp(), c.setUp);
        EXPECT_EQ(m->backwardButton->activeInHierarchy(), true);
        EXPECT_EQ(armed(piece(kLane1, 1)), c.setUp);
        EXPECT_EQ(find(std::string(kLane1) + "/LayerNew1").activeSelf(), !c.setUp);
        EXPECT_EQ(covering(kLane1), c.setUp ? engine::SpriteMaskInteraction::VisibleOutsideMask
                                            : engine::SpriteMaskInteraction::None);
        for (int i = 1; i <= kPieces; ++i)
            EXPECT_FALSE(armed(piece(kLane2, i))) << i;
    }
}

// The forward picture empties a little before the forward marker. A child who lets go there
// and drives back has not started the way back: its picture stays full and the lane stays open
// until the roller has stood on the marker, and then the way back presses every piece smooth.
TEST_F(RoadRollerTest, LettingGoJustShortOfTheMarkerLeavesTheWayBackToDo) {
    for (const float back : {1.0f, 100.0f}) {  // a short way back, and all the way to the start
        SCOPED_TRACE(back);
        enter();
        const auto& lines = e().log().lines();
        const std::uint64_t since = lines.empty() ? 0 : lines.back().sequence + 1;
        SceneObject& rough1 = m->fillImage->object();
        ASSERT_TRUE(hold(true, [&] { return fill() <= 0; }));
        frames(2);
        ASSERT_FALSE(onForwardMarker()) << "the picture should empty short of the marker";
        ASSERT_FALSE(backwardPassSetUp());

        const float from = x();
        hold(false, [&] { return x() < from - back; });
        frames(2);
        EXPECT_EQ(backFill(), 1) << "nothing to press smooth yet";
        EXPECT_EQ(&m->fillImage->object(), &rough1) << "the lane is not done";
        EXPECT_TRUE(m->fowardButton->activeInHierarchy());
        EXPECT_EQ(logCount("TriggerEntered", since), 0);

        ASSERT_TRUE(hold(true, [&] { return onForwardMarker(); }));
        frames(2);
        ASSERT_TRUE(backwardPassSetUp());
        EXPECT_EQ(backFill(), 1);
        ASSERT_TRUE(hold(false, [&] { return &m->fillImage->object() != &rough1; }));
        EXPECT_EQ(logCount("TriggerEntered", since), kPieces);
        for (int i = 1; i <= kPieces; ++i)
            EXPECT_TRUE(masking(piece(kLane1, i))) << i;
    }
}

// Mid-pass the child sees rough road ahead of the roller and smooth road behind: the pictures'
// edges keep up with the drum, and the masks open the covering asphalt behind it.
TEST_F(RoadRollerTest, PicturesAndMasksFollowTheDrum) {
    enter();
    auto visibleEdge = [&](const engine::Image& picture, bool left) {
        for (const engine::UiDrawItem& item : e().module<engine::UiSystem>().drawList())
            if (item.image == &picture) return left ? item.corners[0].x : item.corners[2].x;
        ADD_FAILURE() << "the picture is not drawn";
        return 0.0f;
    };
    SceneObject& drum = m->truck->child(1).child(0);
    auto drumX = [&] { return drum.transform().position().x; };

    ASSERT_TRUE(hold(true, [&] { return x() > -1; }));
    frames(1);
    EXPECT_NEAR(visibleEdge(*m->fillImage, true), drumX(), 0.3f) << "gravel starts at the drum";

    ASSERT_TRUE(hold(true, [&] { return onForwardMarker(); }));
    frames(2);
    ASSERT_TRUE(backwardPassSetUp());
    ASSERT_TRUE(hold(false, [&] { return x() < -1; }));
    frames(1);
    EXPECT_NEAR(visibleEdge(*m->fillImage2, false), drumX(), 0.3f) << "lumps end at the drum";
    const auto masks = engine::activeMasks(e());
    const float laneY = m->layerNew3->transform().position().y;
    auto covered = [&](float at) {
        return engine::shownThroughMasks(engine::SpriteMaskInteraction::VisibleOutsideMask,
                                         {at, laneY}, masks);
    };
    EXPECT_TRUE(covered(drumX() - 0.5f)) << "fresh asphalt ahead";
    EXPECT_FALSE(covered(drumX() + 0.8f)) << "smooth road behind";
    EXPECT_FALSE(covered(drumX() + 3.0f));
}

// Both lanes, each pass with let-goes or without, at three frame rates: the second lane uses its
// own pieces and leaves the first lane's as they were, and 2 s after it the loading screen leads
// on to the washing scene.
TEST_F(RoadRollerTest, BothLanesFinishTheSceneWithLetGoesAtAnyFrameRate) {
    const struct {
        float fps;
        int letGoes;  // in each pass of the second lane
    } cases[] = {{60, 0}, {60, 3}, {30, 2}, {120, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fps << " fps, " << c.letGoes << " let-goes");
        enter();
        fps = c.fps;
        const auto& lines = e().log().lines();
        const std::uint64_t since = lines.empty() ? 0 : lines.back().sequence + 1;
        SceneObject& rough1 = m->fillImage->object();

        ASSERT_TRUE(hold(true, [&] { return onForwardMarker(); }));
        frame();
        ASSERT_TRUE(backwardPassSetUp());
        ASSERT_TRUE(hold(false, [&] { return &m->fillImage->object() != &rough1; }));
        EXPECT_EQ(logCount("TriggerEntered", since), kPieces) << "each piece acts once";
        for (int i = 1; i <= kPieces; ++i) {
            EXPECT_TRUE(masking(piece(kLane1, i))) << i;
            EXPECT_FALSE(armed(piece(kLane1, i))) << i;
        }
        EXPECT_EQ(m->truck->transform().localPosition().y, RoadRollerManager::kSecondLaneY);
        EXPECT_EQ(m->fowardPos->transform().localPosition().y, RoadRollerManager::kSecondLaneY);
        EXPECT_TRUE(m->fowardButton->activeInHierarchy());
        EXPECT_FALSE(m->backwardButton->activeInHierarchy());

        ASSERT_TRUE(hold(
            true, [&] { return onForwardMarker(); }, c.letGoes));
        frame();
        ASSERT_TRUE(backwardPassSetUp()) << "let-goes must not leave the lane stuck";
        EXPECT_FALSE(find(std::string(kLane2) + "/LayerNew2").activeSelf());
        EXPECT_EQ(covering(kLane2), engine::SpriteMaskInteraction::VisibleOutsideMask);
        for (int i = 1; i <= kPieces; ++i) {
            EXPECT_FALSE(armed(piece(kLane1, i))) << "lane 1 untouched " << i;
            EXPECT_TRUE(masking(piece(kLane1, i))) << "lane 1 untouched " << i;
        }

        ASSERT_TRUE(hold(
            false, [&] { return backFill() <= 0 && m->fowardButton->activeSelf(); }, c.letGoes));
        EXPECT_EQ(logCount("TriggerEntered", since), 2 * kPieces);
        for (int i = 1; i <= kPieces; ++i)
            EXPECT_TRUE(masking(piece(kLane2, i))) << i;

        // The roller stays where the lane ended, whatever is pressed, until the scene changes
        // 2 s after the lane ended.
        const float stopped = x();
        int framesLeft = 0;
        m->MoveFoward();
        while (framesLeft < 10 * fps) {
            e().runFrame(1 / fps);
            ++framesLeft;
            if (e().activeSceneName() != scenes::kWorkRoadRoller) break;
            EXPECT_EQ(x(), stopped);
        }
        m = nullptr;
        EXPECT_EQ(e().activeSceneName(), scenes::kLoading);
        EXPECT_NEAR(framesLeft / c.fps, 2, 2.5f / c.fps);
        EXPECT_EQ(MainManager::selectedSceneName, scenes::kWashingRoadRoller);
    }
}

}  // namespace
}  // namespace game
