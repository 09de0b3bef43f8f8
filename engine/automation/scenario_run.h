// Inside the scenario runner: the state of a run, the verb table that the parser and the runner
// share, and the helpers the actions and expectations use. Not for use outside automation/.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/automation/scenario.h"
#include "engine/core/engine.h"

namespace engine::scenario {

/// Unwinds out of a failing command once the failure has been printed.
struct Stop {};

class Run {
public:
    Run(ScenarioHost& host, std::ostream& out, ScenarioGame game)
        : host(host), out(out), game(std::move(game)) {}

    struct Mark {
        Ref<SceneObject> object;
        Vec3 position, angles, scale;
    };

    ScenarioHost& host;
    std::ostream& out;
    ScenarioGame game;
    std::map<std::string, Mark> marks;
    const ScenarioCommand* current = nullptr;
    std::uint64_t logStart = 0;
    bool pointerHeld = false;
    Vec2 pointer{};

    Engine& engine() { return host.engine(); }
    void frames(long n);
    /// Prints the current line with what was expected and found, and stops the run.
    [[noreturn]] void fail(std::string expected, std::string found);

    // Object resolution (scenario_objects.cpp).
    SceneObject* resolve(const ObjectSpec& spec, std::string& why);
    SceneObject& require(const ObjectSpec& spec);
    /// "Type.field" of the first script of that type (or a static): the field and its address.
    std::pair<const FieldInfo*, void*> namedField(const std::string& name);
};

using Handler = void (*)(Run&, const ScenarioCommand&);

/// One command or expectation: its name (one or more words), the grammar of the words after
/// it, and what runs it. Grammar tokens, separated by spaces:
///   OBJ              an object reference
///   a|b|c            one of these words
///   =word            this word, kept out of the command's words
///   WORD:what        any word ("what" names it in messages)
///   NAME             a mark name (letters, digits, _)
///   SECONDS          a number of seconds, 0 to kMaxSeconds
///   FRAMES           a whole number of frames, 0 to kMaxFrames
///   NUMBER           a finite number in float range
///   INT, COUNT       a whole number; COUNT is not negative
///   INT_OR_ABSENT    a whole number or "absent"
///   XY, Z, XYZ       a $mark, or that many numbers
///   FIELD            Type.field
///   VALUE            the rest of the line, a JSON value or a text
///   TEXT             the rest of the line, quotes taken off
///   EXTRAS           KEY=VALUE or no-extras
struct Verb {
    std::string_view name;
    std::string_view grammar;
    Handler run;
};

/// A scenario waits at most an hour of game time in one command.
inline constexpr double kMaxSeconds = 3600;
/// ... and runs at most that many frames in one command (an hour at 60 frames a second).
inline constexpr long kMaxFrames = 216000;
/// `OBJ>Type.field` chains and JSON values nest no deeper than this.
inline constexpr int kMaxNesting = 32;

std::span<const Verb> verbs();
const Verb* findVerb(std::string_view name);

// Helpers shared by the actions and the expectations.
std::string fmt(float v);
std::string fmt(Vec3 v, int n);
/// A component of the object whose type has the given name.
Component* componentNamed(SceneObject& o, std::string_view type);
/// A field of the component of that kind, or null.
const void* fieldOf(const Component* c, std::string_view field, ValueKind kind);
template <class T>
const T* fieldAs(const Component* c, std::string_view field, ValueKind kind) {
    return static_cast<const T*>(fieldOf(c, field, kind));
}
/// The picture of an object: its UI image first, else its sprite renderer.
const Component* pictureOf(SceneObject& o);

// The handlers (scenario_actions.cpp, scenario_expectations.cpp).
namespace actions {
void setting(Run&, const ScenarioCommand&);
void build(Run&, const ScenarioCommand&);
void wait(Run&, const ScenarioCommand&);
void frames(Run&, const ScenarioCommand&);
void network(Run&, const ScenarioCommand&);
void seed(Run&, const ScenarioCommand&);
void adsFill(Run&, const ScenarioCommand&);
void adsLatency(Run&, const ScenarioCommand&);
void tap(Run&, const ScenarioCommand&);
void press(Run&, const ScenarioCommand&);
void move(Run&, const ScenarioCommand&);
void drag(Run&, const ScenarioCommand&);
void release(Run&, const ScenarioCommand&);
void keyBack(Run&, const ScenarioCommand&);
void adWatch(Run&, const ScenarioCommand&);
void adClose(Run&, const ScenarioCommand&);
void mark(Run&, const ScenarioCommand&);
void screenshot(Run&, const ScenarioCommand&);
void dump(Run&, const ScenarioCommand&);
void load(Run&, const ScenarioCommand&);
void spawn(Run&, const ScenarioCommand&);
}  // namespace actions

namespace expectations {
void scene(Run&, const ScenarioCommand&);
void exists(Run&, const ScenarioCommand&);
void active(Run&, const ScenarioCommand&);
void interactable(Run&, const ScenarioCommand&);
void enabled(Run&, const ScenarioCommand&);
void sprite(Run&, const ScenarioCommand&);
void alpha(Run&, const ScenarioCommand&);
void fill(Run&, const ScenarioCommand&);
void text(Run&, const ScenarioCommand&);
void same(Run&, const ScenarioCommand&);
void position(Run&, const ScenarioCommand&);
void angle(Run&, const ScenarioCommand&);
void scale(Run&, const ScenarioCommand&);
void field(Run&, const ScenarioCommand&);
void setting(Run&, const ScenarioCommand&);
void log(Run&, const ScenarioCommand&);
void nolog(Run&, const ScenarioCommand&);
void sound(Run&, const ScenarioCommand&);
void volume(Run&, const ScenarioCommand&);
void starts(Run&, const ScenarioCommand&);
void timescale(Run&, const ScenarioCommand&);
void quit(Run&, const ScenarioCommand&);
void adShowing(Run&, const ScenarioCommand&);
void adRequests(Run&, const ScenarioCommand&);
void adLastRequest(Run&, const ScenarioCommand&);
void adConsent(Run&, const ScenarioCommand&);
}  // namespace expectations

}  // namespace engine::scenario
