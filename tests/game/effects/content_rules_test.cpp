// The rules the effect components put on content, checked over every scene and prefab the game
// ships, as they stand when loaded (before their first frame):
// 1. hint figures (child 0 of an IndicatorManager, anything showing the hand) take no hits;
// 2. an object shaken by Viberator or ViberateObj rests at zero local rotation;
// 3. a particle effect with bursts does not loop;
// 4. the scenes build their tray parts, drive buttons, joystick arrows and assembling manager from
//    the kits in assets/prefabs/assembling and assets/prefabs/drive, never from copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "engine/content/content.h"
#include "engine/content/scene_loader.h"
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

// Looks at the sprites on this object alone. check() reaches the children on its own way down, so
// the parent of a hand is not itself treated as the hand.
bool showsHand(const SceneObject& o) {
    // An empty sprite is sorted out first, so the name is read just for one that is set.
    auto isHand = [](const engine::Sprite& s) { return s && engine::spriteName(s) == "hand"; };
    for (auto* r : o.findAll<engine::SpriteRenderer>())
        if (isHand(r->sprite)) return true;
    for (auto* i : o.findAll<engine::Image>())
        if (isHand(i->sprite)) return true;
    return false;
}

// Searches the figure and everything below it, inactive objects included, because a hidden figure
// would take hits once it is shown. Colliders give one line for the whole figure, images one line
// each under their own path. A hint figure that also shows the hand is checked for both reasons
// and can be listed twice.
void checkFigure(const SceneObject& figure, const std::string& why, Breaches& out) {
    if (!figure.findInChildren<engine::Collider>(true).empty() ||
        !figure.findInChildren<engine::Collider2D>(true).empty())
        out.push_back(figure.path() + ": " + why + " has a collider");
    for (auto* image : figure.findInChildren<engine::Image>(true))
        if (image->raycastTarget)
            out.push_back(image->object().path() + ": " + why + " takes presses (raycastTarget)");
}

/// Whether a prefab declares a parameter without a default, so only an instance can build it.
bool needsParameters(const nlohmann::json& prefab) {
    // A prefab that declares no parameters can be built as it is.
    if (!prefab.is_object() || !prefab.contains("parameters")) return false;
    // Null stands for a missing default: a parameter given as null has to come from an instance,
    // one given as 3 does not.
    for (const auto& [_, fallback] : prefab["parameters"].items())
        if (fallback.is_null()) return true;
    return false;
}

/// Every prefab name a content file instantiates, at any depth.
void prefabsUsed(const nlohmann::json& node, std::set<std::string>& out) {
    if (node.is_object()) {
        // Records the node's own name and then goes on into its members, so prefabs inside
        // children, with or override are found as well. Names are taken as written in this file;
        // the prefab files behind them are not opened.
        if (node.contains("prefab") && node["prefab"].is_string())
            out.insert(node["prefab"].get<std::string>());
        for (const auto& [_, v] : node.items())
            prefabsUsed(v, out);
    } else if (node.is_array()) {
        for (const auto& v : node)
            prefabsUsed(v, out);
    }
}

/// The kit a plain (not instantiated) object of a scene file copies, or nothing.
std::string copiedKit(const nlohmann::json& object) {
    // The first component that matches decides, in list order, so an object is reported as a copy
    // of one kit at most.
    if (!object.contains("components") || !object["components"].is_array()) return {};
    for (const auto& c : object["components"]) {
        const std::string type = c.value("type", "");
        if (type == "PartsPlacerController") return "assembling/tray_part";
        if (type == "AssemblingManager") return "assembling/manager";
        // Either component can draw the pad, so it is the sprite that gives the copy away and not
        // the type alone.
        if ((type == "Image" || type == "SpriteRenderer") &&
            c.value("sprite", "") == "common/joystick_pad")
            return "drive/joystick_pad";
        // A relay by itself is no sign of a kit; the methods its presses call are. Other
        // components, and relays without a list of presses, are passed over.
        if (type != "EventRelay" || !c.contains("onPress") || !c["onPress"].is_array()) continue;
        for (const auto& binding : c["onPress"]) {
            const std::string method = binding.value("method", "");
            // The method name has to match the content letter for letter, MoveFoward included.
            if (method == "MoveFoward") return "drive/forward_button";
            if (method == "MoveBackward") return "drive/backward_button";
            // Searching backwards from position 0 can match at the start alone, so this is a
            // prefix test: RotateTruckPart1Up counts, whatever follows the prefix.
            if (method.rfind("RotateTruckPart", 0) == 0) return "drive/joystick arrows";
        }
    }
    return {};
}

