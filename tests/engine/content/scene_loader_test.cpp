/*
 * Builds scenes and prefab instances from JSON and checks the resulting objects, the values
 * written back and the wording of errors. Most tests use one fixture, which owns an engine, a
 * small asset catalogue, a loader and a folder for prefab files that is deleted afterwards. Valid
 * and broken scenes go through play(), which loads them as the game would. Tests of limits and
 * file errors call the loader or the JSON reader directly and catch ContentError. Error texts are
 * part of what is checked: they begin with the file and the path of the faulty value inside it.
 */
#include "engine/content/scene_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/asset_catalogue.h"
#include "engine/content/content_error.h"
#include "engine/content/value_io.h"
#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/script.h"

namespace engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

enum class Mood { calm = 0, busy = 1 };
// The names given here are the words content may use, and errors list them in this order: "calm,
// busy".
void describeEnum(EnumType<Mood>& t) {
    t.value("calm", Mood::calm).value("busy", Mood::busy);
}

// A record inside a list field. Its defaults are checked too: a step that gives only "to" is
// written back with time 1 and ease "easeInOutBack".
struct Step {
    Vec3 to{};
    float time = 1;
    std::string ease = "easeInOutBack";
    static void describe(RecordType<Step>& t) {
        t.field("to", &Step::to).field("time", &Step::time).field("ease", &Step::ease);
    }
};

// A script with a field of every kind content can set.
class Everything : public Script {
public:
    // The starting values differ from what the full scene sets (false against true, 0 against 3),
    // so a field the loader skipped would show.
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string text;
    Vec2 size{};
    Vec3 where{};
    Color tint{};
    Mood mood = Mood::calm;
    Sprite picture;
    AudioClip sound;
    Ref<SceneObject> target;
    Ref<Camera> camera;
    std::vector<Ref<SceneObject>> dots;
    std::vector<Step> steps;
    std::vector<Binding> onClick;
    int pressed = 0;
    // Filled by Go(), so that a test can see which argument a binding passed.
    std::string lastArgument;

    // The order of the entries is visible in error texts, such as "known: enabled, flag," for
    // fields and "Press, Go, Fade" for methods, so moving an entry changes expected messages.
    static void describe(ScriptType<Everything>& t) {
        t.field("flag", &Everything::flag)
            .field("count", &Everything::count)
            .field("speed", &Everything::speed)
            .field("text", &Everything::text)
            .field("size", &Everything::size)
            .field("where", &Everything::where)
            .field("tint", &Everything::tint)
            .field("mood", &Everything::mood)
            .field("picture", &Everything::picture)
            .field("sound", &Everything::sound)
            .field("target", &Everything::target)
            .field("camera", &Everything::camera)
            .field("dots", &Everything::dots)
            .field("steps", &Everything::steps)
            .field("onClick", &Everything::onClick)
            .method("Press", &Everything::Press)
            .method("Go", &Everything::Go)
            .method("Fade", &Everything::Fade);
    }
    void Press() { ++pressed; }
    void Go(const std::string& scene) { lastArgument = scene; }
    // Only the signature matters: the number parameter makes the loader store a binding's whole
    // number 1 as a float.
    void Fade(float) {}
};

// The loader is built on the catalogue and declared after it, so it is destroyed first. The folder
// goes in the destructor's body, before any member is destroyed.
struct SceneLoaderTest : ::testing::Test {
    Engine e;
    AssetCatalogue assets;
    fs::path dir;
    std::unique_ptr<SceneLoader> loader;

