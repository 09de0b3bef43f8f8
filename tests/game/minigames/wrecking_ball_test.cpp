// The wrecking-ball mini-game on its shipped scene, headless on the fixed 60 fps clock: the held
// arrows and the hook, the hits (made by real swings, or by a small block put into the ball's
// trigger where their timing matters), the breaking hit and the win panel, and the rules the
// scene's content keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "app/scenario_host.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "game/effects/viberator.h"
#include "game/minigames/ball_trigger_enter.h"
#include "game/minigames/mini_game2_manager.h"
#include "game/shell/loading_manager.h"
#include "game/shell/sound_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::RigidbodyType2D;
using engine::SceneObject;
using engine::Vec2;

// Steps shared by the tests. Each test calls open() before anything else, and the helpers look up
// the manager and the ball afresh on each call, so they stay valid when a test opens the scene
// again.
struct WreckingBallTest : testing::GameFixture {
    // Opens the scene as the loading screen does, with the menu's sound manager.
    void open() {
        start();
        LoadingManager::openScene(e(), "11MiniGame2");
        frames(1);
        ASSERT_EQ(e().activeSceneName(), "11MiniGame2");
    }
    MiniGame2Manager& manager() { return *e().findObjectOfType<MiniGame2Manager>(); }
    BallTriggerEnter& ball() { return *e().findObjectOfType<BallTriggerEnter>(); }
    SceneObject& hookObject() { return manager().hook->object(); }
    Vec2 hookAt() { return hookObject().transform().position().xy(); }
    Vec2 ballAt() { return ball().object().transform().position().xy(); }
    // Reads the ball's counter through its type information, by field name; renaming hitCounter or
    // changing its type from int breaks this helper.
    int hits() {
        return *static_cast<int*>(ball().typeInfo().requireField("hitCounter").in(ball()));
    }
    int booms() {
        const auto record = channel("effectSource");
        // The play count covers every sound of the effect channel, not just booms. It equals the
        // number of hits while nothing else has played there, and reads 0 as soon as another sound
        // is the latest.
        return record.lastOneShot == clip("bombSound") ? record.playOperations : 0;
    }
    void hold(const std::string& button) {
        // The press stays down over the following frames until letGo(). The point is worked out
        // once, so the button should not move meanwhile.
        host->input().scripted()->press(app::screenPointOf(e(), find(button)));
    }
    void letGo() { host->input().scripted()->release(); }
    float crackAlpha(std::size_t i) { return manager().houseCracks.at(i)->color.a; }
    bool shaking() {
        const auto& parts = manager().houseParts;
        // True when every part shakes. It is not the opposite of stillAndUpright(): with some
        // parts shaking and others at rest, both are false.
        return std::all_of(parts.begin(), parts.end(), [](auto& p) { return p->enabled(); });
    }
    bool stillAndUpright() {
        for (auto& part : manager().houseParts) {
            if (part->enabled()) return false;
            // Being switched off is not enough: a part that stopped at a tilt fails too, as the
            // angles are compared with exactly zero.
            const engine::Vec3 r = part->object().transform().localEulerAngles();
            if (r.x != 0 || r.y != 0 || r.z != 0) return false;
        }
        return true;
    }

    // A small block far from everything; `strike` puts it into the rim of the ball's trigger
    // (outside its solid circle, so the ball is not pushed) for a few physics steps and back.
    SceneObject* block = nullptr;
    // Call after open() and before strike(), which uses the pointer set here.
    void makeBlock() {
        block = &e().createObject("Block");
        block->transform().setLocalPosition({-9, -5, 0});
        block->add<engine::BoxCollider2D>().size = {0.04f, 0.04f};
        frames(2);
    }
    void strike() {
        const Vec2 b = ballAt();
        // The block is 0.04 wide, so it spans 0.68 to 0.72 left of the ball's centre, within the
        // trigger's reach of 0.75.
        block->transform().setLocalPosition({b.x - 0.7f, b.y, 0});
        frames(3);
        // Taking the block out again lets the next strike count as a new entry. One strike lasts
        // six frames, 0.1 s.
        block->transform().setLocalPosition({-9, -5, 0});
        frames(3);
    }
};

// Every object below `o` (itself included).
void eachBelow(SceneObject& o, const std::function<void(SceneObject&)>& f) {
    f(o);
    for (std::size_t i = 0; i < o.childCount(); ++i)
        eachBelow(o.child(i), f);
}