/// Plain objects of a scene file that copy a kit, with their JSON pointers: the file's objects,
/// their children, the children of instances and the children overrides add.
void findCopies(const nlohmann::json& node, const std::string& ptr, Breaches& out) {
    if (node.is_array()) {
        // The index becomes part of the pointer, so the second child of the first object is
        // reported as /objects/0/children/1.
        for (std::size_t i = 0; i < node.size(); ++i)
            findCopies(node[i], ptr + "/" + std::to_string(i), out);
        return;
    }
    if (!node.is_object()) return;
    // An object with a prefab key is an instance and so no copy itself. What it adds is still
    // searched below, since a copy can sit among its extra children.
    if (!node.contains("prefab"))
        if (std::string kit = copiedKit(node); !kit.empty())
            out.push_back(ptr + " (" + node.value("name", "?") + "): a copy of " + kit);
    if (node.contains("children")) findCopies(node["children"], ptr + "/children", out);
    // Overrides are keyed by the path of the object they change, and it is their children lists
    // that can add objects. A copy under Grid gets a pointer with /override/Grid/children in it.
    if (node.contains("override") && node["override"].is_object())
        for (const auto& [path, changes] : node["override"].items())
            if (changes.is_object() && changes.contains("children"))
                findCopies(changes["children"], ptr + "/override/" + path + "/children", out);
}

Breaches copiesIn(const nlohmann::json& scene) {
    Breaches out;
    // A file without objects has nothing to search and gives an empty result.
    if (scene.is_object() && scene.contains("objects"))
        findCopies(scene["objects"], "/objects", out);
    return out;
}

/// What breaks the rules in `root` and below.
void check(const SceneObject& root, Breaches& out) {
    // A manager without children has no figure, and child(0) must not be asked for then.
    if (root.find<IndicatorManager>() && root.childCount() > 0)
        checkFigure(root.child(0), "the hint figure", out);
    if (showsHand(root)) checkFigure(root, "the hand", out);
    if (root.find<Viberator>() || root.find<ViberateObj>()) {
        // The angles are local, so a tilt on a parent passes. The comparison is exact, with no
        // tolerance for a small tilt.
        const engine::Vec3 r = root.transform().localEulerAngles();
        if (!(r == engine::Vec3{0, 0, 0}))
            out.push_back(root.path() + ": shaken, so it rests at rotation 0 (tilt a parent)");
    }
    for (auto* fx : root.findAll<engine::ParticleEffect>())
        if (!fx->bursts.empty() && fx->looping) out.push_back(root.path() + ": a burst that loops");
    // Children are visited whether or not this object broke a rule, so one run lists the breaches
    // of the whole tree.
    for (SceneObject* child : root.children())
        check(*child, out);
}

/// Checks each scene as it is loaded, before its first frame.
class RuleChecker : public engine::Module {
public:
    using Module::Module;
    // Grows over the scenes loaded while the module is present, so it is read after the last load.
    Breaches found;
    // The moment matters for the rotation rule: once frames run, a shaking effect could already
    // have turned the object away from the rotation its content gives it.
    void sceneLoaded(const std::string& name) override {
        Breaches here;
        for (SceneObject* root : engine().roots())
            check(*root, here);
        for (const std::string& b : here)
            found.push_back(name + " " + b);
    }
};