    SceneLoaderTest() {
        e.log().setEcho(getenv("TRUCKYARD_LOG") != nullptr);
        // Component types must be known before a scene names them; otherwise the loader reports an
        // unknown component type.
        registerType<Everything>();
        registerType<Camera>();
        // The catalogue key and the sprite's own name differ on purpose: content asks for
        // "loading/plate", while writing the field back gives "plate".
        assets.addSprite("loading/plate", makeSprite("plate", 800, 300));
        auto clip = std::make_shared<AudioClipAsset>();
        clip->name = "buttonClick";
        assets.addClip("buttonClick", clip);
        // The process number keeps test programs that run at the same time out of each other's
        // folder. Tests within one process use the same path in turn, each deleting it at its end.
        dir = fs::temp_directory_path() / ("loader_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "prefabs" / "trucks");
        loader = std::make_unique<SceneLoader>(assets, dir / "prefabs");
    }
    ~SceneLoaderTest() override { fs::remove_all(dir); }

    // The name may hold folders: "trucks/truck" becomes prefabs/trucks/truck.json, and missing
    // folders are made first. Writing the same name again replaces the file.
    void writePrefab(const std::string& name, const json& j) {
        fs::create_directories((dir / "prefabs" / name).parent_path());
        std::ofstream(dir / "prefabs" / (name + ".json")) << j.dump(2);
    }
    // Builds a scene the way the engine does: through the catalogue, after a frame.
    bool play(const json& scene, const std::string& name = "Test") {
        // The scene is copied into the builder because the catalogue keeps the function after this
        // call has returned, when the caller's JSON may be gone.
        e.scenes().add(name,
                       [this, scene](Engine& en) { loader->buildScene(en, scene, "test.json"); });
        e.loadScene(name);
        e.runFrame();
        return e.activeSceneName() == name;
    }
    // A broken scene is refused with one error line holding `message`, and the scene "Test"
    // (with its object "Fine") stays.
    void expectRefused(const char* scene, const std::string& message, const std::string& what) {
        // Several broken scenes are tried on one engine, so only errors logged after this mark are
        // counted.
        auto mark = e.log().nextSequence();
        EXPECT_FALSE(play(json::parse(scene), "Broken")) << what;
        EXPECT_EQ(e.activeSceneName(), "Test") << what;
        EXPECT_NE(e.find("/Fine"), nullptr) << what;
        // Exactly one error is required, and a failure here leaves the helper before the last log
        // line is looked at. The caller's loop still goes on to its next case.
        ASSERT_EQ(e.log().count(LogLevel::Error, mark), 1u) << what;
        const std::string& line = e.log().lines().back().text;
        EXPECT_NE(line.find(message), std::string::npos) << what << ": " << line;
    }
};

// Uses the different spellings a field accepts: "Hidden" is a child, "/Cam" an absolute path,
// "Dot#1" the second child of that name and "." the object itself. The scale is one number,
// "where" gives two of three coordinates, and the steps leave out different fields.
const json kEverything = json::parse(R"({
  "objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 6}]},
    {"name": "Panel", "layer": 5, "transform": {"position": [1, 2, 3], "rotation": [0, 0, -90], "scale": 2},
     "children": [{"name": "Dot"}, {"name": "Dot"}, {"name": "Hidden", "active": false}],
     "components": [{"type": "Everything",
        "flag": true, "count": 3, "speed": 1.5, "text": "hello", "size": [4, 5], "where": [1, 2],
        "tint": "#ff000080", "mood": "busy", "picture": "loading/plate", "sound": "buttonClick",
        "target": "Hidden", "camera": "/Cam", "dots": ["Dot", "Dot#1", "."],
        "steps": [{"to": [0, 0, 1]}, {"time": 0.3, "ease": "linear"}],
        "onClick": [{"target": ".", "type": "Everything", "method": "Go", "argument": "2SelectionScene"},
                    {"target": ".", "type": "Everything", "method": "Fade", "argument": 1}]}]}
  ]})");

TEST_F(SceneLoaderTest, EveryFieldKindLoadsAndWritesBack) {
    ASSERT_TRUE(play(kEverything));
    SceneObject* panel = e.find("/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->layer(), 5);
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{1, 2, 3}));
    // Angles read back in the range from 0 up to 360, so the -90 in the file appears as 270.
    EXPECT_EQ(panel->transform().localEulerAngles(), (Vec3{0, 0, 270}));
    // The single number 2 in the file is applied to all three axes.
    EXPECT_EQ(panel->transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_FALSE(e.find("/Panel/Hidden")->activeSelf());
    auto& s = panel->get<Everything>();
    EXPECT_EQ(s.picture, assets.sprite("loading/plate")) << "the very same sprite object";
    EXPECT_EQ(s.camera.get(), &e.find("/Cam")->get<Camera>());
    EXPECT_FLOAT_EQ(s.camera->orthographicSize, 6);
    EXPECT_EQ(s.dots[2].get(), panel);
    EXPECT_EQ(s.onClick.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<float>(s.onClick[1].argument))
        << "1 given to a number method";

    // Calling the binding proves that the target, the method name and the argument were tied
    // together, not merely stored.
    s.onClick[0].invoke(e);
    EXPECT_EQ(s.lastArgument, "2SelectionScene");

    // The result of writing is not the input text: "where" gains its third coordinate, relative
    // references become absolute paths and left-out step fields show their defaults. Both dots
    // write as "/Panel/Dot" because the written path carries no index. The tint is checked
    // separately below.
    const json expected = json::parse(R"({
      "flag": true, "count": 3, "speed": 1.5, "text": "hello", "size": [4, 5], "where": [1, 2, 0],
      "mood": "busy", "picture": "plate", "sound": "buttonClick", "target": "/Panel/Hidden",
      "camera": "/Cam", "dots": ["/Panel/Dot", "/Panel/Dot", "/Panel"],
      "steps": [{"to": [0, 0, 1], "time": 1, "ease": "easeInOutBack"}, {"to": [0, 0, 0], "time": 0.3, "ease": "linear"}],
      "onClick": [{"target": "/Panel", "type": "Everything", "method": "Go", "argument": "2SelectionScene"},
                  {"target": "/Panel", "type": "Everything", "method": "Fade", "argument": 1.0}]})");
    for (const auto& [name, value] : expected.items()) {
        // Goes through the type's description, so the test reads a field by name just as code
        // without knowledge of the class would.
        const FieldInfo& f = s.typeInfo().requireField(name);
        json got = writeValue(*f.type, f.in(s));
        // Lists of numbers such as "size" are compared within a tolerance, element by element,
        // after making sure the lengths agree; the fields themselves hold floats.
        if (value.is_array() && !value.empty() && value[0].is_number()) {
            ASSERT_EQ(got.size(), value.size()) << name;
            for (std::size_t i = 0; i < value.size(); ++i)
                EXPECT_NEAR(got[i].get<float>(), value[i].get<float>(), 1e-6) << name;
        } else if (name == "steps") {
            // A float 0.3 widened to a double is not equal to the 0.3 parsed from JSON, so
            // comparing the whole list would fail; the telling parts are compared one by one.
            EXPECT_NEAR(got[1]["time"].get<float>(), 0.3f, 1e-6);
            EXPECT_EQ(got[0]["ease"], "easeInOutBack");
            EXPECT_EQ(got[1]["ease"], "linear");
        } else {
            EXPECT_EQ(got, value) << name;
        }
    }
    const FieldInfo& tint = s.typeInfo().requireField("tint");
    json t = writeValue(*tint.type, tint.in(s));
    // The fourth number is the alpha: the last two digits of "#ff000080" are hexadecimal 80, which
    // is 128 of 255, or about 0.502.
    EXPECT_NEAR(t[3].get<float>(), 128 / 255.0f, 1e-6);
}

