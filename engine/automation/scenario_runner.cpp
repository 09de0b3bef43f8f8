#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/automation/scenario.h"
#include "engine/content/value_io.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

using nlohmann::json;

struct Stop {};  // unwinds out of a failing command once the failure has been printed

std::string fmt(float v) {
    std::ostringstream s;
    s << std::setprecision(6) << v;
    return s.str();
}

std::string fmt(Vec3 v, int n) {
    std::string out = fmt(v.x) + " " + fmt(v.y);
    if (n == 3) out += " " + fmt(v.z);
    return out;
}

std::string argumentText(const MethodArg& a) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "";
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, float>)
                return fmt(v);
            else
                return std::to_string(v);
        },
        a);
}

// A component of the object whose type has the given name.
Component* componentNamed(SceneObject& o, std::string_view type) {
    const TypeInfo* t = TypeCatalogue::global().find(type);
    return t ? o.find(*t) : nullptr;
}

template <class T>
const T* fieldOf(const Component* c, std::string_view field, ValueKind kind) {
    if (!c) return nullptr;
    const FieldInfo* f = c->typeInfo().findField(field);
    if (!f || f->type->kind != kind) return nullptr;
    return static_cast<const T*>(f->in(*c));
}

// The picture of an object: its UI image first, else its sprite renderer.
const Component* pictureOf(SceneObject& o) {
    if (Component* c = componentNamed(o, "Image")) return c;
    return componentNamed(o, "SpriteRenderer");
}

// The first component of that type in the loaded scenes, inactive objects included.
Component* firstOfType(const Engine& e, const TypeInfo& t) {
    Component* found = nullptr;
    e.forEachObject(
        [&](SceneObject& o) {
            if (!found) found = o.find(t);
        },
        true);
    return found;
}