TEST_F(WreckingBallTest, TheSceneStartsAsTheGameNeedsIt) {
    open();
    MiniGame2Manager& m = manager();
    EXPECT_TRUE(m.hand1->activeInHierarchy());
    EXPECT_TRUE(m.blackLayer->activeInHierarchy());
    EXPECT_FALSE(m.winPanel->activeInHierarchy());
    EXPECT_FALSE(m.brokenHouse->activeInHierarchy());
    EXPECT_TRUE(m.house->activeInHierarchy());
    // The back arrow is present but takes no presses yet, while the forward arrow does.
    EXPECT_FALSE(m.backButton->get<engine::Graphic>().raycastTarget);
    EXPECT_TRUE(m.fowardButton->get<engine::Graphic>().raycastTarget);
    EXPECT_EQ(m.hook->bodyType, RigidbodyType2D::Kinematic);
    EXPECT_FALSE(m.houseCracks.empty());
    for (std::size_t i = 0; i < m.houseCracks.size(); ++i)
        EXPECT_EQ(crackAlpha(i), 0) << i;
    // An empty list would make the checks over all parts pass without looking at anything.
    EXPECT_FALSE(m.houseParts.empty());
    EXPECT_TRUE(stillAndUpright());
    EXPECT_FALSE(m.hitPs->isPlaying());
}

TEST_F(WreckingBallTest, ShakingPartsAndTheRubbleCarryNoColliders) {
    open();
    MiniGame2Manager& m = manager();
    // A collider that turned with its part would slide in and out of a resting ball.
    for (auto& part : m.houseParts)
        eachBelow(part->object(), [](SceneObject& o) {
            EXPECT_EQ(o.find<engine::Collider2D>(), nullptr) << o.name() << " shakes";
        });
    int houseColliders = 0;
    eachBelow(*m.house, [&](SceneObject& o) {
        if (!o.find<engine::Collider2D>()) return;
        ++houseColliders;
        // Climbs to the root, because a shaking ancestor would turn this collider just as a shaker
        // on the object itself would.
        for (SceneObject* up = &o; up; up = up->parent())
            EXPECT_EQ(up->find<Viberator>(), nullptr) << o.name() << " would shake";
    });
    EXPECT_GE(houseColliders, 2) << "the ball has floors to strike";
    eachBelow(*m.brokenHouse, [](SceneObject& o) {
        EXPECT_EQ(o.find<engine::Collider2D>(), nullptr) << o.name() << " is rubble";
    });
}

TEST_F(WreckingBallTest, FiveIdleSecondsGiveNoHit) {
    open();
    const Vec2 ballStart = ballAt();
    seconds(5);
    EXPECT_EQ(hits(), 0);
    EXPECT_EQ(booms(), 0);
    EXPECT_EQ(crackAlpha(0), 0);
    // The chain must start at rest: a ball that settled after loading would drift, and might reach
    // the house with no one playing.
    EXPECT_NEAR(ballAt().x, ballStart.x, 1e-4f) << "the ball hangs still";
}

TEST_F(WreckingBallTest, TheHookHoldsItsHeightWhileHeldEitherWay) {
    open();
    const float y = hookAt().y;
    // Five seconds each way: the run to the rail's end and a long push against its stop.
    for (const char* button : {"/Canvas/FowardButton", "/Canvas/BackButton"}) {
        hold(button);
        for (int frame = 0; frame < 300; ++frame) {
            e().runFrame();
            // An exact comparison, so even a tiny sag or rounding drift fails, at the first frame
            // where it appears.
            ASSERT_EQ(hookAt().y, y) << button << ", frame " << frame;
        }
        letGo();
        frames(60);
        EXPECT_EQ(hookAt().y, y) << button;
    }
}

TEST_F(WreckingBallTest, TheRailStopsKeepTheHookOnScreen) {
    open();
    hold("/Canvas/BackButton");  // inert: it has not been unlocked
    frames(60);
    letGo();
    hold("/Canvas/FowardButton");
    seconds(8);
    letGo();
    frames(2);
    const float right = hookAt().x;
    hold("/Canvas/BackButton");
    // At 2 units a second, 12 s would carry the hook 24 units, more than the whole screen, so a
    // stop has to hold it.
    seconds(12);
    letGo();
    frames(2);
    const float left = hookAt().x;
    // The screen is 19.2 units wide about x = 0; the trolley is 1.4 across.
    EXPECT_LT(right, 9.6f - 0.7f);
    EXPECT_GT(left, -9.6f + 0.7f);
    EXPECT_GT(right - left, 6) << "a long rail all the same";
}