TEST_F(SceneLoaderTest, BrokenFilesGiveOneClearErrorAndTheGameStays) {
    // This is the scene that expectRefused() looks for after each broken one.
    ASSERT_TRUE(play(json::parse(R"({"objects": [{"name": "Fine"}]})")));
    struct Case {
        const char* what;
        const char* scene;
        const char* message;
    };
    // The messages are matched as parts of the error line. The large numbers are chosen for what
    // they would turn into: 4294967296 cut to 32 bits is 0, a valid layer and a valid mood, and
    // 4294967297 is 1, a valid count. A range check made after the narrowing would therefore let
    // them through. The row with a null scene gets its text in the loop below, as it depends on
    // the temporary folder.
    const std::vector<Case> cases = {
        {"not a scene", R"([1, 2])", "test.json: /: a scene file is {\"objects\": [...]}"},
        {"unknown component type",
         R"({"objects": [{"name": "A", "components": [{"type": "Sprit"}]}]})",
         "test.json: /objects/0/components/0/type: unknown component type 'Sprit'; known:"},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "cuont": 1}]}]})",
         "test.json: /objects/0/components/0/cuont: unknown field 'cuont' of Everything; known: "
         "enabled, flag,"},
        {"wrong value type",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": "three"}]}]})",
         "test.json: /objects/0/components/0/count: expected a whole number, found \"three\""},
        {"path to nothing",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Everything", "dots": ["../C"]}]}]}]})",
         "test.json: /objects/0/children/0/components/0/dots/0: the path '../C' leads to no "
         "object"},
        {"index past any count",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Everything", "dots": ["../B#-2147483648", "../B#99999999999999999999"]}]}]}]})",
         "dots/0: the path '../B#-2147483648' leads to no object"},
        {"object without the component",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "camera": "."}]}]})",
         "test.json: /objects/0/components/0/camera: '.' has no Camera"},
        {"unknown method in a binding",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "onClick": [{"target": ".", "type": "Everything", "method": "Pres"}]}]}]})",
         "test.json: /objects/0/components/0/onClick/0: no method 'Pres' on Everything; known: "
         "Press, Go, Fade"},
        {"binding argument of the wrong kind",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "onClick": [{"target": ".", "type": "Everything", "method": "Go", "argument": true}]}]}]})",
         "takes text, the binding gives bool"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "test.json: /objects/0/colour: unknown key 'colour' in an object; known:"},
        {"object without a name", R"({"objects": [{"tag": "x"}]})",
         "test.json: /objects/0/name: an object needs a \"name\" text"},
        {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})",
         "expected a layer number from 0 to 31"},
        {"unknown prefab", R"({"objects": [{"prefab": "trucks/nope"}]})",
         "test.json: /objects/0/prefab: unknown prefab 'trucks/nope'"},
        {"bad enum",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mood": "sleepy"}]}]})",
         "expected one of calm, busy, found \"sleepy\""},
        {"static field",
         R"({"objects": [{"name": "A", "components": [{"type": "Camera", "enabled": 3}]}]})",
         "/objects/0/components/0/enabled: expected true or false"},
        // Numbers that would wrap or become infinite.
        {"layer past 32 bits", R"({"objects": [{"name": "A", "layer": 4294967296}]})",
         "test.json: /objects/0/layer: expected a layer number from 0 to 31, found 4294967296"},
        {"whole number past 32 bits",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": 4294967297}]}]})",
         "/objects/0/components/0/count: expected a whole number from -2147483648 to 2147483647"},
        {"whole number past 64 bits",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "count": 18446744073709551615}]}]})",
         "/objects/0/components/0/count: expected a whole number from"},
        {"enum number past 32 bits",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mood": 4294967296}]}]})",
         "/objects/0/components/0/mood: expected one of calm, busy"},
        {"float past float range",
         R"({"objects": [{"name": "A", "components": [{"type": "Everything", "speed": -1e39}]}]})",
         "/objects/0/components/0/speed: expected a number within float range, found -1e+39"},
        {"position past float range",
         R"({"objects": [{"name": "A", "transform": {"position": [0, 1e39, 0]}}]})",
         "/objects/0/transform/position: expected [x, y, z]"},
        {"scale past float range", R"({"objects": [{"name": "A", "transform": {"scale": 1e300}}]})",
         "/objects/0/transform/scale: expected a number within float range"},
        // Prefab names stay inside the prefabs folder.
        {"absolute prefab name", nullptr, "must be a path inside the prefabs folder"},
        {"prefab name climbing out", R"({"objects": [{"prefab": "trucks/../../outside"}]})",
         "/objects/0/prefab: the prefab name 'trucks/../../outside' must be a path inside"},
        {"prefab name with an empty segment", R"({"objects": [{"prefab": "trucks//truck"}]})",
         "must be a path inside the prefabs folder"},
        // Overrides reach only into the instance.
        {"override above the instance",
         R"({"objects": [{"name": "Holder", "children": [{"prefab": "trucks/truck", "override": {"..": {"name": "Gone"}}}]}]})",
         "/objects/0/children/0/override/..: the prefab 'trucks/truck' has no object at '..'"},
        {"override climbing out and back",
         R"({"objects": [{"name": "Holder", "children": [{"prefab": "trucks/truck", "override": {"../Truck": {"name": "Gone"}}}]}]})",
         "has no object at '../Truck'"},
    };
    // A JSON file outside the prefabs folder that an absolute name would reach.
    std::ofstream(dir / "outside.json") << R"({"name": "Outside"})";
    // The prefab has to exist, so that the override rows fail on the path ".." or "../Truck" and
    // not on an unknown prefab.
    writePrefab("trucks/truck", json::parse(R"({"name": "Truck"})"));
    const std::string absolute =
        json({{"objects", {{{"prefab", (dir / "outside").string()}}}}}).dump();
    // Copies each case so that the null scene can be replaced. The text it then points into
    // belongs to a string that outlives the loop.
    for (auto c : cases) {
        if (!c.scene) c.scene = absolute.c_str();
        expectRefused(c.scene, c.message, c.what);
    }
}

