// The scenario expectations: each compares one thing the game shows or holds with the line's
// value and fails with what it found.
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/automation/scenario_run.h"
#include "engine/content/value_io.h"

namespace engine::scenario::expectations {
namespace {

using nlohmann::json;

bool jsonClose(const json& a, const json& b) {
    // The tolerance lets a float field meet a decimal from the line: 0.1f widened to double is
    // about 0.1000000015, which is not equal to 0.1 but well within 1e-4.
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-4;
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        // Elements go through the same comparison, so numbers in nested arrays get the tolerance
        // too.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonClose(a[i], b[i])) return false;
        return true;
    }
    // Everything else, objects included, must match exactly; numbers inside an object get no
    // tolerance.
    return a == b;
}

std::string show(bool b) {
    return b ? "true" : "false";
}

// Compares a true|false word with what was found.
void flag(Run& r, const std::string& what, const std::string& word, bool got) {
    // Any word but "true" counts as false.
    if (got != (word == "true")) r.fail(what + " " + word, what + " " + show(got));
}

const Component& picture(Run& r, SceneObject& o) {
    const Component* pic = pictureOf(o);
    if (!pic) r.fail("an image or sprite on " + o.path(), "none");
    return *pic;
}

// A float field of the object's picture against the line's value, within 0.001.
void pictureFloat(Run& r, const ScenarioCommand& c, const char* what, const float* got) {
    const float want = std::stof(c.words[0]);
    // A null pointer means the picture has no such field and fails as "(none)". With 0.5 wanted,
    // 0.5005 passes and 0.502 does not.
    if (!got || std::fabs(*got - want) > 0.001f)
        r.fail(std::string(what) + " " + c.words[0],
               std::string(what) + " " + (got ? fmt(*got) : "(none)"));
}

// The transform value of an object against numbers or a mark: n = 2 position, 1 angle, 3 scale.
void transformValue(Run& r, const ScenarioCommand& c, int n) {
    const Transform& t = r.require(c.objects[0]).transform();
    const auto& w = c.words;
    // n picks the value here and in the mark, and for position and scale it is also the count of
    // numbers shown in a failure.
    const Vec3 got = n == 2 ? t.position() : n == 1 ? t.localEulerAngles() : t.localScale();
    Vec3 want{};
    // A leading $ names a mark, which is looked up without the sign: "$start" finds "start".
    if (w[0][0] == '$') {
        auto it = r.marks.find(w[0].substr(1));
        if (it == r.marks.end()) r.fail("a mark named " + w[0].substr(1), "none");
        want = n == 2 ? it->second.position : n == 1 ? it->second.angles : it->second.scale;
    } else if (n == 1) {
        // Only the z angle is compared, so x and y play no part, with a mark as well.
        want.z = std::stof(w[0]);
    } else {
        // A position takes two words and its z is never compared; a scale needs all three.
        want = {std::stof(w[0]), std::stof(w[1]), n == 3 ? std::stof(w[2]) : 0};
    }
    if (n == 1) {
        float d = std::fabs(normalizeAngle(got.z) - normalizeAngle(want.z));
        // Takes the shorter way round the circle: a difference of 359.995 degrees becomes 0.005
        // and passes the limit of 0.01.
        d = std::min(d, 360 - d);
        if (d > 0.01f) r.fail("angle " + fmt(want.z), "angle " + fmt(got.z));
        return;
    }
    const bool ok = std::fabs(got.x - want.x) <= 0.001f && std::fabs(got.y - want.y) <= 0.001f &&
                    (n == 2 || std::fabs(got.z - want.z) <= 0.001f);
    const std::string what = n == 2 ? "position " : "scale ";
    if (!ok) r.fail(what + fmt(want, n), what + fmt(got, n));
}

void logged(Run& r, const ScenarioCommand& c, bool want) {
    // The search starts at r.logStart, so an earlier line neither satisfies `log` nor breaks
    // `nolog`.
    const bool has = r.engine().log().contains(c.words[0], r.logStart);
    if (has != want)
        r.fail(
            (want ? "a log line containing \"" : "no log line containing \"") + c.words[0] + "\"",
            has ? "there is one" : "none");
}

// The sound service the game registered with the runner, and what the named channel does.
struct Channel {
    const TypeInfo* type;
    Component* manager;
    ScenarioHost::SourceState state;
};

Channel channel(Run& r, const std::string& name) {
    const std::string& service = r.game.soundService;
    const TypeInfo* t = service.empty() ? nullptr : TypeCatalogue::global().find(service);
    if (!t) r.fail("a sound service", "none known to the runner");
    const FieldInfo* instance = t->findField(r.game.soundInstance);
    // The order of the tests matters: address(nullptr) makes sense only for a static field, which
    // belongs to no object. A missing or non-static field leaves the holder null and is reported
    // as no registered service.
    SceneObject* holder = instance && instance->isStatic && instance->type->refTarget
                              ? instance->type->refTarget(instance->address(nullptr))
                              : nullptr;
    Component* manager = holder ? holder->find(*t) : nullptr;
    if (!manager) r.fail("a registered " + service, "none");
    const FieldInfo* f = t->findField(name);
    // The kind is checked before refTarget is called and the component type read from the field.
    if (!f || f->type->kind != ValueKind::ComponentRef) r.fail("a channel named " + name, "none");
    // The reference leads to the scene object, and the source is then the component of the field's
    // declared type on it.
    SceneObject* sourceObject = f->type->refTarget(f->in(*manager));
    Component* source = sourceObject ? sourceObject->find(f->type->componentType()) : nullptr;
    if (!source) r.fail("the channel " + name + " set", "empty");
    return {t, manager, r.host.sourceState(*source)};
}

// The names of the clips in a clip field or a list of clips of the sound service.
std::vector<std::string> clipNames(Run& r, const Channel& ch, const std::string& field) {
    const FieldInfo* clip = ch.type->findField(field);
    std::vector<std::string> names;
    if (clip && clip->type->kind == ValueKind::Clip) {
        // An empty clip reference adds no name, so an unset field can match nothing.
        if (auto& a = *static_cast<const AudioClip*>(clip->in(*ch.manager)))
            names.push_back(a->name);
    } else if (clip && clip->type->kind == ValueKind::List &&
               clip->type->element->kind == ValueKind::Clip) {
        auto* list = const_cast<void*>(clip->in(*ch.manager));
        for (std::size_t i = 0; i < clip->type->size(list); ++i)
            if (auto& a = *static_cast<const AudioClip*>(clip->type->at(list, i)))
                names.push_back(a->name);
    } else {
        r.fail("a clip field named " + field, "none");
    }
    return names;
}

}  // namespace