TEST_F(WreckingBallTest, TheBackArrowIsInertUntilTheFirstForwardPress) {
    open();
    MiniGame2Manager& m = manager();
    const Vec2 start = hookAt();
    hold("/Canvas/BackButton");
    frames(60);
    EXPECT_EQ(hookAt().x, start.x);
    EXPECT_EQ(channel("loopSource1").clip, nullptr);
    // 0.83 is the arrow's resting size and 0.7 its held size, so an inert press does not even
    // shrink it.
    EXPECT_FLOAT_EQ(m.backButton->transform().localScale().x, 0.83f);
    letGo();
    frames(2);
    EXPECT_TRUE(m.hand1->activeInHierarchy());
    EXPECT_TRUE(m.blackLayer->activeInHierarchy());

    hold("/Canvas/FowardButton");
    frames(2);
    EXPECT_FALSE(m.hand1->activeInHierarchy());
    EXPECT_FALSE(m.blackLayer->activeInHierarchy());
    // The first forward press is what unlocks the back arrow; the checks below depend on it.
    EXPECT_TRUE(m.backButton->get<engine::Graphic>().raycastTarget);
    letGo();
    frames(2);

    const float before = hookAt().x;
    hold("/Canvas/BackButton");
    frames(2);
    EXPECT_FLOAT_EQ(m.backButton->transform().localScale().x, 0.7f);
    EXPECT_EQ(channel("loopSource1").clip, clip("craneSound"));
    frames(58);
    letGo();
    frames(1);
    // The arrow was held for 60 frames, about 2 units of travel; 1.5 leaves room for a late start.
    EXPECT_LT(hookAt().x, before - 1.5f) << "now it moves the hook left";
    EXPECT_FLOAT_EQ(m.backButton->transform().localScale().x, 0.83f);
}

TEST_F(WreckingBallTest, AReleaseStopsTheHookDeadWhileTheBallSwingsOn) {
    open();
    MiniGame2Manager& m = manager();
    const float start = hookAt().x;
    hold("/Canvas/FowardButton");
    frames(2);
    // The forward arrow is scaled negatively on all axes, so held and resting sizes are -0.7 and
    // -0.83 where the back arrow has 0.7 and 0.83.
    EXPECT_EQ(m.fowardButton->transform().localScale(), (engine::Vec3{-0.7f, -0.7f, -0.7f}));
    EXPECT_EQ(channel("loopSource1").clip, clip("craneSound"));
    EXPECT_TRUE(channel("loopSource1").looping);
    frames(58);
    EXPECT_NEAR(hookAt().x - start, 2.0f, 0.1f) << "2 units a second";
    letGo();
    frames(1);
    EXPECT_EQ(m.hook->bodyType, RigidbodyType2D::Kinematic);
    EXPECT_EQ(m.hook->velocity, (Vec2{0, 0}));
    EXPECT_EQ(channel("loopSource1").clip, nullptr);
    EXPECT_EQ(m.fowardButton->transform().localScale(), (engine::Vec3{-0.83f, -0.83f, -0.83f}));
    const Vec2 stopped = hookAt();
    // The ball's range is gathered over three seconds, since its position at one moment would not
    // tell a swing from a standstill.
    float ballLeast = ballAt().x, ballMost = ballAt().x;
    for (int frame = 0; frame < 180; ++frame) {
        e().runFrame();
        ASSERT_EQ(hookAt(), stopped) << "frame " << frame;
        ballLeast = std::min(ballLeast, ballAt().x);
        ballMost = std::max(ballMost, ballAt().x);
    }
    EXPECT_GT(ballMost - ballLeast, 1) << "the ball swings on under the stopped hook";
}

TEST_F(WreckingBallTest, BothArrowsHeldMoveTheHookLeft) {
    open();
    MiniGame2Manager& m = manager();
    const float start = hookAt().x;
    // The manager is called directly, as hold() presses one button. Forward comes second and the
    // hook still goes left, so the latest call does not decide.
    m.MoveBackWithVelocity();
    m.MoveFowardWithVelocity();
    seconds(1);
    EXPECT_NEAR(hookAt().x - start, -2.0f, 0.1f);
    m.StopMotion();
}

