// The scenario language's commands and expectations, in one table: the parser reads each line
// by its grammar and the runner calls its handler. A new command is one line here.
#include <algorithm>

#include "engine/automation/scenario_run.h"

namespace engine::scenario {
namespace {

namespace a = actions;
namespace x = expectations;

// Other code relies on some of these rows. ScenarioRunner::run() compares the verb with "setting"
// and "build" to decide when to launch, so renaming either moves the launch, and
// ScenarioRunner::find() needs "tap" to take a single OBJ. Words marked with = must stand in the
// line but do not reach the handler among the command's words: in "move OBJ over 2", "over" is
// dropped. A handler and its grammar must change together, since the handler relies on what the
// grammar let through.
constexpr Verb kVerbs[] = {
    {"setting", "WORD:a_key INT", a::setting},
    {"build", "WORD:a_key WORD:a_value", a::build},
    {"wait", "SECONDS", a::wait},
    {"frames", "FRAMES", a::frames},
    {"network", "none|carrier|local", a::network},
    {"seed", "COUNT", a::seed},
    {"ads fill", "on|off", a::adsFill},
    {"ads latency", "SECONDS", a::adsLatency},
    {"tap", "OBJ", a::tap},
    {"press", "OBJ", a::press},
    {"move", "OBJ =over SECONDS", a::move},
    {"release", "", a::release},
    {"drag", "OBJ =to OBJ =over SECONDS", a::drag},
    {"key back", "", a::keyBack},
    {"ad watch", "", a::adWatch},
    {"ad close", "", a::adClose},
    {"mark", "NAME OBJ", a::mark},
    {"screenshot", "WORD:a_file_name", a::screenshot},
    {"dump", "OBJ", a::dump},
    {"load", "WORD:a_scene_name", a::load},
    {"spawn", "WORD:a_prefab_name", a::spawn},

    {"expect scene", "WORD:a_scene_name", x::scene},
    {"expect active", "OBJ true|false", x::active},
    {"expect exists", "OBJ true|false", x::exists},
    {"expect interactable", "OBJ true|false", x::interactable},
    {"expect enabled", "OBJ WORD:a_component_type true|false", x::enabled},
    {"expect sprite", "OBJ WORD:a_sprite_name", x::sprite},
    {"expect alpha", "OBJ NUMBER", x::alpha},
    {"expect fill", "OBJ NUMBER", x::fill},
    {"expect text", "OBJ TEXT", x::text},
    {"expect same", "OBJ OBJ", x::same},
    {"expect position", "OBJ XY", x::position},
    {"expect angle", "OBJ Z", x::angle},
    {"expect scale", "OBJ XYZ", x::scale},
    {"expect field", "FIELD VALUE", x::field},
    {"expect setting", "WORD:a_key INT_OR_ABSENT", x::setting},
    {"expect log", "TEXT", x::log},
    {"expect nolog", "TEXT", x::nolog},
    {"expect sound", "WORD:a_channel WORD:a_clip_or_silent", x::sound},
    {"expect volume", "WORD:a_channel NUMBER", x::volume},
    {"expect starts", "WORD:a_channel COUNT", x::starts},
    {"expect timescale", "NUMBER", x::timescale},
    {"expect quit", "true|false", x::quit},
    {"expect ad showing", "interstitial|rewarded|none", x::adShowing},
    {"expect ad requests", "banner|interstitial|rewarded|video COUNT", x::adRequests},
    {"expect ad last-request", "banner|interstitial|rewarded|video =has EXTRAS", x::adLastRequest},
    {"expect ad consent", "true|false", x::adConsent},
};

}  // namespace

// The table has static storage, so the span and pointers into it stay valid for the whole program.
std::span<const Verb> verbs() {
    return kVerbs;
}

// The match is exact and covers all words of the name: "key back" is found, "key" alone gives
// null. Were two rows to share a name, the first would win and the second would never be reached.
// Callers must check for null and do not own the result.
const Verb* findVerb(std::string_view name) {
    const auto* it = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                  [&](const Verb& v) { return v.name == name; });
    return it == std::end(kVerbs) ? nullptr : it;
}

}  // namespace engine::scenario