struct ContentRulesTest : testing::GameFixture {
    // The folder is fixed at build time, which lets the tests read the JSON files directly as well
    // as through the loader.
    fs::path assets{TRUCKYARD_ASSET_DIR};
};

TEST_F(ContentRulesTest, EveryShippedSceneAndPrefabKeepsTheEffectRules) {
    // Gives a running engine to add the checker to. This first load happens before the checker
    // exists, so nothing from it is recorded.
    start("1LoadingScene");
    auto& checker = e().addModule<RuleChecker>();
    int scenes = 0;
    for (const auto& file : fs::directory_iterator(assets / "scenes")) {
        if (file.path().extension() != ".json") continue;
        e().loadScene(file.path().stem().string());
        e().runFrame();
        // Makes sure the scene really came up; otherwise its rules would count as kept without
        // having been looked at.
        ASSERT_EQ(e().activeSceneName(), file.path().stem().string());
        ++scenes;
    }
    // An empty scene folder would otherwise pass with nothing checked.
    EXPECT_GT(scenes, 0);
    Breaches found = checker.found;
    const fs::path prefabs = assets / "prefabs";
    std::set<std::string> used;
    // All scene files are gone through before the first prefab, because the set of used names has
    // to be complete when a kit with parameters is met.
    for (const auto& file : fs::directory_iterator(assets / "scenes"))
        if (file.path().extension() == ".json")
            prefabsUsed(engine::readJsonFile(file.path()), used);
    for (const auto& file : fs::recursive_directory_iterator(prefabs)) {
        if (file.path().extension() != ".json") continue;
        // Turns the path into the name content uses, with forward slashes and no extension:
        // prefabs/drive/joystick_pad.json becomes drive/joystick_pad, the form held in used.
        std::string name = fs::relative(file.path(), prefabs).replace_extension().generic_string();
        // A kit that needs values from its instance is checked in the scenes that use it.
        if (needsParameters(engine::readJsonFile(file.path()))) {
            // Leaving a kit to the scenes works if some scene names it, so one that none names is
            // reported here.
            if (!used.count(name))
                found.push_back("prefab " + name + ": needs parameters, and no scene uses it");
            continue;
        }
        // Checked straight after it is built, with no frame in between, the same state in which
        // the scenes are checked.
        SceneObject& made = host->content().instantiate(name);
        Breaches here;
        check(made, here);
        for (const std::string& b : here)
            found.push_back("prefab " + name + " " + b);
        // Removed before the next one is built, so the prefabs do not pile up in the running
        // scene.
        e().destroy(made);
    }
    // Comparing with an empty list prints the breaches themselves on failure, which a check of the
    // size would not.
    EXPECT_EQ(found, Breaches{});
}

// Shows that the checker can find something. The shipped content is expected to give an empty
// list, and a checker that saw nothing would give the same.
TEST_F(ContentRulesTest, ASceneBreakingEachRuleIsCaught) {
    start("1LoadingScene");
    using nlohmann::json;
    // The first four objects break one rule each. The figure under Hint is inactive and still has
    // to be found, while Hand and Puff do not set raycastTarget and looping and so break their
    // rules through the defaults.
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
    // The builder runs later, when the scene is loaded, so it keeps its own copy of objects. The
    // loader is held by reference and has to outlive it.
    e().scenes().add("Broken", [&loader, objects](engine::Engine& en) {
        loader.buildScene(en, json{{"objects", objects}}, "Broken");
    });
    // Added before the load, because a scene that is already up is not checked afterwards.
    auto& checker = e().addModule<RuleChecker>();
    e().loadScene("Broken");
    e().runFrame();
    ASSERT_EQ(e().activeSceneName(), "Broken");
    // Text and order both count: the breaches come in the order in which the objects stand in the
    // tree.
    EXPECT_EQ(checker.found,
              (Breaches{"Broken /Hint/Figure: the hint figure has a collider",
                        "Broken /Canvas/Hand: the hand takes presses (raycastTarget)",
                        "Broken /Hammer: shaken, so it rests at rotation 0 (tilt a parent)",
                        "Broken /Puff: a burst that loops"}));
}

