/*
 * Feeds small JSON scenes through SceneLoader and checks what their rect and Text keys lead to: a
 * place on the screen for good values, a ContentError that names the offending key for bad ones.
 * Each test sets up its own Engine, with types and content keys registered before anything is
 * built. Scenes that must be laid out go through loadScene and runFrame, while those expected to
 * fail call buildScene directly, so that the exception reaches the test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/asset_catalogue.h"
#include "engine/content/content_error.h"
#include "engine/content/scene_loader.h"
#include "engine/content/ui_keys.h"
#include "engine/core/camera.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

TEST(UiRectContentTest, RectsPlaceElementsByAnchorPivotAndSize) {
    Engine e;
    e.log().setEcho(false);
    registerUiTypes();
    registerType<Camera>();
    registerUiContentKeys();
    e.addModule<UiSystem>();
    AssetCatalogue assets;
    SceneLoader loader(assets, "/nonexistent");
    auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]}, "components": [{"type": "Camera"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Corner", "rect": {"anchor": [1, 1], "pivot": [1, 1], "size": [200, 100], "position": [-40, -40]}},
        {"name": "Full", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}}]}]})");
    // The builder holds loader and scene by reference and runs inside runFrame, not here, so both
    // must outlive that call.
    e.scenes().add("UI", [&](Engine& en) { loader.buildScene(en, scene, "ui.json"); });
    e.loadScene("UI");
    e.runFrame();
    auto& corner = e.find("/Canvas/Corner")->get<RectTransform>();
    EXPECT_EQ(corner.size(), (Vec2{200, 100}));
    Vec3 p = corner.anchoredPosition();
    EXPECT_NEAR(p.x, -40, 1e-3);
    EXPECT_NEAR(p.y, -40, 1e-3);
    // Its top-right corner sits 40 px in from the screen's top-right corner.
    Vec3 topRight = corner.worldCorners()[2];
    // The anchor is the 1920x1080 screen's top-right corner and the pivot is the rect's own, so
    // the offset of -40, -40 moves that corner directly: 1920 - 40 = 1880 and 1080 - 40 = 1040,
    // with y counted upwards.
    Vec3 screen = Camera::main(e)->worldToScreenPoint(topRight);
    EXPECT_NEAR(screen.x, 1880, 0.01);
    EXPECT_NEAR(screen.y, 1040, 0.01);
    // With anchors at opposite corners the size is added to the stretched span, so [0, 0] means
    // exactly as large as the canvas.
    EXPECT_EQ(e.find("/Canvas/Full")->get<RectTransform>().size(), (Vec2{1920, 1080}));

    // A misspelt key must be refused, not ignored, and the pointer must lead to the key itself.
    auto bad = nlohmann::json::parse(R"({"objects": [{"name": "C", "rect": {"anchr": [0, 0]}}]})");
    try {
        loader.buildScene(e, bad, "bad.json");
        FAIL();
    } catch (const ContentError& err) {
        EXPECT_EQ(err.pointer(), "/objects/0/rect/anchr");
    }
}

// A UI element far larger than the picture, or text too large (or too small) to draw, is refused
// when the scene is read, naming the place; sizes a scene really uses load.
TEST(UiRectContentTest, AbsurdSizesAndFontSizesAreRefusedWhenRead) {
    Engine e;
    e.log().setEcho(false);
    registerUiTypes();
    registerUiContentKeys();
    e.addModule<UiSystem>();
    AssetCatalogue assets;
    SceneLoader loader(assets, "/nonexistent");
    struct Case {
        const char* object;  // the object's keys after its name
        const char* error;   // "" when it loads
    };
    // The limit applies to each axis by magnitude and includes 10000 itself: -10000 loads, while
    // -20000 or a single 1e6 is refused.
    const std::vector<Case> cases = {
        {R"("rect": {"size": [1920, 1080]})", ""},
        {R"("rect": {"size": [10000, -10000]})", ""},
        {R"("rect": {"size": [30000, 30000]})",
         "ui.json: /objects/0/children/0/rect/size: expected a size of at most 10000"},
        {R"("rect": {"size": [100, 1e6]})", "/objects/0/children/0/rect/size: expected a size"},
        {R"("rect": {"size": [-20000, 10]})", "/objects/0/children/0/rect/size: expected a size"},
        {R"("components": [{"type": "Text", "text": "hi", "fontSize": 44}])", ""},
        {R"("components": [{"type": "Text", "text": "hi", "fontSize": 1e9}])",
         "ui.json: /objects/0/children/0/components/0/fontSize: expected a font size above 0 and "
         "at most 1080 reference pixels, found 1e+09"},
        {R"("components": [{"type": "Text", "text": "hi", "fontSize": 0}])",
         "/components/0/fontSize: expected a font size above 0"},
        {R"("components": [{"type": "Text", "text": "hi", "fontSize": -12}])",
         "/components/0/fontSize: expected a font size above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // The prefix stops inside the child "E", the case supplies its remaining keys and the
        // suffix closes every level, which is why the expected pointers begin with
        // /objects/0/children/0.
        const auto scene = nlohmann::json::parse(
            std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],)"
                        R"( "children": [{"name": "E", )") +
            c.object + "}]}]}");
        std::string error;
        try {
            loader.buildScene(e, scene, "ui.json");
        } catch (const ContentError& err) {
            error = err.what();
        }
        // Loading cases accept no message at all; refusals only need the listed text somewhere in
        // it, so an entry may leave out the file name or the ending.
        if (*c.error == '\0') {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace engine
