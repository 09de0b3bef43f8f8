// The "rect" key of content objects: a UI element's RectTransform.
//
//   "rect": {"anchor": [x, y] | "anchorMin": [x, y], "anchorMax": [x, y],
//            "pivot": [x, y], "size": [w, h], "position": [x, y] or [x, y, z]}
//
// "size" is the size delta in reference pixels (the whole size when the anchors meet), and
// "position" the anchored position, set once the element sits under its parent. Keys left out
// keep their values (defaults: centred anchors and pivot, 100 x 100, at the anchors).
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/scene_loader.h"
#include "engine/content/ui_keys.h"
#include "engine/content/value_io.h"
#include "engine/core/describe.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

std::string describeNumber(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

void applyRect(SceneObject& o, const nlohmann::json& node, ValueReader& reader,
               const std::string& ptr) {
    if (!node.is_object())
        reader.fail(ptr, "expected {\"anchor\", \"pivot\", \"size\", \"position\"}");
    RectTransform* rect = o.find<RectTransform>();
    if (!rect) rect = &o.add<RectTransform>();
    ValueSite none;
    auto vec2 = [&](const char* key, Vec2& out) {
        if (node.contains(key))
            reader.read(none, typeDesc<Vec2>(), &out, node[key], ptr + "/" + key, &o);
    };
    for (const auto& [key, _] : node.items())
        if (key != "anchor" && key != "anchorMin" && key != "anchorMax" && key != "pivot" &&
            key != "size" && key != "position")
            reader.fail(ptr + "/" + key,
                        "unknown key '" + key +
                            "' in a rect (anchor, anchorMin, anchorMax, pivot, size, position)");
    if (node.contains("anchor")) {
        Vec2 a{};
        vec2("anchor", a);
        rect->anchorMin = rect->anchorMax = a;
    }
    vec2("anchorMin", rect->anchorMin);
    vec2("anchorMax", rect->anchorMax);
    vec2("pivot", rect->pivot);
    vec2("size", rect->sizeDelta);
    if (node.contains("size") &&
        (std::fabs(rect->sizeDelta.x) > kMaxUiSize || std::fabs(rect->sizeDelta.y) > kMaxUiSize))
        reader.fail(ptr + "/size", "expected a size of at most " +
                                       std::to_string(static_cast<int>(kMaxUiSize)) +
                                       " reference pixels each way, found " + node["size"].dump());
    if (node.contains("position")) {
        Vec3 p = rect->anchoredPosition();
        reader.read(none, typeDesc<Vec3>(), &p, node["position"], ptr + "/position", &o);
        if (node["position"].size() == 2) p.z = o.transform().localPosition().z;
        rect->setAnchoredPosition(p);
    }
}

}  // namespace

void registerUiContentKeys() {
    SceneLoader::addKeyHandler("rect", applyRect);
    SceneLoader::addFieldCheck("Text", "fontSize", [](const void* value) -> std::string {
        const float size = *static_cast<const float*>(value);
        if (size > 0 && size <= kMaxFontSize) return "";
        return "expected a font size above 0 and at most " +
               std::to_string(static_cast<int>(kMaxFontSize)) + " reference pixels, found " +
               describeNumber(size);
    });
}

}  // namespace engine
