// The scenario commands that act: time, the network, the pointer, adverts, marks, screenshots,
// dumps, loading a scene and placing a prefab.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/automation/scenario_run.h"
#include "engine/content/content.h"
#include "engine/content/content_error.h"
#include "engine/content/value_io.h"

namespace engine::scenario::actions {
namespace {

// Rounds to the nearest whole frame, so a quotient a hair under 30 still gives 30. On the 60 fps
// clock 0.5 seconds is 30 frames.
long framesFor(const std::string& seconds) {
    return std::lround(std::stod(seconds) / Clock::kHeadlessFrame);
}

// Presses at the object, moves to `target` in `seconds` (one step a frame) and lets go when
// asked: the body of move and drag.
void moveTo(Run& r, const ObjectSpec& target, const std::string& seconds) {
    if (!r.pointerHeld) r.fail("the pointer held (press first)", "the pointer up");
    const Vec2 from = r.pointer;
    // Zero seconds still makes one step, so the pointer reaches the target even then.
    const long n = std::max(1L, framesFor(seconds));
    for (long i = 1; i <= n; ++i) {
        // The goal is looked up every frame: it may be moving.
        const Vec2 to = r.host.screenPointOf(r.require(target));
        // The start stays fixed while t grows to exactly 1, so the last step lands on the goal as
        // looked up in that frame. With n = 4 and a still goal, x goes from 100 to 300 by way of
        // 150, 200 and 250.
        const float t = static_cast<float>(i) / static_cast<float>(n);
        r.pointer = from + (to - from) * t;
        r.host.pointerMove(r.pointer);
        r.frames(1);
    }
}

// Leaves the pointer down and remembers the point: moveTo starts from it and release lets go at
// it. The frame is run because the host applies a pointer call at the next one.
void pressAt(Run& r, const ObjectSpec& spec) {
    r.pointer = r.host.screenPointOf(r.require(spec));
    r.host.pointerDown(r.pointer);
    r.pointerHeld = true;
    r.frames(1);
}

void advert(Run& r, bool watch) {
    const bool ok = watch ? r.host.watchAdvert() : r.host.closeAdvert();
    // The host answers false when no advert shows, which fails the scenario rather than passing
    // unnoticed.
    if (!ok) r.fail("an advert on screen", "none");
    r.frames(1);
}

}  // namespace

void setting(Run& r, const ScenarioCommand& c) {
    // The parser checks numbers but hands them on as text, so each command converts its own.
    r.host.writeSetting(c.words[0], std::stoi(c.words[1]));
}

void build(Run& r, const ScenarioCommand& c) {
    Content* content = r.host.engine().findModule<Content>();
    // The pointer is used right after this check, so the code relies on r.fail not returning.
    if (!content) r.fail("a game with build settings", "no content module");
    content->overrideBuildSetting(c.words[0], c.words[1]);
}

void wait(Run& r, const ScenarioCommand& c) {
    r.frames(framesFor(c.words[0]));
}

void frames(Run& r, const ScenarioCommand& c) {
    r.frames(std::stol(c.words[0]));
}

void network(Run& r, const ScenarioCommand& c) {
    r.host.setNetwork(c.words[0]);
}

void seed(Run& r, const ScenarioCommand& c) {
    // A negative seed wraps around: -1 becomes 2^64 - 1.
    r.host.engine().random().seed(static_cast<std::uint64_t>(std::stol(c.words[0])));
}

void adsFill(Run& r, const ScenarioCommand& c) {
    r.host.setAdFill(c.words[0] == "on");
}

void adsLatency(Run& r, const ScenarioCommand& c) {
    r.host.setAdLatency(std::stof(c.words[0]));
}

void tap(Run& r, const ScenarioCommand& c) {
    // The point is looked up once, so down and up fall on the same spot even if the object moves
    // in between. Each gets a frame of its own, so the press is seen before the release.
    const Vec2 p = r.host.screenPointOf(r.require(c.objects[0]));
    r.host.pointerDown(p);
    r.frames(1);
    r.host.pointerUp(p);
    r.frames(1);
    r.pointer = p;
    r.pointerHeld = false;
}

void press(Run& r, const ScenarioCommand& c) {
    pressAt(r, c.objects[0]);
}

void move(Run& r, const ScenarioCommand& c) {
    moveTo(r, c.objects[0], c.words[0]);
}

void drag(Run& r, const ScenarioCommand& c) {
    // Press and release take a frame each on top of the move, so a drag of 0.5 seconds runs 1 + 30
    // + 1 = 32 frames.
    pressAt(r, c.objects[0]);
    moveTo(r, c.objects[1], c.words[0]);
    release(r, c);
}

void release(Run& r, const ScenarioCommand&) {
    r.host.pointerUp(r.pointer);
    r.pointerHeld = false;
    r.frames(1);
}

void keyBack(Run& r, const ScenarioCommand&) {
    r.host.backKey();
    r.frames(1);
}

void adWatch(Run& r, const ScenarioCommand&) {
    advert(r, true);
}

void adClose(Run& r, const ScenarioCommand&) {
    advert(r, false);
}

void mark(Run& r, const ScenarioCommand& c) {
    SceneObject& o = r.require(c.objects[0]);
    // Keeps the values as they are now beside the reference, so later changes to the object don't
    // alter them. Marking again under the same name replaces the old entry.
    r.marks[c.words[0]] = {Ref<SceneObject>(o), o.transform().position(),
                           o.transform().localEulerAngles(), o.transform().localScale()};
}

void screenshot(Run& r, const ScenarioCommand& c) {
    std::string error;
    if (!r.host.screenshot(c.words[0], error)) r.fail("a screenshot in " + c.words[0], error);
}

void dump(Run& r, const ScenarioCommand& c) {
    SceneObject& o = r.require(c.objects[0]);
    const Transform& t = o.transform();
    std::ostream& out = r.out;
    out << "dump " << o.path() << ": active " << (o.activeSelf() ? "true" : "false")
        << ", in hierarchy " << (o.activeInHierarchy() ? "true" : "false") << "\n  position "
        << fmt(t.position(), 3) << "\n  angles " << fmt(t.localEulerAngles(), 3) << "\n  scale "
        << fmt(t.localScale(), 3) << "\n";
    // The sprite and colour lines appear only if the object has a picture component and that
    // component has the field in question.
    if (const Component* pic = pictureOf(o)) {
        if (auto* s = fieldAs<Sprite>(pic, "sprite", ValueKind::Sprite))
            out << "  sprite " << spriteName(*s) << "\n";
        if (auto* col = fieldAs<Color>(pic, "color", ValueKind::Color))
            out << "  colour " << fmt(col->r) << " " << fmt(col->g) << " " << fmt(col->b) << " "
                << fmt(col->a) << "\n";
    }
    for (const auto& comp : o.components()) {
        out << "  " << comp->typeName() << (comp->enabled() ? "" : " (disabled)") << "\n";
        // Fields are found through the type information and printed as JSON, so a new component
        // type needs no code here.
        for (const FieldInfo* f : comp->typeInfo().allFields())
            out << "    " << f->name << " = " << writeValue(*f->type, f->in(*comp)).dump() << "\n";
    }
}

void load(Run& r, const ScenarioCommand& c) {
    const std::string& scene = c.words[0];
    Engine& e = r.engine();
    std::string why;
    // The game's own loader takes precedence and the catalogue is then not consulted. An empty
    // reason means the scene was asked for, not that it is there yet.
    if (r.game.loadScene)
        why = r.game.loadScene(e, scene);
    else if (!e.scenes().has(scene))
        why = "no scene named " + scene;
    else
        e.loadScene(scene);
    if (!why.empty()) r.fail("a scene of the game named " + scene, why);
    r.frames(1);  // the scene is there for the next command
    // The load has exactly the one frame above to finish; a scene that becomes active later fails
    // the command.
    if (e.activeSceneName() != scene) r.fail("scene " + scene + " loaded", e.activeSceneName());
}

void spawn(Run& r, const ScenarioCommand& c) {
    auto* content = r.engine().findModule<Content>();
    if (!content) r.fail("content to place " + c.words[0] + " from", "none");
    // Turns a content error into a failure of this scenario line. Exceptions of other types pass
    // through.
    try {
        content->instantiate(c.words[0]);
    } catch (const ContentError& error) {
        r.fail("a prefab " + c.words[0], error.what());
    }
}

}  // namespace engine::scenario::actions
