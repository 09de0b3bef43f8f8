// The crane mini-game on its shipped scene, headless on the fixed 60 fps clock: drops at fixed
// moments of the swing (the swing starts with the scene, so they land where they did before),
// the count, the win and the miss, and the content rules the scene keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "game/minigames/mini_game1_manager.h"
#include "game/minigames/trigger_enter_house.h"
#include "game/shell/loading_manager.h"
#include "game/shell/sound_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Vec3;

// Seconds after the scene opens at which the hook hangs over the house (the swing's centre).
constexpr float kOverTheHouse[] = {1.9f, 6.0f, 10.0f};
// Seconds after the scene opens at which the hook is at its far right, past the house.
constexpr float kPastTheHouse = 5.0f;

struct World {
    Vec3 min, max;
};

// The world box of a 3D box collider on an unrotated object.
World worldBox(const engine::BoxCollider& c) {
    const engine::Transform& t = c.object().transform();
    const Vec3 s = t.lossyScale();
    const Vec3 centre = t.position() + Vec3{c.center.x * s.x, c.center.y * s.y, c.center.z * s.z};
    const Vec3 half{std::abs(c.size.x * s.x) / 2, std::abs(c.size.y * s.y) / 2,
                    std::abs(c.size.z * s.z) / 2};
    return {centre - half, centre + half};
}

bool overlap(const World& a, const World& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

struct CraneTest : testing::GameFixture {
    float clock = 0;  // seconds since the crane scene opened

    // Opens the crane scene as the loading screen does, with the sound manager of the menu.
    void open() {
        start();
        LoadingManager::openScene(e(), "10MiniGame1");
        frames(1);
        ASSERT_EQ(e().activeSceneName(), "10MiniGame1");
        clock = 0;
    }
    void until(float t) {
        const int n = static_cast<int>(std::lround((t - clock) * 60));
        frames(n);
        clock += n / 60.0f;
    }
    void dropAt(float t) {
        until(t);
        tap(find("/Canvas/DropButton"));
        clock += 2 / 60.0f;
    }
    MiniGame1Manager& manager() { return *e().findObjectOfType<MiniGame1Manager>(); }
    SceneObject& hook() { return *manager().hook; }
    bool buttonOn() { return find("/Canvas/DropButton").get<engine::Button>().interactable; }
    float hookAlpha() { return hook().get<engine::SpriteRenderer>().color.a; }
    bool craneSwings() { return hook().parent()->get<engine::Animation>().enabled(); }
    float timeScale() { return e().clock().timeScale(); }
};

TEST_F(CraneTest, TheCraneSoundStartsHalfASecondInAndTheHandPointsAtTheButton) {
    open();
    until(0.45f);
    EXPECT_EQ(channel("loopSource1").clip, nullptr);
    until(0.55f);
    EXPECT_EQ(channel("loopSource1").clip, clip("craneSound"));
    EXPECT_TRUE(channel("loopSource1").looping);
    // Nearly at the end of a glide the fingertip is over the button, not off the screen.
    until(1.45f);
    const Vec3 tip = find("/Canvas/Hand/Figure").transform().position();
    const Vec3 target = find("/Canvas/HandTarget").transform().position();
    EXPECT_LT((tip - target).length(), 0.1f);
}

TEST_F(CraneTest, ThreeTilesThatStayUpWinWithACheerAndAStillPanel) {
    open();
    std::vector<SceneObject*> tiles = hook().children();
    ASSERT_EQ(tiles.size(), 3u);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE("tile " + std::to_string(i + 1));
        SceneObject& tile = *tiles[i];
        EXPECT_TRUE(tile.activeSelf());
        EXPECT_TRUE(buttonOn());
        const int effectsBefore = channel("effectSource").playOperations;
        dropAt(kOverTheHouse[i]);
        // The tap: the hook vanishes, the button goes off, the tile falls from where it hung.
        EXPECT_EQ(hookAlpha(), 0);
        EXPECT_FALSE(find("/Canvas/Hand").activeSelf());
        EXPECT_FALSE(buttonOn());
        EXPECT_EQ(tile.parent(), nullptr);
        EXPECT_TRUE(tile.get<engine::Rigidbody>().useGravity);
        EXPECT_EQ(channel("effectSource").lastOneShot, clip("hitSound"));
        const float droppedAt = clock;
        until(droppedAt + 2.2f - 2 / 60.0f);
        EXPECT_EQ(manager().tilesCounter, static_cast<int>(i)) << "not counted before 2.2 s";
        // The landing thud came once, after the drop's own sound.
        EXPECT_EQ(channel("effectSource").playOperations, effectsBefore + 2);
        until(droppedAt + 2.2f + 1 / 60.0f);
        EXPECT_EQ(manager().tilesCounter, static_cast<int>(i) + 1);
        EXPECT_EQ(hookAlpha(), 1);
        // It stays up: on the roof (y -1.6) or on the tile below, 0.8 higher each.
        EXPECT_NEAR(tile.transform().position().y, -1.2f + 0.8f * static_cast<float>(i), 0.02f);
        if (i + 1 < tiles.size()) {
            EXPECT_TRUE(tiles[i + 1]->activeSelf());
            EXPECT_EQ(&hook().child(0), tiles[i + 1]);
            EXPECT_TRUE(buttonOn());
            EXPECT_EQ(timeScale(), 1);
        }
    }
    // The win, all in the call that counted the third tile.
    SceneObject& panel = find("/Canvas/WinPanel");
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(channel("loopSource1").clip, nullptr) << "the crane sound stops";
    const auto& cheers = SoundManager::registered()->cheerUpSounds;
    EXPECT_NE(std::find(cheers.begin(), cheers.end(), channel("effectSource").lastOneShot),
              cheers.end());
    EXPECT_FALSE(buttonOn()) << "no tile is left to offer";
    EXPECT_FALSE(find("/Canvas/GameOverPanel").activeSelf());
}