TEST_F(WreckingBallTest, EachHitBoomsRaisesDustShakesForASecondAndDarkensTheCracks) {
    open();
    makeBlock();
    MiniGame2Manager& m = manager();
    strike();
    EXPECT_EQ(hits(), 1);
    EXPECT_EQ(booms(), 1);
    EXPECT_TRUE(m.hitPs->isPlaying());
    EXPECT_GT(m.hitPs->particleCount(), 0u);
    EXPECT_TRUE(shaking());
    // Each hit adds 0.1 to the alpha of every crack: 0.1 after the first, 0.2 after the second,
    // 0.9 after the ninth.
    for (std::size_t i = 0; i < m.houseCracks.size(); ++i)
        EXPECT_FLOAT_EQ(crackAlpha(i), 0.1f) << i;
    // The parts really turn while they shake.
    float most = 0;
    // The largest angle over half a second is kept, because a single frame could catch a part
    // passing through upright.
    for (int frame = 0; frame < 30; ++frame) {
        e().runFrame();
        for (auto& part : m.houseParts)
            most = std::max(most, std::abs(part->object().transform().localEulerAngles().z));
    }
    EXPECT_GT(most, 0.3f);
    // With the strike's 6 frames and the 30 above, this makes 96 frames, well past the one-second
    // shake.
    seconds(1);
    EXPECT_TRUE(stillAndUpright());

    strike();
    EXPECT_EQ(hits(), 2);
    EXPECT_EQ(booms(), 2);
    EXPECT_FLOAT_EQ(crackAlpha(0), 0.2f);
}

TEST_F(WreckingBallTest, HitsWithinASecondStopTheShakeASecondAfterTheFirst) {
    open();
    makeBlock();
    // Done by hand instead of with strike(), which would run on past the hit and lose the frame in
    // which it was counted.
    block->transform().setLocalPosition({ballAt().x - 0.7f, ballAt().y, 0});
    int frame = 0;
    while (hits() == 0 && frame++ < 10)
        e().runFrame();
    ASSERT_EQ(hits(), 1);
    const double first = e().clock().time();
    block->transform().setLocalPosition({-9, -5, 0});
    frames(27);
    strike();  // about half a second later
    ASSERT_EQ(hits(), 2);
    // Watches up to just short of the first hit's second, then steps three frames over it. Had the
    // second hit restarted the timer, the parts would shake until about 1.5 s and the last check
    // would fail.
    while (e().clock().time() < first + 0.98) {
        EXPECT_TRUE(shaking());
        e().runFrame();
    }
    frames(3);
    EXPECT_TRUE(stillAndUpright()) << "1 s after the first hit, not after the last";
}

TEST_F(WreckingBallTest, TheTenthHitBreaksTheHouseOnceAndThePanelFollowsThreeSecondsLater) {
    open();
    makeBlock();
    MiniGame2Manager& m = manager();
    // Nine strikes take 54 frames and bring the cracks to 0.9, one hit short of breaking the
    // house.
    for (int i = 1; i <= 9; ++i)
        strike();
    EXPECT_TRUE(m.house->activeInHierarchy());
    EXPECT_FALSE(m.brokenHouse->activeInHierarchy());
    EXPECT_FLOAT_EQ(crackAlpha(0), 0.9f);

    m.MoveBackWithVelocity();  // the hook is moving when the house falls
    frames(10);
    // The ball has moved during those ten frames, so its position is read again here.
    block->transform().setLocalPosition({ballAt().x - 0.7f, ballAt().y, 0});
    for (int frame = 0; hits() < 10 && frame < 10; ++frame)
        e().runFrame();
    ASSERT_EQ(hits(), 10);
    const double tenth = e().clock().time();
    block->transform().setLocalPosition({-9, -5, 0});
    frames(3);
    EXPECT_FALSE(m.house->activeInHierarchy());
    EXPECT_TRUE(m.brokenHouse->activeInHierarchy());
    EXPECT_FALSE(m.fowardButton->activeInHierarchy());
    EXPECT_FALSE(m.backButton->activeInHierarchy());
    EXPECT_EQ(m.hook->bodyType, RigidbodyType2D::Kinematic);
    EXPECT_EQ(channel("loopSource1").clip, nullptr);
    // Only three frames have passed since the tenth hit, so the breaking hit must not leave the
    // parts shaking for the usual second.
    EXPECT_TRUE(stillAndUpright());
    EXPECT_FLOAT_EQ(crackAlpha(0), 1.0f);

    // The ball still counts what enters it, but nothing breaks twice and the cracks stay dark.
    strike();
    strike();
    EXPECT_EQ(hits(), 12);
    EXPECT_FLOAT_EQ(crackAlpha(0), 1.0f);
    EXPECT_TRUE(m.brokenHouse->activeInHierarchy());

    // Stops just before the three seconds are up; the two frames after the checks add about 0.033
    // s and carry the clock past them.
    while (e().clock().time() < tenth + 2.98)
        e().runFrame();
    EXPECT_FALSE(m.winPanel->activeInHierarchy());
    EXPECT_EQ(e().clock().timeScale(), 1);
    frames(2);
    EXPECT_TRUE(m.winPanel->activeInHierarchy());
    EXPECT_EQ(e().clock().timeScale(), 0);
    const auto& cheers = SoundManager::registered()->cheerUpSounds;
    const auto effect = channel("effectSource");
    EXPECT_NE(std::find(cheers.begin(), cheers.end(), effect.lastOneShot), cheers.end());

    // One panel, one cheer: running on in game time shows nothing more.
    const int plays = effect.playOperations;
    e().clock().setTimeScale(1);
    // Four seconds outlast the three-second delay, so a second panel set off by hits 11 or 12
    // would have come and played another cheer.
    seconds(4);
    EXPECT_EQ(channel("effectSource").playOperations, plays);
}