bool jsonClose(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-4;
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonClose(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace

ScenarioRunner::ScenarioRunner(ScenarioHost& host, std::ostream& out, std::string soundService)
    : host_(host), out_(out), soundService_(std::move(soundService)) {}

ScenarioRunner::Result ScenarioRunner::runSource(const std::string& source) {
    std::vector<ScenarioCommand> commands;
    try {
        commands = parseScenario(source);
    } catch (const ScenarioSyntaxError& e) {
        out_ << "line " << e.line << ": " << e.text << "\n  malformed: " << e.message << "\n";
        return Malformed;
    }
    return run(commands);
}

ScenarioRunner::Result ScenarioRunner::run(const std::vector<ScenarioCommand>& commands) {
    Engine& e = host_.engine();
    for (const auto& c : commands) {
        if (!launched_ && c.verb != "setting") {
            host_.launch();
            launched_ = true;
            logStart_ = e.log().nextSequence();
        }
        try {
            execute(c);
        } catch (const Stop&) {
            return Failed;
        } catch (const std::exception& ex) {
            out_ << "line " << c.line << ": " << c.text << "\n  error: " << ex.what() << "\n";
            return Failed;
        }
        current_ = nullptr;
    }
    if (!launched_) host_.launch();
    return Passed;
}

void ScenarioRunner::fail(std::string expected, std::string found) {
    out_ << "line " << current_->line << ": " << current_->text << "\n  expected: " << expected
         << "\n  found: " << found << "\n";
    throw Stop{};
}

void ScenarioRunner::frames(long n) {
    for (long i = 0; i < n; ++i)
        host_.engine().runFrame(Clock::kHeadlessFrame);
}

SceneObject* ScenarioRunner::resolve(const ObjectSpec& spec, std::string& why) {
    Engine& e = host_.engine();
    switch (spec.kind) {
        case ObjectSpec::Kind::Path: {
            SceneObject* o = e.find(spec.path);
            if (!o) why = "no object at " + spec.path;
            return o;
        }
        case ObjectSpec::Kind::Mark: {
            auto it = marks_.find(spec.mark);
            if (it == marks_.end()) {
                why = "no mark named " + spec.mark;
                return nullptr;
            }
            SceneObject* o = it->second.object.get();
            if (!o) why = "the object marked " + spec.mark + " is gone";
            return o;
        }
        case ObjectSpec::Kind::Bound: {
            SceneObject* first = nullptr;
            SceneObject* firstInteractable = nullptr;
            e.forEachObject(
                [&](SceneObject& o) {
                    if (firstInteractable) return;
                    bool bound = false;
                    for (const auto& c : o.components()) {
                        for (const char* field : {"onClick", "onPress"}) {
                            const FieldInfo* f = c->typeInfo().findField(field);
                            if (!f || f->type->kind != ValueKind::List ||
                                f->type->element->kind != ValueKind::Binding)
                                continue;
                            auto* list = const_cast<void*>(f->in(*c));
                            for (std::size_t i = 0; i < f->type->size(list); ++i) {
                                const auto& b = *static_cast<const Binding*>(f->type->at(list, i));
                                if (b.type == spec.type && b.method == spec.member &&
                                    (!spec.argument || argumentText(b.argument) == *spec.argument))
                                    bound = true;
                            }
                        }
                    }
                    if (!bound) return;
                    if (!first) first = &o;
                    const bool* interactable =
                        fieldOf<bool>(componentNamed(o, "Button"), "interactable", ValueKind::Bool);
                    if (!interactable || *interactable) firstInteractable = &o;
                },
                false);
            SceneObject* o = firstInteractable ? firstInteractable : first;
            if (!o) why = "no active UI element is bound to " + spec.type + "." + spec.member;
            return o;
        }
        case ObjectSpec::Kind::Field: {
            const TypeInfo* t = TypeCatalogue::global().find(spec.type);
            if (!t) {
                why = "no script type " + spec.type;
                return nullptr;
            }
            const FieldInfo* f = t->findField(spec.member);
            if (!f) {
                why = "no field " + spec.member + " on " + spec.type;
                return nullptr;
            }
            Component* owner = nullptr;
            if (spec.base) {
                SceneObject* baseObject = resolve(*spec.base, why);
                if (!baseObject) return nullptr;
                owner = baseObject->find(*t);
                if (!owner) {
                    why = baseObject->path() + " has no " + spec.type;
                    return nullptr;
                }
            } else if (!f->isStatic) {
                owner = firstOfType(e, *t);
                if (!owner) {
                    why = "no " + spec.type + " in the loaded scenes";
                    return nullptr;
                }
            }
            const TypeDesc* d = f->type;
            void* at = f->address(owner);
            if (d->kind == ValueKind::List) {
                if (!spec.index) {
                    why = spec.type + "." + spec.member + " is a list: give an index";
                    return nullptr;
                }
                if (*spec.index < 0 || static_cast<std::size_t>(*spec.index) >= d->size(at)) {
                    why = spec.type + "." + spec.member + " has " + std::to_string(d->size(at)) +
                          " elements";
                    return nullptr;
                }
                at = d->at(at, static_cast<std::size_t>(*spec.index));
                d = d->element;
            }
            if (d->kind != ValueKind::ObjectRef && d->kind != ValueKind::ComponentRef) {
                why = spec.type + "." + spec.member + " does not hold an object";
                return nullptr;
            }
            SceneObject* o = d->refTarget(at);
            if (!o) {
                why = spec.type + "." + spec.member + " is empty";
                return nullptr;
            }
            for (const std::string& step : spec.tail) {
                SceneObject* next = nullptr;
                if (!step.empty() && std::all_of(step.begin(), step.end(), ::isdigit)) {
                    std::size_t k = std::stoul(step);
                    if (k < o->childCount()) next = &o->child(k);
                } else {
                    next = o->findChild(step);
                }
                if (!next) {
                    why = o->path() + " has no child " + step;
                    return nullptr;
                }
                o = next;
            }
            return o;
        }
    }
    return nullptr;
}

std::pair<const FieldInfo*, void*> ScenarioRunner::namedField(const std::string& name) {
    const auto dot = name.find('.');
    const TypeInfo* t = TypeCatalogue::global().find(name.substr(0, dot));
    const FieldInfo* f =
        t && dot != std::string::npos ? t->findField(name.substr(dot + 1)) : nullptr;
    if (!f) fail("a field " + name, "no such field");
    Component* owner = nullptr;
    if (!f->isStatic) {
        owner = firstOfType(host_.engine(), *t);
        if (!owner) fail("a " + t->name + " in the loaded scenes", "none");
    }
    return {f, f->address(owner)};
}

SceneObject& ScenarioRunner::require(const ObjectSpec& spec) {
    std::string why;
    if (SceneObject* o = resolve(spec, why)) return *o;
    fail("an object " + spec.text, why);
}

void ScenarioRunner::execute(const ScenarioCommand& c) {
    current_ = &c;
    const auto& w = c.words;
    auto num = [&](std::size_t i) { return std::stof(w[i]); };
    if (c.verb == "setting") {
        host_.writeSetting(w[0], std::stoi(w[1]));
    } else if (c.verb == "wait") {
        frames(std::lround(num(0) / Clock::kHeadlessFrame));
    } else if (c.verb == "frames") {
        frames(std::stol(w[0]));
    } else if (c.verb == "network") {
        host_.setNetwork(w[0]);
    } else if (c.verb == "ads") {
        if (w[0] == "fill")
            host_.setAdFill(w[1] == "on");
        else
            host_.setAdLatency(num(1));
    } else if (c.verb == "tap") {
        Vec2 p = host_.screenPointOf(require(c.objects[0]));
        host_.pointerDown(p);
        frames(1);
        host_.pointerUp(p);
        frames(1);
        pointer_ = p;
        pointerHeld_ = false;
    } else if (c.verb == "press") {
        pointer_ = host_.screenPointOf(require(c.objects[0]));
        host_.pointerDown(pointer_);
        pointerHeld_ = true;
        frames(1);
    } else if (c.verb == "move" || c.verb == "drag") {
        std::size_t target = 0;
        if (c.verb == "drag") {
            pointer_ = host_.screenPointOf(require(c.objects[0]));
            host_.pointerDown(pointer_);
            pointerHeld_ = true;
            frames(1);
            target = 1;
        }
        if (!pointerHeld_) fail("the pointer held (press first)", "the pointer up");
        const Vec2 from = pointer_;
        const long n = std::max(1L, std::lround(num(0) / Clock::kHeadlessFrame));
        for (long i = 1; i <= n; ++i) {
            // The goal is looked up every frame: it may be moving.
            Vec2 to = host_.screenPointOf(require(c.objects[target]));
            float t = static_cast<float>(i) / static_cast<float>(n);
            pointer_ = from + (to - from) * t;
            host_.pointerMove(pointer_);
            frames(1);
        }
        if (c.verb == "drag") {
            host_.pointerUp(pointer_);
            pointerHeld_ = false;
            frames(1);
        }
    } else if (c.verb == "release") {
        host_.pointerUp(pointer_);
        pointerHeld_ = false;
        frames(1);
    } else if (c.verb == "key") {
        host_.backKey();
        frames(1);
    } else if (c.verb == "ad") {
        bool ok = w[0] == "watch" ? host_.watchAdvert() : host_.closeAdvert();
        if (!ok) fail("an advert on screen", "none");
        frames(1);
    } else if (c.verb == "mark") {
        SceneObject& o = require(c.objects[0]);
        marks_[w[0]] = {Ref<SceneObject>(o), o.transform().position(),
                        o.transform().localEulerAngles(), o.transform().localScale()};
    } else if (c.verb == "screenshot") {
        std::string error;
        if (!host_.screenshot(w[0], error)) fail("a screenshot in " + w[0], error);
    } else if (c.verb == "dump") {
        SceneObject& o = require(c.objects[0]);
        const Transform& t = o.transform();
        out_ << "dump " << o.path() << ": active " << (o.activeSelf() ? "true" : "false")
             << ", in hierarchy " << (o.activeInHierarchy() ? "true" : "false") << "\n  position "
             << fmt(t.position(), 3) << "\n  angles " << fmt(t.localEulerAngles(), 3)
             << "\n  scale " << fmt(t.localScale(), 3) << "\n";
        if (const Component* pic = pictureOf(o)) {
            if (auto* s = fieldOf<Sprite>(pic, "sprite", ValueKind::Sprite))
                out_ << "  sprite " << spriteName(*s) << "\n";
            if (auto* col = fieldOf<Color>(pic, "color", ValueKind::Color))
                out_ << "  colour " << fmt(col->r) << " " << fmt(col->g) << " " << fmt(col->b)
                     << " " << fmt(col->a) << "\n";
        }
        for (const auto& comp : o.components()) {
            out_ << "  " << comp->typeName() << (comp->enabled() ? "" : " (disabled)") << "\n";
            for (const FieldInfo* f : comp->typeInfo().allFields())
                out_ << "    " << f->name << " = " << writeValue(*f->type, f->in(*comp)).dump()
                     << "\n";
        }
    } else {
        expectation(c);
    }
}

void ScenarioRunner::expectation(const ScenarioCommand& c) {
    Engine& e = host_.engine();
    const auto& w = c.words;
    const std::string& v = c.verb;
    auto boolWord = [](const std::string& s) { return s == "true"; };
    auto show = [](bool b) { return std::string(b ? "true" : "false"); };
    if (v == "expect scene") {
        if (e.activeSceneName() != w[0]) fail("scene " + w[0], "scene " + e.activeSceneName());
    } else if (v == "expect exists") {
        std::string why;
        bool exists = resolve(c.objects[0], why) != nullptr;
        if (exists != boolWord(w[0]))
            fail(c.objects[0].text + " exists " + w[0], exists ? "it exists" : why);
    } else if (v == "expect active") {
        bool a = require(c.objects[0]).activeInHierarchy();
        if (a != boolWord(w[0])) fail("active " + w[0], "active " + show(a));
    } else if (v == "expect interactable") {
        SceneObject& o = require(c.objects[0]);
        const bool* i = fieldOf<bool>(componentNamed(o, "Button"), "interactable", ValueKind::Bool);
        if (!i) fail("a button on " + o.path(), "none");
        if (*i != boolWord(w[0])) fail("interactable " + w[0], "interactable " + show(*i));
    } else if (v == "expect sprite" || v == "expect alpha" || v == "expect fill") {
        SceneObject& o = require(c.objects[0]);
        const Component* pic = pictureOf(o);
        if (!pic) fail("an image or sprite on " + o.path(), "none");
        if (v == "expect sprite") {
            std::string want = w[0];
            if (auto dot = want.find('.'); dot != std::string::npos && !want.empty() &&
                                           std::isupper(static_cast<unsigned char>(want[0]))) {
                // Type.field: the name of the sprite held in that field.
                auto [f, at] = namedField(want);
                if (f->type->kind != ValueKind::Sprite)
                    fail("a sprite field " + want, f->type->name);
                want = spriteName(*static_cast<const Sprite*>(at));
            }
            const Sprite* s = fieldOf<Sprite>(pic, "sprite", ValueKind::Sprite);
            std::string got = s ? spriteName(*s) : "";
            if (got != want) fail("sprite " + want, "sprite " + (got.empty() ? "(none)" : got));
        } else if (v == "expect alpha") {
            const Color* col = fieldOf<Color>(pic, "color", ValueKind::Color);
            float want = std::stof(w[0]);
            if (!col || std::fabs(col->a - want) > 0.001f)
                fail("alpha " + w[0], "alpha " + (col ? fmt(col->a) : "(none)"));
        } else {
            const float* f = fieldOf<float>(pic, "fillAmount", ValueKind::Float);
            float want = std::stof(w[0]);
            if (!f || std::fabs(*f - want) > 0.001f)
                fail("fill " + w[0], "fill " + (f ? fmt(*f) : "(none)"));
        }
    } else if (v == "expect same") {
        SceneObject& a = require(c.objects[0]);
        SceneObject& b = require(c.objects[1]);
        if (&a != &b) fail("the same object", a.path() + " and " + b.path());
    } else if (v == "expect position" || v == "expect angle" || v == "expect scale") {
        SceneObject& o = require(c.objects[0]);
        const Transform& t = o.transform();
        const int n = v == "expect position" ? 2 : v == "expect angle" ? 1 : 3;
        Vec3 got = n == 2 ? t.position() : n == 1 ? t.localEulerAngles() : t.localScale();
        Vec3 want{};
        if (w[0][0] == '$') {
            auto it = marks_.find(w[0].substr(1));
            if (it == marks_.end()) fail("a mark named " + w[0].substr(1), "none");
            want = n == 2 ? it->second.position : n == 1 ? it->second.angles : it->second.scale;
        } else if (n == 1) {
            want.z = std::stof(w[0]);
        } else {
            want = {std::stof(w[0]), std::stof(w[1]), n == 3 ? std::stof(w[2]) : 0};
        }
        if (n == 1) {
            float d = std::fabs(normalizeAngle(got.z) - normalizeAngle(want.z));
            d = std::min(d, 360 - d);
            if (d > 0.01f) fail("angle " + fmt(want.z), "angle " + fmt(got.z));
        } else {
            bool ok = std::fabs(got.x - want.x) <= 0.001f && std::fabs(got.y - want.y) <= 0.001f &&
                      (n == 2 || std::fabs(got.z - want.z) <= 0.001f);
            std::string what = n == 2 ? "position " : "scale ";
            if (!ok) fail(what + fmt(want, n), what + fmt(got, n));
        }
    } else if (v == "expect field") {
        const std::string& name = w[0];
        auto [f, at] = namedField(name);
        json got = writeValue(*f->type, at);
        json want;
        try {
            want = json::parse(w[1]);
        } catch (const json::parse_error&) {
            want = w[1];
        }
        if (!jsonClose(got, want)) fail(name + " = " + want.dump(), name + " = " + got.dump());
    } else if (v == "expect setting") {
        std::optional<int> got = host_.readSetting(w[0]);
        std::string shown = got ? std::to_string(*got) : "absent";
        if (shown != w[1]) fail(w[0] + " = " + w[1], w[0] + " = " + shown);
    } else if (v == "expect log" || v == "expect nolog") {
        bool has = e.log().contains(w[0], logStart_);
        bool want = v == "expect log";
        if (has != want)
            fail((want ? "a log line containing \"" : "no log line containing \"") + w[0] + "\"",
                 has ? "there is one" : "none");
    } else if (v == "expect sound" || v == "expect volume" || v == "expect starts") {
        const TypeInfo* t = TypeCatalogue::global().find(soundService_);
        const FieldInfo* instance = t ? t->findField("instance") : nullptr;
        SceneObject* service = instance && instance->isStatic
                                   ? instance->type->refTarget(instance->address(nullptr))
                                   : nullptr;
        Component* manager = service ? service->find(*t) : nullptr;
        if (!manager) fail("a registered " + soundService_, "none");
        const FieldInfo* channel = t->findField(w[0]);
        if (!channel || channel->type->kind != ValueKind::ComponentRef)
            fail("a channel named " + w[0], "none");
        SceneObject* sourceObject = channel->type->refTarget(channel->in(*manager));
        Component* source =
            sourceObject ? sourceObject->find(channel->type->componentType()) : nullptr;
        if (!source) fail("the channel " + w[0] + " set", "empty");
        ScenarioHost::SourceState s = host_.sourceState(*source);
        if (v == "expect volume") {
            if (std::fabs(s.volume - std::stof(w[1])) > 0.001f)
                fail("volume " + w[1], "volume " + fmt(s.volume));
        } else if (v == "expect starts") {
            if (s.starts != std::stoi(w[1]))
                fail(w[1] + " starts", std::to_string(s.starts) + " starts");
        } else if (w[1] == "silent") {
            if (s.playing)
                fail(w[0] + " silent",
                     w[0] + " playing " + (s.clip.empty() ? s.lastStarted : s.clip));
        } else {
            const FieldInfo* clip = t->findField(w[1]);
            std::vector<std::string> names;
            if (clip && clip->type->kind == ValueKind::Clip) {
                if (auto& a = *static_cast<const AudioClip*>(clip->in(*manager)))
                    names.push_back(a->name);
            } else if (clip && clip->type->kind == ValueKind::List &&
                       clip->type->element->kind == ValueKind::Clip) {
                auto* list = const_cast<void*>(clip->in(*manager));
                for (std::size_t i = 0; i < clip->type->size(list); ++i)
                    if (auto& a = *static_cast<const AudioClip*>(clip->type->at(list, i)))
                        names.push_back(a->name);
            } else {
                fail("a clip field named " + w[1], "none");
            }
            bool ok = false;
            for (const auto& n : names) {
                if (s.playing && s.clip == n) ok = true;
                // A channel that plays sounds once is judged by the last sound it started.
                if (!s.looping && s.lastStarted == n) ok = true;
            }
            std::string found = !s.playing ? "silent" : (s.clip.empty() ? s.lastStarted : s.clip);
            if (!ok)
                fail(w[0] + " playing " + w[1], w[0] + " " + (found.empty() ? "silent" : found));
        }
    } else if (v == "expect timescale") {
        float got = e.clock().timeScale();
        if (std::fabs(got - std::stof(w[0])) > 1e-4f)
            fail("time scale " + w[0], "time scale " + fmt(got));
    } else if (v == "expect ad showing") {
        // The words after "expect ad" begin with the sub-command itself.
        std::string got = host_.advertShowing();
        if (got != w[1]) fail("advert showing: " + w[1], "advert showing: " + got);
    } else if (v == "expect ad requests") {
        int got = host_.adRequests(w[1]);
        if (got != std::stoi(w[2]))
            fail(w[2] + " " + w[1] + " requests", std::to_string(got) + " " + w[1] + " requests");
    } else if (v == "expect ad last-request") {
        auto extras = host_.lastAdExtras(w[1]);
        if (!extras) fail("a " + w[1] + " request", "none");
        std::string found;
        for (const auto& [k, val] : *extras)
            found += (found.empty() ? "" : ",") + k + "=" + val;
        if (found.empty()) found = "no-extras";
        bool ok = w[2] == "no-extras" ? extras->empty()
                                      : (extras->count("npa") && extras->at("npa") == "1");
        if (!ok) fail("last " + w[1] + " request with " + w[2], found);
    } else {
        fail("a known command", v);
    }
}

}  // namespace engine