// A missing asset is milder than a broken file: the scene is kept, a sprite gets a marked
// placeholder, a sound stays null, and the error line still names the place that asked.
TEST_F(SceneLoaderTest, AMissingSpriteOrSoundIsOneErrorLineAndTheSceneStillLoads) {
    const auto mark = e.log().nextSequence();
    ASSERT_TRUE(play(json::parse(R"({"objects": [
      {"name": "A", "components": [{"type": "Everything", "picture": "loading/plat", "sound": "clik"}]},
      {"name": "B", "components": [{"type": "Everything", "picture": "loading/plat"}]},
      {"name": "C", "components": [{"type": "Everything", "picture": "loading/plate"}]}]})")));
    const Everything& a = e.find("/A")->get<Everything>();
    const Everything& b = e.find("/B")->get<Everything>();
    ASSERT_NE(a.picture, nullptr);
    // The placeholder is named after the last part of the missing key, so "loading/plat" gives
    // "plat".
    EXPECT_EQ(a.picture->name, "plat");
    EXPECT_TRUE(a.picture->missing);
    EXPECT_EQ(a.picture, b.picture) << "one placeholder for one missing key";
    EXPECT_FALSE(e.find("/C")->get<Everything>().picture->missing);
    EXPECT_EQ(a.sound, nullptr) << "a missing sound is silence";
    // One line for each use, not for each key: the picture and the sound of A and the picture of
    // B. C names a sprite that exists and adds none.
    EXPECT_EQ(e.log().count(LogLevel::Error, mark), 3u);
    EXPECT_TRUE(e.log().contains(
        "test.json: /objects/0/components/0/picture: unknown sprite 'loading/plat'", mark));
    EXPECT_TRUE(e.log().contains(
        "test.json: /objects/1/components/0/picture: unknown sprite 'loading/plat'", mark));
    EXPECT_TRUE(
        e.log().contains("test.json: /objects/0/components/0/sound: unknown sound 'clik'", mark));
}