TEST_F(WreckingBallTest, SwingingTheBallKnocksTheHouseDownAndThePanelLeaves) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (const Case c : {Case{"HomeButton", "0MainScene"}, Case{"ReplayButton", "11MiniGame2"}}) {
        SCOPED_TRACE(c.button);
        open();
        // Taken after open(), since start() replaces the host and the previous case's manager goes
        // with it.
        MiniGame2Manager& m = manager();
        // To the rail's end and into the house, then back and forth until it falls.
        hold("/Canvas/FowardButton");
        seconds(3);
        letGo();
        seconds(2);
        EXPECT_GE(hits(), 1) << "the swing from the rail's end reaches the house";
        // A run lasts 5 s, so the loop gives up after 100 s of game time if the house never falls.
        for (int run = 0; run < 20 && hits() < 10; ++run) {
            hold("/Canvas/BackButton");
            seconds(1);
            letGo();
            seconds(0.5f);
            hold("/Canvas/FowardButton");
            seconds(1);
            letGo();
            seconds(2.5f);
        }
        EXPECT_TRUE(m.brokenHouse->activeInHierarchy());
        // The house may fall at any point of the last run; three more seconds cover the panel's
        // delay even if it fell at the very end.
        seconds(3);
        ASSERT_TRUE(m.winPanel->activeInHierarchy());
        tap(find(std::string("/Canvas/WinPanel/Panel/") + c.button));
        EXPECT_EQ(e().clock().timeScale(), 1);
        EXPECT_EQ(channel("effectSource").lastOneShot, clip("buttonClick"));
        ASSERT_TRUE(waitForScene("1LoadingScene", 1));
        passLoadingScreen();
        EXPECT_TRUE(waitForScene(c.scene));
    }
}

TEST_F(WreckingBallTest, PumpingTheSwingNeverLiftsTheBallToTheRail) {
    // Rocking the hook back and forth far from the house, at the chain's own rhythm (a swing
    // there and back lasts about 4 s) and a little off it, for a minute each.
    for (const int halfFrames : {90, 120, 150}) {
        SCOPED_TRACE(halfFrames);
        open();
        hold("/Canvas/FowardButton");  // unlocks the back arrow
        frames(1);
        letGo();
        float highest = ballAt().y;
        // Gives 40, 30 or 24 halves, 60 s in each case. Even halves pull back and odd ones push
        // forward, starting with back.
        for (int half = 0; half < 3600 / halfFrames; ++half) {
            hold(half % 2 == 0 ? "/Canvas/BackButton" : "/Canvas/FowardButton");
            for (int frame = 0; frame < halfFrames; ++frame) {
                e().runFrame();
                // Sampled on every frame, as the top of a swing can fall anywhere within a half.
                highest = std::max(highest, ballAt().y);
            }
            letGo();
        }
        // The stops hang at the hook's height; the ball's trigger reaches 0.75 past its centre.
        const float stopsBottom = hookAt().y - 0.25f;
        // Taken together, the ball's centre must stay more than 1.5 below the hook: 0.25 to the
        // stops' underside, 0.75 for the trigger and 0.5 to spare.
        EXPECT_LT(highest + 0.75f, stopsBottom - 0.5f);
        EXPECT_EQ(hits(), 0);
    }
}

}  // namespace
}  // namespace game