TEST_F(CraneTest, AMissStopsTheCraneAtOnceAndTheOopsPanelFollowsTwoSecondsLater) {
    open();
    dropAt(kOverTheHouse[0]);
    until(kOverTheHouse[0] + 2.3f);
    ASSERT_EQ(manager().tilesCounter, 1);
    SceneObject& trolley = *hook().parent();
    dropAt(kPastTheHouse);
    // Frame by frame until the tile reaches the zone: the count drops and the crane stands.
    std::vector<int> counts{manager().tilesCounter};
    float enteredAt = -1;
    for (int i = 0; i < 120 && enteredAt < 0; ++i) {
        until(clock + 1 / 60.0f);
        if (manager().tilesCounter != counts.back()) {
            counts.push_back(manager().tilesCounter);
            enteredAt = clock;
        }
    }
    ASSERT_GT(enteredAt, 0) << "the missed tile never reached the game-over zone";
    EXPECT_FALSE(craneSwings());
    const Vec3 stoppedAt = trolley.transform().position();
    // The drop's own count comes back 2.2 s after it and offers the next tile.
    until(kPastTheHouse + 2 / 60.0f + 2.2f + 1 / 60.0f);
    counts.push_back(manager().tilesCounter);
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(buttonOn());
    EXPECT_EQ(trolley.transform().position(), stoppedAt);
    // The panel, 2 s after the entry; the crane sound goes on.
    until(enteredAt + 2 - 2 / 60.0f);
    EXPECT_FALSE(find("/Canvas/GameOverPanel").activeSelf());
    EXPECT_EQ(timeScale(), 1);
    until(enteredAt + 2 + 1 / 60.0f);
    EXPECT_TRUE(find("/Canvas/GameOverPanel").activeSelf());
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(channel("loopSource1").clip, clip("craneSound"));
    EXPECT_FALSE(find("/Canvas/WinPanel").activeSelf());
}

TEST_F(CraneTest, ATileLandingOnTheRoofsEdgeTipsOverInThePicturesPlaneIntoTheZone) {
    open();
    dropAt(0.5f);  // the hook a little past the right edge of the roof
    SceneObject& tile = find("/Tile1");
    float tipped = 0;
    for (int i = 0; i < 120 && manager().tilesCounter == 0; ++i) {
        until(clock + 1 / 60.0f);
        const Vec3 a = tile.transform().localEulerAngles();
        EXPECT_EQ(a.x, 0) << "frame " << i;
        EXPECT_EQ(a.y, 0) << "frame " << i;
        EXPECT_NEAR(tile.transform().position().z, 0, 1e-4f);
        const float z = a.z > 180 ? 360 - a.z : a.z;
        tipped = std::max(tipped, z);
    }
    EXPECT_EQ(manager().tilesCounter, -1) << "it ends in the zone beside the house";
    EXPECT_GT(tipped, 20) << "it turned over the edge";
}

TEST_F(CraneTest, ATileInTheZoneBeforeTheNextOneIsDuePausesTheGameWithoutOfferingIt) {
    open();
    dropAt(kOverTheHouse[0]);
    // Carried straight into the zone beside the house, well inside 0.2 s of its drop.
    find("/Tile1").transform().setPosition({6, -3.2f, 0});
    until(clock + 2.1f);
    EXPECT_TRUE(find("/Canvas/GameOverPanel").activeSelf());
    EXPECT_EQ(timeScale(), 0);
    until(clock + 5);
    EXPECT_EQ(manager().tilesCounter, -1);
    EXPECT_FALSE(hook().child(0).activeSelf()) << "the next tile is never offered";
    EXPECT_FALSE(buttonOn());
    EXPECT_EQ(hookAlpha(), 0);
}

