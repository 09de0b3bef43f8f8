// The rules the effect components put on content, checked over every scene and prefab the game
// ships, as they stand when loaded (before their first frame):
// 1. hint figures (child 0 of an IndicatorManager, anything showing the hand) take no hits;
// 2. an object shaken by Viberator or ViberateObj rests at zero local rotation;
// 3. a particle effect with bursts does not loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "game/effects/indicator_manager.h"
#include "game/effects/viberator.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using Breaches = std::vector<std::string>;

// Looks at the renderers and images on the object itself, not below it; check() reaches the rest
// by recursion. This is why a canvas holding a hand is not itself taken for one. A disabled or
// unassigned picture needs no special care from callers.
bool showsHand(const SceneObject& o) {
    // The sprite is tested before its name is read, so an element with no picture counts as not a
    // hand. The name compared is the short one: content that says "common/hand" gives "hand".
    auto isHand = [](const engine::Sprite& s) { return s && engine::spriteName(s) == "hand"; };
    for (auto* r : o.findAll<engine::SpriteRenderer>())
        if (isHand(r->sprite)) return true;
    for (auto* i : o.findAll<engine::Image>())
        if (isHand(i->sprite)) return true;
    return false;
}

// Searches the whole subtree, and the true argument takes in inactive objects, since a hint figure
// usually starts hidden. Colliders give one line for the figure however many there are, while each
// offending image gives a line with its own path.
void checkFigure(const SceneObject& figure, const std::string& why, Breaches& out) {
    if (!figure.findInChildren<engine::Collider>(true).empty() ||
        !figure.findInChildren<engine::Collider2D>(true).empty())
        out.push_back(figure.path() + ": " + why + " has a collider");
    for (auto* image : figure.findInChildren<engine::Image>(true))
        if (image->raycastTarget)
            out.push_back(image->object().path() + ": " + why + " takes presses (raycastTarget)");
}

/// What breaks the rules in `root` and below.
void check(const SceneObject& root, Breaches& out) {
    // child(0) needs at least one child, so a manager without a figure is passed over. A figure
    // that also shows the hand is checked twice, here and as a hand, so one collider can give two
    // lines.
    if (root.find<IndicatorManager>() && root.childCount() > 0)
        checkFigure(root.child(0), "the hint figure", out);
    if (showsHand(root)) checkFigure(root, "the hand", out);
    // A disabled shaker counts too, because it may be enabled later in play.
    if (root.find<Viberator>() || root.find<ViberateObj>()) {
        const engine::Vec3 r = root.transform().localEulerAngles();
        // The comparison is exact, with no tolerance: even a fraction of a degree is reported.
        if (!(r == engine::Vec3{0, 0, 0}))
            out.push_back(root.path() + ": shaken, so it rests at rotation 0 (tilt a parent)");
    }
    // An object may carry several effects, and each one that breaks the rule adds a line.
    for (auto* fx : root.findAll<engine::ParticleEffect>())
        if (!fx->bursts.empty() && fx->looping) out.push_back(root.path() + ": a burst that loops");
    // Parents are reported before their children, and the exact list expected in the second test
    // depends on that order.
    for (SceneObject* child : root.children())
        check(*child, out);
}

/// Checks each scene as it is loaded, before its first frame.
class RuleChecker : public engine::Module {
public:
    using Module::Module;
    // Grows over all the scenes loaded while the module is installed; it is not emptied between
    // them.
    Breaches found;
    // The engine calls this on each load. The scene name goes in front because object paths such
    // as /Canvas/Hand can occur in more than one scene.
    void sceneLoaded(const std::string& name) override {
        Breaches here;
        for (SceneObject* root : engine().roots())
            check(*root, here);
        for (const std::string& b : here)
            found.push_back(name + " " + b);
    }
};

struct ContentRulesTest : testing::GameFixture {
    fs::path assets{TRUCKYARD_ASSET_DIR};
};

