// Scenario files: end-to-end play tests read one command per line, run headless on the fixed
// 60 fps clock. The language is documented in the README; this header holds the parsed form and
// the runner. What the runner cannot do through the engine alone (press the pointer, read stored
// settings, inspect audio and adverts, take screenshots) it asks of a ScenarioHost.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Component;
class Engine;
class SceneObject;
struct FieldInfo;

/// A scenario line that cannot be understood; exit code 2.
struct ScenarioSyntaxError {
    int line;
    std::string text;
    std::string message;
};

/// An object reference of the scenario language (see the README).
struct ObjectSpec {
    enum class Kind { Path, Field, Bound, Mark } kind = Kind::Path;
    std::string text;                     ///< as written, for messages
    std::string path;                     ///< Path: "/A/B#2"
    std::string type, member;             ///< Field: Type.field; Bound: @Type.method
    std::optional<int> index;             ///< Field: [i]
    std::optional<std::string> argument;  ///< Bound: ("arg")
    std::string mark;                     ///< Mark: $NAME
    std::vector<std::string> tail;        ///< "/k" or "/Name" steps after a Field
    std::shared_ptr<ObjectSpec> base;     ///< OBJ>Type.field: the object whose script is read
};

struct ScenarioCommand {
    int line = 0;
    std::string text;
    std::string verb;                 ///< "tap", "expect position", ...
    std::vector<std::string> words;   ///< the plain words after the verb
    std::vector<ObjectSpec> objects;  ///< object references, in order
};

/// Parses a whole scenario; throws ScenarioSyntaxError on the first malformed line.
std::vector<ScenarioCommand> parseScenario(const std::string& source);

/// What a scenario asks of the running game beyond the engine itself.
class ScenarioHost {
public:
    virtual ~ScenarioHost() = default;
    virtual Engine& engine() = 0;
    /// Starts the game (after the leading `setting` lines have been stored).
    virtual void launch() = 0;

    virtual void writeSetting(const std::string& key, int value) = 0;
    virtual std::optional<int> readSetting(const std::string& key) = 0;

    /// "none", "carrier" or "local".
    virtual void setNetwork(const std::string& reachability) = 0;
    virtual void setAdFill(bool fill) = 0;
    virtual void setAdLatency(float seconds) = 0;
    /// "interstitial", "rewarded" or "none".
    virtual std::string advertShowing() = 0;
    /// Plays the advert on screen to its end (false when none shows).
    virtual bool watchAdvert() = 0;
    /// Closes the advert on screen at once (false when none shows).
    virtual bool closeAdvert() = 0;
    /// Loads asked of the network so far, of "banner", "interstitial", "rewarded" or "video".
    virtual int adRequests(const std::string& kind) = 0;
    /// The extras of the last request of that kind (empty map: none), or nothing if none was made.
    virtual std::optional<std::map<std::string, std::string>> lastAdExtras(
        const std::string& kind) = 0;
    /// The network's mediation consent flag as it stands now.
    virtual bool adConsent() = 0;

    /// The pointer, in reference pixels; each call takes effect at the next frame.
    virtual void pointerDown(Vec2 screen) = 0;
    virtual void pointerMove(Vec2 screen) = 0;
    virtual void pointerUp(Vec2 screen) = 0;
    virtual void backKey() = 0;
    /// Whether the game has asked the device to end the app.
    virtual bool quitRequested() = 0;

    struct SourceState {
        std::string clip;         ///< the source's clip (empty: none)
        std::string lastStarted;  ///< last clip a play operation started, one-shots included
        bool playing = false;     ///< something (clip or one-shot) is audible now
        bool looping = false;     ///< the source repeats its clip
        float volume = 0;
        int starts = 0;  ///< play operations since launch
    };
    /// What an audio source (a component) is doing.
    virtual SourceState sourceState(Component& source) = 0;

    /// Where the object is on the screen, in reference pixels: a UI element's rectangle centre,
    /// otherwise its world position seen by the main camera.
    virtual Vec2 screenPointOf(SceneObject& object) = 0;

    /// Writes a PNG of the current frame; false with a reason in `error`.
    virtual bool screenshot(const std::string& file, std::string& error) = 0;
};

/// What the runner knows of the game only because the game (or the app) tells it.
struct ScenarioGame {
    /// The script type whose static field `soundInstance` holds the registered sound service;
    /// its fields name the channels and clips of `expect sound`, `volume` and `starts`. Empty:
    /// those expectations fail with "no sound service".
    std::string soundService;
    std::string soundInstance = "instance";
    /// Loads a scene by name the way the game's own way between scenes would (`load`); returns
    /// why it cannot ("" when it has asked for the scene). Unset: the engine's loadScene for any
    /// scene of the catalogue.
    std::function<std::string(Engine&, const std::string& scene)> loadScene;
};

namespace scenario {
class Run;
}

class ScenarioRunner {
public:
    enum Result { Passed = 0, Failed = 1, Malformed = 2 };

    ScenarioRunner(ScenarioHost& host, std::ostream& out, ScenarioGame game = {});
    ~ScenarioRunner();

    /// Runs a parsed scenario; prints the failing line and what was expected and found.
    Result run(const std::vector<ScenarioCommand>& commands);
    /// Parses and runs; a syntax error is Malformed with its line number.
    Result runSource(const std::string& source);

    /// Checks one line (an expectation) against the game as it is now, without launching it or
    /// running a frame: "" when it holds, else what was expected and found, or why the line is
    /// malformed. For a game driven from outside the runner (a page's test hooks).
    std::string check(const std::string& line);
    /// The object a reference names in the game now (as `tap OBJ` would find it), or null with
    /// the reason in `why`.
    SceneObject* find(const std::string& objectRef, std::string& why);

private:
    std::unique_ptr<scenario::Run> run_;
    bool launched_ = false;
};

}  // namespace engine