TEST_F(CraneTest, TheGameOverZoneTouchesNothingAndIsOutOfTheHangingTilesReach) {
    open();
    std::vector<engine::BoxCollider*> zone, others;
    for (auto* c : find("/GameOverZone").findAll<engine::BoxCollider>())
        zone.push_back(c);
    ASSERT_FALSE(zone.empty());
    std::vector<SceneObject*> everything;
    e().forEachObject([&](SceneObject& o) { everything.push_back(&o); }, true);
    for (SceneObject* o : everything)
        for (auto* c : o->findAll<engine::BoxCollider>())
            if (&c->object() != &find("/GameOverZone")) others.push_back(c);
    auto touching = [&] {
        std::vector<std::string> hits;
        for (auto* z : zone) {
            EXPECT_TRUE(z->isTrigger);
            for (auto* c : others)
                if (overlap(worldBox(*z), worldBox(*c))) hits.push_back(c->object().path());
        }
        return hits;
    };
    // At rest, and on every frame of 10 s of swinging, with every tile (those still hidden hang
    // at the same spot) and nobody pressing anything.
    for (int f = 0; f < 600; ++f) {
        ASSERT_EQ(touching(), std::vector<std::string>{}) << "frame " << f;
        frames(1);
    }
    EXPECT_EQ(manager().tilesCounter, 0);
    EXPECT_TRUE(craneSwings());
    EXPECT_FALSE(find("/Canvas/GameOverPanel").activeSelf());
    EXPECT_EQ(timeScale(), 1);
}

// Everything a panel holds stands still once it shows: nothing on it waits for scaled time.
TEST_F(CraneTest, TheEndPanelsAreStillAndTheirButtonsLeaveAtNormalSpeed) {
    struct Case {
        const char* panel;
        const char* button;
        const char* leadsTo;
    } cases[] = {
        {"/Canvas/WinPanel", "HomeButton", "0MainScene"},
        {"/Canvas/GameOverPanel", "ReplayButton", "10MiniGame1"},
        {"/Canvas/GameOverPanel", "HomeButton", "0MainScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.button);
        open();
        SceneObject& panel = find(c.panel);
        std::vector<SceneObject*> parts;
        std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
            parts.push_back(&o);
            EXPECT_EQ(o.find<engine::Animation>(), nullptr) << o.path();
            EXPECT_EQ(o.find<engine::Script>(), nullptr) << o.path();
            for (SceneObject* ch : o.children())
                collect(*ch);
        };
        collect(panel);
        // Shown by the game itself, so the pause comes in the same call.
        if (std::string(c.panel) == "/Canvas/WinPanel")
            for (float t : kOverTheHouse)
                dropAt(t);
        else
            dropAt(kPastTheHouse);
        for (int i = 0; i < 60 * 5 && !panel.activeSelf(); ++i)
            frames(1);
        ASSERT_TRUE(panel.activeSelf());
        EXPECT_EQ(timeScale(), 0);
        std::vector<std::pair<Vec3, Vec3>> poses;
        for (SceneObject* p : parts)
            poses.push_back({p->transform().position(), p->transform().lossyScale()});
        seconds(1);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i]->transform().position(), poses[i].first) << parts[i]->path();
            EXPECT_EQ(parts[i]->transform().lossyScale(), poses[i].second) << parts[i]->path();
        }
        const int clicks = channel("effectSource").playOperations;
        tap(*panel.child(0).findChild(c.button));
        EXPECT_EQ(timeScale(), 1);
        EXPECT_EQ(channel("effectSource").lastOneShot, clip("buttonClick"));
        EXPECT_EQ(channel("effectSource").playOperations, clicks + 1);
        passLoadingScreen();
        EXPECT_EQ(e().activeSceneName(), c.leadsTo);
    }
}

TEST_F(CraneTest, PressingWithNoTileLeftOnlySoundsAndHidesTheHook) {
    open();
    for (float t : kOverTheHouse)
        dropAt(t);
    until(kOverTheHouse[2] + 2.3f);
    ASSERT_EQ(hook().childCount(), 0u);
    const int counted = manager().tilesCounter;
    manager().DropTile();
    frames(1);
    EXPECT_EQ(hookAlpha(), 0);
    EXPECT_EQ(channel("effectSource").lastOneShot, clip("hitSound"));
    EXPECT_FALSE(manager().isCallPending("EnableNextTile"));
    EXPECT_EQ(manager().tilesCounter, counted);
}

}  // namespace
}  // namespace game