TEST_F(ContentRulesTest, EveryShippedSceneAndPrefabKeepsTheEffectRules) {
    start("1LoadingScene");
    // Added before the loop so that each load in it reaches sceneLoaded().
    auto& checker = e().addModule<RuleChecker>();
    int scenes = 0;
    for (const auto& file : fs::directory_iterator(assets / "scenes")) {
        if (file.path().extension() != ".json") continue;
        e().loadScene(file.path().stem().string());
        e().runFrame();
        // Without this a scene that failed to load would add no breaches and pass unnoticed.
        ASSERT_EQ(e().activeSceneName(), file.path().stem().string());
        ++scenes;
    }
    // An empty folder would also leave the list of breaches empty, so at least one scene must have
    // been seen.
    EXPECT_GT(scenes, 0);
    Breaches found = checker.found;
    const fs::path prefabs = assets / "prefabs";
    for (const auto& file : fs::recursive_directory_iterator(prefabs)) {
        if (file.path().extension() != ".json") continue;
        // Turns a file path into the name content uses: services/main_camera.json below the prefab
        // folder becomes "services/main_camera", with forward slashes on every platform.
        std::string name = fs::relative(file.path(), prefabs).replace_extension().generic_string();
        // A prefab made here does not pass through sceneLoaded(), so it is checked directly, with
        // no frame run in between that could move it or start its effects.
        SceneObject& made = host->content().instantiate(name);
        Breaches here;
        check(made, here);
        for (const std::string& b : here)
            found.push_back("prefab " + name + " " + b);
        // Removed again so that the instances do not pile up in the scene that is still active.
        e().destroy(made);
    }
    // Comparing with an empty list, not just testing for one, makes a failure print every breach
    // at once.
    EXPECT_EQ(found, Breaches{});
}

// Shows that the checker can fail at all; otherwise the test above could pass because check()
// finds nothing.
TEST_F(ContentRulesTest, ASceneBreakingEachRuleIsCaught) {
    start("1LoadingScene");
    using nlohmann::json;
    // The first four roots break one rule each. The figure is inactive and the shaker disabled,
    // yet both must be caught. Hand sets no raycastTarget and Puff no looping, so these two also
    // pin down that both are on when the content leaves them out.
    const json objects = json::array({
        {{"name", "Hint"},
         {"components", json::array({{{"type", "IndicatorManager"}, {"finalPos", "/Hint"}}})},
         {"children", json::array({{{"name", "Figure"},
                                    {"active", false},
                                    {"components", json::array({{{"type", "BoxCollider2D"}}})}}})}},
        {{"name", "Canvas"},
         {"components", json::array({{{"type", "Canvas"}}})},
         {"children", json::array({{{"name", "Hand"},
                                    {"rect", {{"size", {100, 100}}}},
                                    {"components", json::array({{{"type", "Image"},
                                                                 {"sprite", "common/hand"}}})}}})}},
        {{"name", "Hammer"},
         {"transform", {{"rotation", {0, 0, 12}}}},
         {"components", json::array({{{"type", "ViberateObj"}, {"enabled", false}}})}},
        {{"name", "Puff"},
         {"components",
          json::array({{{"type", "ParticleEffect"}, {"bursts", json::array({{{"count", 5}}})}}})}},
        // Within the rules: a still hand, a tilt on the parent of a shaken object, a single puff.
        {{"name", "Tilt"},
         {"transform", {{"rotation", {0, 0, 12}}}},
         {"children",
          json::array(
              {{{"name", "Shaken"},
                {"components", json::array({{{"type", "Viberator"}, {"enabled", false}}})}},
               {{"name", "Still hand"},
                {"components",
                 json::array({{{"type", "SpriteRenderer"}, {"sprite", "common/hand"}}})}},
               {{"name", "Once"},
                {"components", json::array({{{"type", "ParticleEffect"},
                                             {"looping", false},
                                             {"bursts", json::array({{{"count", 5}}})}}})}}})}},
    });
    auto& loader = host->content().loader();
    // The builder runs later, when the scene is loaded, so it keeps its own copy of the objects
    // and only refers to the loader.
    e().scenes().add("Broken", [&loader, objects](engine::Engine& en) {
        loader.buildScene(en, json{{"objects", objects}}, "Broken");
    });
    auto& checker = e().addModule<RuleChecker>();
    e().loadScene("Broken");
    e().runFrame();
    ASSERT_EQ(e().activeSceneName(), "Broken");
    // The whole list is compared, so a missing line, a wrong order or any line about the Tilt
    // group fails the test.
    EXPECT_EQ(checker.found,
              (Breaches{"Broken /Hint/Figure: the hint figure has a collider",
                        "Broken /Canvas/Hand: the hand takes presses (raycastTarget)",
                        "Broken /Hammer: shaken, so it rests at rotation 0 (tilt a parent)",
                        "Broken /Puff: a burst that loops"}));
}

}  // namespace
}  // namespace game