// Places the same prefab twice, once plain and once changed, then a third time at run time, to
// show that changes to one instance do not leak into another and that relative references stay
// inside their own instance.
TEST_F(SceneLoaderTest, PrefabInstancesTakeOverridesAndExtraChildren) {
    writePrefab("trucks/truck", json::parse(R"({
      "name": "Truck", "transform": {"position": [5, 0, 0]},
      "components": [{"type": "Everything", "count": 1, "target": "Lock", "dots": ["Wheel", "Wheel#1"]}],
      "children": [{"name": "Lock", "components": [{"type": "Everything", "text": "locked"}]},
                   {"name": "Wheel"}, {"name": "Wheel"}]})"));
    // The override key "." means the root of the instance and "Lock" a child, named as the prefab
    // file names it; the same entry then renames that child to "0", so it is found below as
    // "/Red/0".
    ASSERT_TRUE(play(json::parse(R"({"objects": [
      {"name": "Slots"},
      {"prefab": "trucks/truck"},
      {"prefab": "trucks/truck", "name": "Red", "transform": {"position": [9, 1, 0]},
       "override": {".": {"components": {"Everything": {"count": 2, "target": "/Slots"}}},
                    "Lock": {"active": false, "name": "0"}},
       "children": [{"name": "Flag"}]}]})")));
    SceneObject* plain = e.find("/Truck");
    SceneObject* red = e.find("/Red");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(plain->transform().position(), (Vec3{5, 0, 0}));
    EXPECT_EQ(red->transform().position(), (Vec3{9, 1, 0}));
    EXPECT_EQ(plain->get<Everything>().count, 1);
    EXPECT_EQ(plain->get<Everything>().target.get(), e.find("/Truck/Lock"))
        << "prefab paths are its own";
    EXPECT_EQ(red->get<Everything>().count, 2);
    EXPECT_EQ(red->get<Everything>().target.get(), e.find("/Slots"));
    // This list was not overridden, so its relative paths still resolve, and they do so inside
    // Red, not in the first truck.
    EXPECT_EQ(red->get<Everything>().dots[1].get(), e.find("/Red/Wheel#1"));
    EXPECT_FALSE(e.find("/Red/0")->activeSelf());
    // Renaming and switching off the child leaves the component values from the prefab untouched.
    EXPECT_EQ(e.find("/Red/0")->get<Everything>().text, "locked");
    EXPECT_NE(e.find("/Red/Flag"), nullptr);
    // Lock and the two wheels from the prefab, plus the added Flag.
    EXPECT_EQ(red->childCount(), 4u);

    // A runtime instance wakes at once and refers to its own parts.
    SceneObject& extra = loader->instantiate(e, "trucks/truck", e.find("/Slots"));
    EXPECT_EQ(extra.path(), "/Slots/Truck");
    EXPECT_TRUE(extra.get<Everything>().awoken());
    // Several trucks now have a Lock; the reference must lead to the one inside the new instance.
    EXPECT_EQ(extra.get<Everything>().target.get(), extra.findChild("Lock"));
}

// A kit prefab: one part of a tray whose picture, place and shadow each instance gives.
const char* kTrayPart = R"({
  "parameters": {"sprite": null, "shadow": null, "size": [10, 10], "count": 1, "angle": 0},
  "name": "Part",
  "components": [{"type": "Everything", "count": "${count}", "target": "${shadow}",
                  "dots": ["${shadow}/Mark", "Face"], "text": "$${kept} ${sprite} x${count}"}],
  "children": [{"name": "Face", "transform": {"rotation": [0, 0, "${angle}"]},
                "components": [{"type": "Everything", "picture": "${sprite}", "size": "${size}"}]},
               {"name": "Tray", "components": [{"type": "Everything", "picture": "${sprite}"}]}]})";

// A null default makes a parameter required, here "sprite" and "shadow". A field that consists
// only of a mark takes the value with its own type, so a number or a list stays one; a mark within
// a longer text is spliced in as text.
TEST_F(SceneLoaderTest, PrefabParametersReachEveryPartFieldAndReference) {
    writePrefab("kits/part", json::parse(kTrayPart));
    ASSERT_TRUE(play(json::parse(R"({"objects": [
      {"name": "Truck", "children": [{"name": "Cab", "children": [{"name": "Mark"}]},
                                     {"name": "Wheel", "children": [{"name": "Mark"}]}]},
      {"prefab": "kits/part", "name": "CabPart",
       "with": {"sprite": "loading/plate", "shadow": "/Truck/Cab", "size": [300, 322], "angle": 7}},
      {"prefab": "kits/part", "name": "WheelPart", "with": {"sprite": "loading/plate",
       "shadow": "/Truck/Wheel", "count": 4},
       "override": {"Tray": {"active": false}}}]})")));
    const Everything& cab = e.find("/CabPart")->get<Everything>();
    EXPECT_EQ(cab.count, 1) << "a default, kept as a number";
    EXPECT_EQ(cab.target.get(), e.find("/Truck/Cab")) << "an absolute path leads into the scene";
    ASSERT_EQ(cab.dots.size(), 2u);
    // With the shadow "/Truck/Cab", the text "${shadow}/Mark" becomes "/Truck/Cab/Mark" before it
    // is looked up as a path.
    EXPECT_EQ(cab.dots[0].get(), e.find("/Truck/Cab/Mark")) << "a mark spliced into a path";
    EXPECT_EQ(cab.dots[1].get(), e.find("/CabPart/Face")) << "relative paths are the prefab's";
    // A doubled dollar sign writes a plain "${" and starts no parameter, so "$${kept} ${sprite}
    // x${count}" gives "${kept} loading/plate x1".
    EXPECT_EQ(cab.text, "${kept} loading/plate x1");
    const Everything& face = e.find("/CabPart/Face")->get<Everything>();
    EXPECT_EQ(face.picture, assets.sprite("loading/plate"));
    EXPECT_EQ(face.size, (Vec2{300, 322})) << "a list value";
    EXPECT_FLOAT_EQ(e.find("/CabPart/Face")->transform().localEulerAngles().z, 7);
    EXPECT_EQ(e.find("/CabPart/Tray")->get<Everything>().picture, assets.sprite("loading/plate"));

    const Everything& wheel = e.find("/WheelPart")->get<Everything>();
    EXPECT_EQ(wheel.count, 4);
    EXPECT_EQ(wheel.target.get(), e.find("/Truck/Wheel")) << "each instance its own values";
    EXPECT_EQ(wheel.text, "${kept} loading/plate x4");
    // This instance gives no size, so the default [10, 10] applies; the 300 by 322 given to the
    // other instance must not linger.
    EXPECT_EQ(e.find("/WheelPart/Face")->get<Everything>().size, (Vec2{10, 10}));
    EXPECT_FALSE(e.find("/WheelPart/Tray")->activeSelf()) << "overrides still apply";
}