// Works on the files rather than on built scenes, because the prefab key in the file is what tells
// an instance from a copy.
TEST_F(ContentRulesTest, EveryShippedSceneBuildsItsTrayButtonsAndJoystickFromTheKits) {
    Breaches found;
    int stages = 0;
    for (const auto& file : fs::directory_iterator(assets / "scenes")) {
        if (file.path().extension() != ".json") continue;
        const nlohmann::json scene = engine::readJsonFile(file.path());
        std::set<std::string> used;
        prefabsUsed(scene, used);
        // A scene that names both kits is counted once.
        if (used.count("assembling/tray_part") || used.count("drive/forward_button")) ++stages;
        for (const std::string& b : copiesIn(scene))
            found.push_back(file.path().filename().string() + " " + b);
    }
    EXPECT_EQ(found, Breaches{});
    // Guards the check itself: if the scenes stopped naming these kits, an empty list of copies
    // alone would not show it.
    EXPECT_EQ(stages, 9)
        << "five assembling scenes use the tray part, four work scenes the buttons";
}

TEST_F(ContentRulesTest, ACopiedKitIsCaughtWhereverItSits) {
    using nlohmann::json;
    // The binding sits in a list, the shape copiedKit() expects; a relay whose onPress is not an
    // array is passed over.
    const json relay = {{"type", "EventRelay"},
                        {"onPress", {{{"target", "/M"}, {"type", "M"}, {"method", "MoveFoward"}}}}};
    // The expected lines hold the pointers findCopies() builds. In the first case Cab is an
    // instance and Wheel is not, so index 1 is reported and index 0 is left out. In the last case
    // the plain relay calls Press, which belongs to no kit, so the list stays empty.
    struct Case {
        const char* what;
        json scene;
        Breaches expected;
    } cases[] = {
        {"a tray part copied under an instance's override",
         json::parse(
             R"({"objects": [{"prefab": "assembling/canvas", "override": {"Grid": {"children": [
            {"prefab": "assembling/tray_part", "name": "Cab"},
            {"name": "Wheel", "components": [{"type": "PartsPlacerController"}]}]}}}]})"),
         {"/objects/0/override/Grid/children/1 (Wheel): a copy of assembling/tray_part"}},
        {"a forward button copied into a canvas",
         {{"objects",
           {{{"name", "Canvas"},
             {"children", {{{"name", "FowardButton"}, {"components", {relay}}}}}}}}},
         {"/objects/0/children/0 (FowardButton): a copy of drive/forward_button"}},
        {"a joystick laid out by hand in an instance's extra children",
         json::parse(
             R"({"objects": [{"prefab": "drive/joystick_pad", "name": "JoyStick", "children": [
            {"name": "Up", "components": [{"type": "EventRelay", "onPress": [{"method": "RotateTruckPart1Up"}]}]},
            {"name": "Pad", "components": [{"type": "Image", "sprite": "common/joystick_pad"}]}]}]})"),
         {"/objects/0/children/0 (Up): a copy of drive/joystick arrows",
          "/objects/0/children/1 (Pad): a copy of drive/joystick_pad"}},
        {"the assembling manager written out",
         json::parse(
             R"({"objects": [{"name": "AssemblingManager", "components": [{"type": "AssemblingManager"}]}]})"),
         {"/objects/0 (AssemblingManager): a copy of assembling/manager"}},
        {"instances with overrides are not copies",
         json::parse(R"({"objects": [{"prefab": "drive/backward_button", "with": {"manager": "/M"},
            "override": {".": {"components": {"EventRelay": {"enabled": false}}}}},
            {"name": "Other", "components": [{"type": "EventRelay", "onPress": [{"method": "Press"}]}]}]})"),
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(copiesIn(c.scene), c.expected) << c.what;
}

}  // namespace
}  // namespace game