void scene(Run& r, const ScenarioCommand& c) {
    const std::string& got = r.engine().activeSceneName();
    if (got != c.words[0]) r.fail("scene " + c.words[0], "scene " + got);
}

void exists(Run& r, const ScenarioCommand& c) {
    std::string why;
    // Uses resolve, not require, because a missing object is a valid answer here; `why` then tells
    // the reason when the line expected it to exist.
    const bool found = r.resolve(c.objects[0], why) != nullptr;
    if (found != (c.words[0] == "true"))
        r.fail(c.objects[0].text + " exists " + c.words[0], found ? "it exists" : why);
}

void active(Run& r, const ScenarioCommand& c) {
    // Judged by the state in the hierarchy, not the object's own flag; `dump` prints both.
    flag(r, "active", c.words[0], r.require(c.objects[0]).activeInHierarchy());
}

void interactable(Run& r, const ScenarioCommand& c) {
    SceneObject& o = r.require(c.objects[0]);
    // The pointer is null both when there is no Button and when it has no such bool field; either
    // way the line fails as having no button.
    const bool* i = fieldAs<bool>(componentNamed(o, "Button"), "interactable", ValueKind::Bool);
    if (!i) r.fail("a button on " + o.path(), "none");
    flag(r, "interactable", c.words[0], *i);
}

void enabled(Run& r, const ScenarioCommand& c) {
    SceneObject& o = r.require(c.objects[0]);
    const std::string& type = c.words[0];
    // Tells a misspelt type apart from a known one that this object lacks.
    if (!TypeCatalogue::global().find(type)) r.fail("a component type " + type, "none known");
    const Component* comp = componentNamed(o, type);
    if (!comp) r.fail("a " + type + " on " + o.path(), "none");
    flag(r, type + " enabled", c.words[1], comp->enabled());
}