// Checks which file gets the blame. A missing or unknown parameter is reported at the instance in
// the scene, while a fault met when a prefab's own fields are filled is reported in the prefab
// file, even if the unsuitable value came from the scene.
TEST_F(SceneLoaderTest, PrefabParameterFaultsNameThePlace) {
    ASSERT_TRUE(play(json::parse(R"({"objects": [{"name": "Fine"}]})")));
    writePrefab("kits/part", json::parse(kTrayPart));
    writePrefab("kits/plain", json::parse(R"({"name": "Plain"})"));
    // Declares no parameters yet uses one, so the mark "${who}" has nothing to stand for.
    writePrefab(
        "kits/undeclared",
        json::parse(R"({"parameters": {}, "name": "U", "children": [{"name": "${who}"}]})"));
    writePrefab(
        "kits/badmark",
        json::parse(R"({"parameters": {"a": 1}, "name": "B", "children": [{"name": "x${a"}]})"));
    writePrefab(
        "kits/listspliced",
        json::parse(R"({"parameters": {"a": [1]}, "name": "L", "children": [{"name": "x${a}"}]})"));
    writePrefab("kits/badlist", json::parse(R"({"parameters": [1], "name": "B"})"));
    // Start of the path for messages that name a prefab file; it depends on the temporary folder,
    // so those messages are put together at run time.
    const std::string prefabs = (dir / "prefabs").string();
    struct Case {
        const char* what;
        const char* scene;
        std::string message;
    } cases[] = {
        {"required parameter left out",
         R"({"objects": [{"prefab": "kits/part", "with": {"sprite": "loading/plate"}}]})",
         "test.json: /objects/0/with: the prefab needs a value for its parameter 'shadow'"},
        {"required parameters and no with at all", R"({"objects": [{"prefab": "kits/part"}]})",
         "test.json: /objects/0: the prefab needs a value for its parameter"},
        {"unknown parameter",
         R"({"objects": [{"prefab": "kits/part", "with": {"sprite": "a", "shadow": "/x", "spirte": 1}}]})",
         "test.json: /objects/0/with/spirte: the prefab has no parameter 'spirte'; it has: angle, "
         "count, shadow, size, sprite"},
        {"parameters for a prefab without any",
         R"({"objects": [{"prefab": "kits/plain", "with": {"a": 1}}]})",
         "/objects/0/with/a: the prefab has no parameter 'a'; it has: none"},
        {"null given", R"({"objects": [{"prefab": "kits/plain", "with": {"a": null}}]})",
         "the prefab has no parameter 'a'"},
        {"with not an object", R"({"objects": [{"prefab": "kits/plain", "with": 3}]})",
         "test.json: /objects/0/with: expected {\"parameter\": value}"},
        {"with on a plain object", R"({"objects": [{"name": "A", "with": {"a": 1}}]})",
         "test.json: /objects/0/with: only a prefab instance takes parameters"},
        {"with in an override",
         R"({"objects": [{"prefab": "kits/plain", "override": {".": {"with": {"a": 1}}}}]})",
         "/objects/0/override/./with: cannot override 'with'"},
        {"value of the wrong kind reaches its field",
         R"({"objects": [{"name": "S"}, {"prefab": "kits/part", "with": {"sprite": "loading/plate", "shadow": "/S", "count": "many"}}]})",
         prefabs + "/kits/part.json: /components/0/count: expected a whole number"},
        {"prefab using an undeclared parameter", R"({"objects": [{"prefab": "kits/undeclared"}]})",
         prefabs + "/kits/undeclared.json: /children/0/name: '${who}' names no parameter"},
        {"unclosed mark", R"({"objects": [{"prefab": "kits/badmark"}]})",
         prefabs + "/kits/badmark.json: /children/0/name: a parameter mark is written"},
        {"a list spliced into a text", R"({"objects": [{"prefab": "kits/listspliced"}]})",
         "the parameter 'a' is spliced into a text, so it must be a text or a number"},
        {"parameters not an object", R"({"objects": [{"prefab": "kits/badlist"}]})",
         prefabs + "/kits/badlist.json: /parameters: expected {\"name\": default value"},
    };
    for (const auto& c : cases) {
        expectRefused(c.scene, c.message, c.what);
    }
    // This call passes no parameter values, and "sprite" and "shadow" have no defaults, so it has
    // to throw.
    EXPECT_THROW(loader->instantiate(e, "kits/part", nullptr), ContentError)
        << "a runtime instance cannot give required parameters";
}

TEST_F(SceneLoaderTest, PrefabFaultsNameThePrefabFile) {
    writePrefab(
        "bad",
        json::parse(
            R"({"name": "Bad", "children": [{"name": "X", "components": [{"type": "Everything", "flag": 1}]}]})"));
    // This prefab contains itself, so without a stop, building it would go on for ever.
    writePrefab("loop", json::parse(R"({"name": "Loop", "children": [{"prefab": "loop"}]})"));
    try {
        loader->instantiate(e, "bad", nullptr);
        // Reached only if the broken prefab was built without an exception; it ends the test as
        // failed.
        FAIL();
    } catch (const ContentError& err) {
        EXPECT_EQ(err.file(), (dir / "prefabs" / "bad.json").string());
        // The path counts from the root of the prefab file, not from a scene, since the file named
        // beside it is the prefab.
        EXPECT_EQ(err.pointer(), "/children/0/components/0/flag");
    }
    EXPECT_THROW(loader->instantiate(e, "loop", nullptr), ContentError);
    // Lets a removal that waits for the frame to pass take effect before the objects are looked
    // up.
    e.runFrame();
    EXPECT_EQ(e.find("/Bad"), nullptr) << "a failed instance does not stay";
    EXPECT_EQ(e.find("/Loop"), nullptr);
}

// Content that would exhaust the stack, hang or take quadratic time is refused with a clear error.
TEST_F(SceneLoaderTest, NestingAndSizeHaveLimits) {
    // Writes the text to a file, builds it directly and returns the error text, or "built" when
    // nothing was thrown, so that one string comparison covers both outcomes.
    auto buildFile = [&](const std::string& text) -> std::string {
        const fs::path f = dir / "big.json";
        std::ofstream(f) << text;
        try {
            loader->buildScene(e, f);
        } catch (const ContentError& err) {
            return err.what();
        }
        return "built";
    };
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Path of the first value on level 257. The outer object is level 1, the "objects" list 2 and
    // its first element 3; another 254 steps of "/0" lead one level past the limit of 256.
    const std::string path255 = "/objects/0" + repeat("/0", 254);
    EXPECT_EQ(
        buildFile(R"({"objects": [)" + repeat("[", 100'000) + repeat("]", 100'000) + "]}"),
        (dir / "big.json").string() + ": " + path255 + ": values nested deeper than 256 levels");
    // Each object adds two levels, itself and its list of children, so the limit on nested values
    // is met while the file is read, before the smaller limit on nested objects can matter.
    std::string deepChildren = R"({"objects": [)" +
                               repeat(R"({"name": "A", "children": [)", 20'000) +
                               repeat("]}", 20'000) + "]}";
    EXPECT_NE(buildFile(deepChildren).find(": values nested deeper than 256 levels"),
              std::string::npos);

    // Objects nested past the limit through prefab instances, each file shallow.
    for (int i = 0; i < 70; ++i)
        writePrefab(
            "chain/" + std::to_string(i),
            {{"name", "L"}, {"children", {{{"prefab", "chain/" + std::to_string(i + 1)}}}}});
    // Ends the chain so that all the names resolve. The root of chain/0 is the first object and
    // that of chain/63 the 64th, so its child is the 65th and the one refused, well before this
    // file is needed.
    writePrefab("chain/70", {{"name", "End"}});
    const std::string chained = buildFile(R"({"objects": [{"prefab": "chain/0"}]})");
    EXPECT_NE(chained.find("chain/63.json: /children/0: objects nested deeper than 64 levels"),
              std::string::npos)
        << chained;

    // Ten children of ten children... eight levels down would be a hundred million objects.
    for (int level = 0; level < 8; ++level) {
        json children = json::array();
        for (int i = 0; i < 10; ++i)
            children.push_back({{"prefab", "fan/" + std::to_string(level + 1)}});
        writePrefab("fan/" + std::to_string(level), {{"name", "F"}, {"children", children}});
    }
    writePrefab("fan/8", {{"name", "Leaf"}});
    // The tree is only nine objects deep, within the nesting limit, so nothing but the count of
    // objects can stop it.
    EXPECT_NE(buildFile(R"({"objects": [{"prefab": "fan/0"}]})")
                  .find("more than 50000 objects in one scene"),
              std::string::npos);
}

// A file writing more objects than a scene may hold is refused while it is read: each of these
// is broken at its very end, so an error about the number of objects, not about the JSON, shows
// that the refusal came before the whole file was parsed. A file larger than any content is
// refused before it is read at all, though it is a valid scene.
TEST_F(SceneLoaderTest, OversizeFilesAreRefusedBeforeTheyAreParsed) {
    const fs::path f = dir / "huge.json";
    auto build = [&]() -> std::string {
        try {
            loader->buildScene(e, f);
        } catch (const ContentError& err) {
            return err.what();
        }
        return "built";
    };
    // Each object ends with a comma and the list is left open, so whatever is appended stands
    // where the next element would begin.
    auto objects = [](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += R"({"name": "A"},)";
        return out;
    };
    struct Case {
        std::string text;
        std::string expected;  // after "<file>: "
    };
    // The "!" is invalid JSON. With one object too many, the element at index 50000 is refused
    // before "!" is reached; with exactly the limit, "!" itself stands at index 50000 and the
    // syntax is blamed. In the second row "Row" counts as well, so its child 49999 is object
    // number 50001.
    const std::vector<Case> cases = {
        {R"({"objects": [)" + objects(kMaxSceneObjects + 1) + "!",
         "/objects/50000: more than 50000 objects in one scene"},
        {R"({"objects": [{"name": "Row", "children": [)" + objects(kMaxSceneObjects) + "!",
         "/objects/0/children/49999: more than 50000 objects in one scene"},
        // At the limit, the fault in the JSON is what is reported.
        {R"({"objects": [)" + objects(kMaxSceneObjects) + "!",
         "/objects/50000: is not valid JSON: "},
    };
    for (const Case& c : cases) {
        std::ofstream(f, std::ios::trunc) << c.text;
        const std::string message = build();
        // Compares the beginning of the message, because the JSON library's own words follow the
        // expected part in the last row.
        EXPECT_EQ(message.rfind(f.string() + ": " + c.expected, 0), 0u) << message;
        EXPECT_EQ(e.find("/A"), nullptr);
    }

    std::string padded = R"({"objects": [{"name": "A"}]})";
    // Spaces after the closing brace are allowed in JSON, so padding changes the size and nothing
    // else: any refusal must be about the bytes.
    padded.resize(kMaxContentFileBytes + 1, ' ');
    std::ofstream(f, std::ios::trunc) << padded;
    EXPECT_EQ(build(), f.string() + ": /: is " + std::to_string(kMaxContentFileBytes + 1) +
                           " bytes, more than the " + std::to_string(kMaxContentFileBytes) +
                           " a content file may have");
    // Just under the limit it is read.
    padded.resize(kMaxContentFileBytes, ' ');
    std::ofstream(f, std::ios::trunc) << padded;
    // The file now has exactly the permitted number of bytes, so the limit itself is still
    // accepted and one byte more is not.
    EXPECT_EQ(build(), "built");
    fs::remove(f);
}

// Error messages quote the offending value, so its text is cut to 60 characters, and a huge or
// deep value must not be written out in full first.
TEST(JsonValueTest, MessagesShowAShortFormOfAnyValue) {
    json deep = json::array();
    // Walks down to the innermost list, which receives the next one. The pointer stays good
    // because no list gets a second element that could move the first.
    json* at = &deep;
    for (int i = 0; i < 100'000; ++i) {
        at->push_back(json::array());
        at = &at->back();
    }
    // 57 brackets and three dots make 60 characters.
    EXPECT_EQ(describeJson(deep), std::string(57, '[') + "...");
    EXPECT_EQ(describeJson(json::parse(R"({"a": [1, 2], "b": "x"})")), R"({"a":[1,2],"b":"x"})");
    // The opening quote counts too: 1 + 56 + 3 is again 60. The closing quote is cut off with the
    // rest.
    EXPECT_EQ(describeJson(json(std::string(100, 'x'))), "\"" + std::string(56, 'x') + "...");
}

TEST(JsonFileTest, EveryFaultNamesTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* expected;  // after "<file>: "
    };
    // The numbers 1e400 and -1e400 are well formed but too large for a double, and are reported at
    // their own place. A text that breaks off is reported where the next value would stand, hence
    // "/objects/0". An empty key leaves nothing between two slashes, which gives "//1" for the
    // second element under it.
    const std::vector<Case> cases = {
        {R"({"objects": [{"name": "A", "components": [{"type": "T", "speed": 1e400}]}]})",
         "/objects/0/components/0/speed: is not valid JSON: "},
        {R"({"a": [0, 1, -1e400]})", "/a/2: is not valid JSON: "},
        {R"({"objects": [)", "/objects/0: is not valid JSON: "},
        {R"({"": [1, }]})", "//1: is not valid JSON: "},
    };
    for (const auto& c : cases) {
        try {
            parseJsonText(c.text, "x.json");
            // Records the failure and goes on, so one text that parses by mistake does not hide
            // the remaining rows.
            ADD_FAILURE() << c.text;
        } catch (const ContentError& err) {
            EXPECT_EQ(std::string(err.what()).rfind(std::string("x.json: ") + c.expected, 0), 0u)
                << c.text << " gave " << err.what();
        }
    }
}

TEST(JsonFileTest, SyntaxErrorsNameTheFile) {
    fs::path f = fs::temp_directory_path() / "broken_scene.json";
    std::ofstream(f) << "{\"objects\": [";
    try {
        readJsonFile(f);
        FAIL();
    } catch (const ContentError& err) {
        // Searches within the message and not at its start, as the file name is preceded by the
        // path of the temporary folder.
        EXPECT_NE(std::string(err.what()).find("broken_scene.json: /objects/0: is not valid JSON"),
                  std::string::npos);
    }
    // This test has no fixture to clear a folder for it, so it removes its own file.
    fs::remove(f);
}

}  // namespace
}  // namespace engine