void sprite(Run& r, const ScenarioCommand& c) {
    const Component& pic = picture(r, r.require(c.objects[0]));
    std::string want = c.words[0];
    // A dot and a capital first letter together mean a field: "Skins.current" is looked up, while
    // "icon.small" and "Panel" are taken as sprite names.
    if (want.find('.') != std::string::npos && std::isupper(static_cast<unsigned char>(want[0]))) {
        // Type.field: the name of the sprite held in that field.
        auto [f, at] = r.namedField(want);
        // Must come before the cast below, which trusts the field to hold a Sprite.
        if (f->type->kind != ValueKind::Sprite) r.fail("a sprite field " + want, f->type->name);
        want = spriteName(*static_cast<const Sprite*>(at));
    }
    const Sprite* s = fieldAs<Sprite>(&pic, "sprite", ValueKind::Sprite);
    const std::string got = s ? spriteName(*s) : "";
    if (got != want) r.fail("sprite " + want, "sprite " + (got.empty() ? "(none)" : got));
}

void alpha(Run& r, const ScenarioCommand& c) {
    const Color* col =
        fieldAs<Color>(&picture(r, r.require(c.objects[0])), "color", ValueKind::Color);
    // A picture without a colour passes null on, and pictureFloat reports it as "(none)".
    pictureFloat(r, c, "alpha", col ? &col->a : nullptr);
}

void fill(Run& r, const ScenarioCommand& c) {
    pictureFloat(
        r, c, "fill",
        fieldAs<float>(&picture(r, r.require(c.objects[0])), "fillAmount", ValueKind::Float));
}

void text(Run& r, const ScenarioCommand& c) {
    SceneObject& o = r.require(c.objects[0]);
    const std::string* got =
        fieldAs<std::string>(componentNamed(o, "Text"), "text", ValueKind::String);
    if (!got) r.fail("a text element on " + o.path(), "none");
    std::string want;  // "\n" stands for a line break
    for (std::size_t i = 0; i < c.words[0].size(); ++i) {
        // The word holds a backslash and an n as two characters; both are consumed, the second by
        // the extra ++i. At the last character only one is left to compare, so a lone trailing
        // backslash is kept as it is.
        if (c.words[0].compare(i, 2, "\\n") == 0) {
            want += '\n';
            ++i;
        } else {
            want += c.words[0][i];
        }
    }
    if (*got != want) r.fail("text \"" + c.words[0] + "\"", "text \"" + *got + "\"");
}

void same(Run& r, const ScenarioCommand& c) {
    SceneObject& a = r.require(c.objects[0]);
    SceneObject& b = r.require(c.objects[1]);
    // Compares identity, so two objects with equal names and values still fail.
    if (&a != &b) r.fail("the same object", a.path() + " and " + b.path());
}

void position(Run& r, const ScenarioCommand& c) {
    transformValue(r, c, 2);
}
void angle(Run& r, const ScenarioCommand& c) {
    transformValue(r, c, 1);
}
void scale(Run& r, const ScenarioCommand& c) {
    transformValue(r, c, 3);
}

void field(Run& r, const ScenarioCommand& c) {
    const std::string& name = c.words[0];
    auto [f, at] = r.namedField(name);
    // Turning the field into JSON lets one comparison serve fields of different types.
    const json got = writeValue(*f->type, at);
    json want;
    // The word is read as JSON first and as plain text only if that fails: 3 is a number, [1,2] an
    // array, hero a string. A bare 12 is therefore a number and does not match a string field
    // holding "12".
    try {
        want = json::parse(c.words[1]);
    } catch (const json::parse_error&) {
        want = c.words[1];
    }
    if (!jsonClose(got, want)) r.fail(name + " = " + want.dump(), name + " = " + got.dump());
}

void setting(Run& r, const ScenarioCommand& c) {
    const std::optional<int> got = r.host.readSetting(c.words[0]);
    // Compared as text so that "absent" can be expected like a value; a number must be written as
    // to_string prints it, 7 and not 07.
    const std::string shown = got ? std::to_string(*got) : "absent";
    if (shown != c.words[1]) r.fail(c.words[0] + " = " + c.words[1], c.words[0] + " = " + shown);
}

void log(Run& r, const ScenarioCommand& c) {
    logged(r, c, true);
}
void nolog(Run& r, const ScenarioCommand& c) {
    logged(r, c, false);
}

void sound(Run& r, const ScenarioCommand& c) {
    const std::string& name = c.words[0];
    const Channel ch = channel(r, name);
    const ScenarioHost::SourceState& s = ch.state;
    // "silent" is tested before any clip lookup, so it is never taken as a field name.
    if (c.words[1] == "silent") {
        if (s.playing)
            r.fail(name + " silent",
                   name + " playing " + (s.clip.empty() ? s.lastStarted : s.clip));
        return;
    }
    bool ok = false;
    // The word names a field of the sound service, not a clip; with a list, a match on any one of
    // its clips is enough.
    for (const auto& n : clipNames(r, ch, c.words[1])) {
        // Passes while the source's own clip sounds. The second test does not ask for playing, so
        // a short sound that ended before this line still counts.
        if (s.playing && s.clip == n) ok = true;
        // A channel that plays sounds once is judged by the last sound it started.
        if (!s.looping && s.lastStarted == n) ok = true;
    }
    // A source may sound a one-shot without having a clip; the last started sound is named then.
    const std::string found = !s.playing ? "silent" : (s.clip.empty() ? s.lastStarted : s.clip);
    if (!ok)
        r.fail(name + " playing " + c.words[1], name + " " + (found.empty() ? "silent" : found));
}

void volume(Run& r, const ScenarioCommand& c) {
    const float got = channel(r, c.words[0]).state.volume;
    if (std::fabs(got - std::stof(c.words[1])) > 0.001f)
        r.fail("volume " + c.words[1], "volume " + fmt(got));
}

void starts(Run& r, const ScenarioCommand& c) {
    // The count runs from launch, not from the previous line: after two plays, a check and a third
    // play, the next check must say 3.
    const int got = channel(r, c.words[0]).state.starts;
    if (got != std::stoi(c.words[1]))
        r.fail(c.words[1] + " starts", std::to_string(got) + " starts");
}

void timescale(Run& r, const ScenarioCommand& c) {
    const float got = r.engine().clock().timeScale();
    if (std::fabs(got - std::stof(c.words[0])) > 1e-4f)
        r.fail("time scale " + c.words[0], "time scale " + fmt(got));
}

void quit(Run& r, const ScenarioCommand& c) {
    flag(r, "quit asked", c.words[0], r.host.quitRequested());
}

void adShowing(Run& r, const ScenarioCommand& c) {
    const std::string got = r.host.advertShowing();
    if (got != c.words[0]) r.fail("advert showing: " + c.words[0], "advert showing: " + got);
}

void adRequests(Run& r, const ScenarioCommand& c) {
    // Also a running total, so earlier requests of that kind are included.
    const int got = r.host.adRequests(c.words[0]);
    if (got != std::stoi(c.words[1]))
        r.fail(c.words[1] + " " + c.words[0] + " requests",
               std::to_string(got) + " " + c.words[0] + " requests");
}

void adLastRequest(Run& r, const ScenarioCommand& c) {
    const std::string& kind = c.words[0];
    const std::string& want = c.words[1];
    auto extras = r.host.lastAdExtras(kind);
    // No value means no request was made; an empty map means one was made without extras, which
    // "no-extras" accepts.
    if (!extras) r.fail("a " + kind + " request", "none");
    std::string found;
    // The map is ordered by key, so the text shown is stable: b=2 and a=1 read "a=1,b=2".
    for (const auto& [k, val] : *extras)
        found += (found.empty() ? "" : ",") + k + "=" + val;
    if (found.empty()) found = "no-extras";
    bool ok = extras->empty();
    if (want != "no-extras") {
        // Splits at the first '=', so "k=a=b" asks for key k with value "a=b". Only that pair is
        // checked; further extras do not matter.
        const auto eq = want.find('=');
        auto it = extras->find(want.substr(0, eq));
        ok = it != extras->end() && it->second == want.substr(eq + 1);
    }
    if (!ok) r.fail("last " + kind + " request with " + want, found);
}

void adConsent(Run& r, const ScenarioCommand& c) {
    flag(r, "mediation consent", c.words[0], r.host.adConsent());
}

}  // namespace engine::scenario::expectations
