/*
 * Moves values between JSON and reflected C++ memory, with a TypeDesc choosing the conversion at
 * each level. ValueReader::read checks the JSON, writes the result straight to the given address
 * and calls itself for list elements and record fields; the first mismatch throws with the JSON
 * pointer reached so far. Object and component references given as text are not looked up here:
 * they are queued in the reader's pending list with a ValueSite, the route from a component's
 * field down to the value. ValueSite::locate later turns that route into an address, so it must
 * run while the component exists. writeValue goes the other way, from memory to JSON.
 */
#include "engine/content/value_io.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/content/asset_catalogue.h"
#include "engine/content/content_error.h"
#include "engine/core/binding.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

using nlohmann::json;

namespace {

// An engine, and so its log, is reachable only through an object; without one the asset lookups
// below are handed a null log.
Log* logOf(SceneObject* from) {
    return from ? &from->engine().log() : nullptr;
}

// Completes the sentence "expected ..., found ..." built in read, so each text has to list the
// forms that the matching case of read accepts. A kind added to one needs adding to the other.
std::string expectedOf(const TypeDesc& t) {
    switch (t.kind) {
        case ValueKind::Bool:
            return "true or false";
        case ValueKind::Int:
            return "a whole number";
        case ValueKind::Float:
            return "a number";
        case ValueKind::String:
            return "a text";
        case ValueKind::Vec2:
            return "[x, y]";
        case ValueKind::Vec3:
            return "[x, y, z] (or [x, y])";
        case ValueKind::Color:
            return "[r, g, b, a] (or [r, g, b], or \"#rrggbb(aa)\")";
        case ValueKind::Enum:
            // Joins the value names with commas, so an enum with values Left and Right gives "one
            // of Left, Right".
            return "one of " + [&] {
                std::string s;
                for (const auto& [n, v] : t.enumeration().values)
                    s += (s.empty() ? "" : ", ") + n;
                return s;
            }();
        case ValueKind::Sprite:
            return "a sprite name (or null)";
        case ValueKind::Clip:
            return "a sound name (or null)";
        case ValueKind::ObjectRef:
            return "an object path (or null)";
        case ValueKind::ComponentRef:
            return "a path to an object with a " + t.componentType().name;
        case ValueKind::List:
            return "a list of " + t.element->name;
        case ValueKind::Record:
            return "an object with the fields of " + t.record().name;
        case ValueKind::Binding:
            return "{\"target\": path, \"type\": script, \"method\": name}";
    }
    // Reached only if the kind is none of the listed ones. The switch has no default, which lets
    // compilers warn when a new kind is not handled.
    return "?";
}

// The length is checked before anything is written, so `out` needs room for `max` floats. Entries
// beyond a shorter list keep what the caller put there: [3, 4] read as a Vec3 leaves z at its
// preset 0. On a bad element the earlier ones are already overwritten, so the result must be
// dropped.
bool readFloats(const json& v, float* out, std::size_t min, std::size_t max) {
    if (!v.is_array() || v.size() < min || v.size() > max) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto f = floatNumber(v[i]);
        if (!f) return false;
        out[i] = *f;
    }
    return true;
}

// A whole number that fits an int.
std::optional<int> intNumber(const json& v) {
    // Empty both for a value that is not whole and for one out of range; read tells the two apart
    // afterwards to choose its message.
    const auto n = wholeNumber(v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

// Up to `budget` characters of a value's text; never deeper than the budget either.
void describeInto(const json& v, std::string& out, std::size_t budget) {
    // Each nested list or object adds its opening bracket before going deeper, so this check also
    // bounds the recursion: with a budget of 61, at most 61 levels are entered.
    if (out.size() >= budget) return;
    if (v.is_array() || v.is_object()) {
        out += v.is_array() ? '[' : '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() < budget; ++it) {
            if (!first) out += ',';
            first = false;
            // Dumping the key as a JSON value gives it quotes and escapes, as it would have in the
            // file.
            if (v.is_object()) out += json(it.key()).dump() + ":";
            describeInto(*it, out, budget);
        }
        // Closing brackets are added even when the loop stopped early, and a long text below is
        // added whole, so the result can exceed the budget. describeJson does the final cut.
        out += v.is_array() ? ']' : '}';
    } else {
        out += v.dump();
    }
}

// Takes exactly #rrggbb or #rrggbbaa, in either letter case. "#ff8000" gives the bytes 255, 128
// and 0, stored as 1.0, about 0.502 and 0.0, with alpha 1.0. `c` is left alone when the text is
// refused.
bool readHexColor(const std::string& s, Color& c) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Two hex digits starting at `at`, or -1 if either is not a digit; -1 cannot clash with a real
    // byte, which is 0 to 255.
    auto byte = [&](std::size_t at) -> int {
        int v = 0;
        for (std::size_t i = at; i < at + 2; ++i) {
            char ch = s[i];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    };
    // Position 7 is read only in the nine character form; the shorter one has no such digits and
    // counts as opaque.
    int r = byte(1), g = byte(3), b = byte(5), a = s.size() == 9 ? byte(7) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return false;
    c = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return true;
}

}  // namespace

// Goes by how the number was stored, not by its value: 3 is "a whole number" but 3.0 is "a
// number".
std::string jsonKind(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "a whole number";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a text";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// Judged by the stored form, so 3.0 is refused even though it has no fraction.
std::optional<std::int64_t> wholeNumber(const json& v) {
    // The library also reports unsigned numbers as integers, so they have to be tested first.
    // Otherwise a value above the signed 64-bit maximum would reach the plain conversion below and
    // come out as a different number.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    return std::nullopt;
}

// Whole numbers are accepted too, so 5 reads as 5.0. The range is tested on the double because
// converting one that a float cannot hold, such as 1e39, is undefined.
std::optional<float> floatNumber(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

std::string describeJson(const json& v) {
    std::string s;
    // One more than the 60 characters allowed, so that a text that was cut short can be told from
    // one that just fits. A longer one becomes 57 characters plus "...", again 60.
    describeInto(v, s, 61);
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// Always throws. The checks in read depend on that: they use the value right after a failed test
// would have called this.
void ValueReader::fail(const std::string& pointer, const std::string& message) const {
    throw ContentError(file, pointer, message);
}

// Follows the steps through the live value on each call instead of keeping an address, as an
// address inside a list can go stale when the list is resized. Null when the component is gone,
// when the site has no field, or when an index no longer fits.
void* ValueSite::locate() const {
    Component* c = component.get();
    if (!c || !field) return nullptr;
    void* at = field->in(*c);
    const TypeDesc* t = field->type;
    // `at` and `t` move together: after each step `t` describes the value that `at` points to.
    // Steps {Index 2, RecordField f} lead from a list to its third element and then to field f of
    // that record.
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Index:
                if (t->kind != ValueKind::List || s.index >= t->size(at)) return nullptr;
                at = t->at(at, s.index);
                t = t->element;
                break;
            case Step::RecordField:
                at = s.field->address(at);
                t = s.field->type;
                break;
            // Assumes the value reached is a Binding, which is not checked here; read adds this
            // step only to the site of a Binding.
            case Step::BindingTarget:
                at = &static_cast<Binding*>(at)->target;
                t = &typeDesc<Ref<SceneObject>>();
                break;
        }
    }
    return at;
}

// The same walk as locate over types alone, so it needs no live component and checks no list
// sizes. Null for a site without a field, or when a step leads to no type.
const TypeDesc* ValueSite::type() const {
    const TypeDesc* t = field ? field->type : nullptr;
    for (const Step& s : steps) {
        if (!t) return nullptr;
        switch (s.kind) {
            case Step::Index:
                t = t->element;
                break;
            case Step::RecordField:
                t = s.field->type;
                break;
            case Step::BindingTarget:
                t = &typeDesc<Ref<SceneObject>>();
                break;
        }
    }
    return t;
}

// `at` is where to write now and `site` describes the same place for later use; only references
// and binding targets store the site, so a caller reading plain values such as vectors may pass an
// empty one. `from` is the object that relative paths start at, and also leads to the log. Writing
// happens as reading goes, so a fault deep in a list or record leaves the earlier parts already
// changed.
void ValueReader::read(const ValueSite& site, const TypeDesc& t, void* at, const json& v,
                       const std::string& ptr, SceneObject* from) {
    // Ends in fail and so never returns, which is why the cases can dereference their result on
    // the next line.
    auto wrong = [&] { fail(ptr, "expected " + expectedOf(t) + ", found " + describeJson(v)); };
    switch (t.kind) {
        case ValueKind::Bool:
            if (!v.is_boolean()) wrong();
            *static_cast<bool*>(at) = v.get<bool>();
            return;
        case ValueKind::Int: {
            const auto n = intNumber(v);
            // A whole number that does not fit gets the range spelled out: 2147483648 ends here,
            // while 1.5 or a text goes on to the general message.
            if (!n && v.is_number_integer())
                fail(ptr, "expected a whole number from -2147483648 to 2147483647, found " +
                              describeJson(v));
            if (!n) wrong();
            *static_cast<int*>(at) = *n;
            return;
        }
        case ValueKind::Float: {
            const auto f = floatNumber(v);
            // Separates a number too large for a float, such as 1e39, from a value that is no
            // number at all.
            if (!f && v.is_number())
                fail(ptr, "expected a number within float range, found " + describeJson(v));
            if (!f) wrong();
            *static_cast<float*>(at) = *f;
            return;
        }
        case ValueKind::String:
            if (!v.is_string()) wrong();
            *static_cast<std::string*>(at) = v.get<std::string>();
            return;
        case ValueKind::Vec2: {
            float f[2] = {0, 0};
            if (!readFloats(v, f, 2, 2)) wrong();
            *static_cast<Vec2*>(at) = {f[0], f[1]};
            return;
        }
        case ValueKind::Vec3: {
            float f[3] = {0, 0, 0};
            if (!readFloats(v, f, 2, 3)) wrong();
            *static_cast<Vec3*>(at) = {f[0], f[1], f[2]};
            return;
        }
        case ValueKind::Color: {
            Color c;
            if (v.is_string()) {
                if (!readHexColor(v.get<std::string>(), c)) wrong();
            } else {
                // Presets alpha to 1 for a list of three. List entries are stored as given, on the
                // scale where 1 is full, not as 0 to 255 bytes.
                float f[4] = {1, 1, 1, 1};
                if (!readFloats(v, f, 3, 4)) wrong();
                c = {f[0], f[1], f[2], f[3]};
            }
            *static_cast<Color*>(at) = c;
            return;
        }
        case ValueKind::Enum: {
            const EnumInfo& e = t.enumeration();
            // Accepts the name or the number behind it, but a number must belong to a named value,
            // so an enum field never receives a value outside its declared set from here.
            if (v.is_string()) {
                const int* value = e.valueOf(v.get<std::string>());
                if (!value) wrong();
                t.enumSet(at, *value);
            } else if (const auto n = intNumber(v)) {
                if (!e.nameOf(*n)) wrong();
                t.enumSet(at, *n);
            } else {
                wrong();
            }
            return;
        }
        case ValueKind::Sprite: {
            if (v.is_null()) {
                *static_cast<Sprite*>(at) = nullptr;
                return;
            }
            if (!v.is_string()) wrong();
            // Without a catalogue no name can be resolved, so any name is an error; null was
            // already handled above and still works.
            if (!assets) fail(ptr, "unknown sprite '" + v.get<std::string>() + "'");
            // A missing picture is one error line and a placeholder: the scene still loads.
            *static_cast<Sprite*>(at) =
                assets->spriteOrPlaceholder(v.get<std::string>(), file + ": " + ptr, logOf(from));
            return;
        }
        case ValueKind::Clip: {
            if (v.is_null()) {
                *static_cast<AudioClip*>(at) = nullptr;
                return;
            }
            if (!v.is_string()) wrong();
            const std::string name = v.get<std::string>();
            if (!assets) fail(ptr, "unknown sound '" + name + "'");
            // A missing sound is one error line and silence: the scene still loads.
            *static_cast<AudioClip*>(at) =
                assets->clipOrSilence(name, file + ": " + ptr, logOf(from));
            return;
        }
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef:
            // Null clears the reference at once, as there is nothing to look up.
            if (v.is_null()) {
                t.refAssign(at, nullptr);
                return;
            }
            if (!v.is_string()) wrong();
            // A path may name an object that is built later, so only the request is stored. The
            // field keeps its present value until the entry is resolved. The pointer and file go
            // along so that a later failure can still name its place.
            pending.push_back({site, v.get<std::string>(), from, ptr, file});
            return;
        case ValueKind::List: {
            if (!v.is_array()) wrong();
            // The size has to be set before the loop takes element addresses, since resizing may
            // move the elements. An empty JSON list empties the field.
            t.resize(at, v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                // Each element gets its own copy of the route, so the steps of one never end up in
                // the next.
                ValueSite inner = site;
                inner.steps.push_back({ValueSite::Step::Index, i, nullptr});
                read(inner, *t.element, t.at(at, i), v[i], ptr + "/" + std::to_string(i), from);
            }
            return;
        }
        case ValueKind::Record: {
            if (!v.is_object()) wrong();
            const RecordInfo& r = t.record();
            // Goes through the keys in the JSON, not the fields of the type, so fields left out
            // keep their values.
            for (const auto& [key, value] : v.items()) {
                const FieldInfo* f = r.findField(key);
                if (!f) {
                    std::string known;
                    for (const auto& rf : r.fields)
                        known += (known.empty() ? "" : ", ") + rf.name;
                    // The pointer includes the offending key, and the message lists every field
                    // name to help find a misspelling.
                    fail(ptr + "/" + key,
                         "unknown field '" + key + "' of " + r.name + "; known: " + known);
                }
                ValueSite inner = site;
                inner.steps.push_back({ValueSite::Step::RecordField, 0, f});
                read(inner, *f->type, f->address(at), value, ptr + "/" + key, from);
            }
            return;
        }
        case ValueKind::Binding: {
            if (!v.is_object()) wrong();
            auto& b = *static_cast<Binding*>(at);
            // Checked before anything is stored: all three must be present as texts, so a null
            // target is refused here, unlike a null in a plain object reference.
            for (const char* key : {"target", "type", "method"})
                if (!v.contains(key) || !v[key].is_string())
                    fail(ptr + "/" + key, std::string("a binding needs \"") + key + "\" as a text");
            for (const auto& [key, value] : v.items())
                if (key != "target" && key != "type" && key != "method" && key != "argument")
                    fail(ptr + "/" + key,
                         "unknown key '" + key + "' in a binding (target, type, method, argument)");
            b.type = v["type"].get<std::string>();
            b.method = v["method"].get<std::string>();
            // Clears an argument from an earlier read, so a binding without the key does not keep
            // the old one.
            b.argument = {};
            if (v.contains("argument")) {
                // The order of the tests matters: whole numbers are tried as int before float. One
                // too large for an int, such as 3000000000, is refused instead of being turned
                // into a float, which could silently round it.
                const json& a = v["argument"];
                if (a.is_string())
                    b.argument = a.get<std::string>();
                else if (a.is_boolean())
                    b.argument = a.get<bool>();
                else if (const auto n = intNumber(a))
                    b.argument = *n;
                else if (const auto f = a.is_number_integer() ? std::nullopt : floatNumber(a))
                    b.argument = *f;
                else
                    fail(ptr + "/argument",
                         "expected a text, number or bool, found " + describeJson(a));
            }
            // A whole number given to a method that takes a number is meant as that number.
            if (const TypeInfo* ti = TypeCatalogue::global().find(b.type))
                if (const MethodInfo* m = ti->findMethod(b.method);
                    m && m->arg == ArgKind::Float && std::holds_alternative<int>(b.argument))
                    b.argument = static_cast<float>(std::get<int>(b.argument));
            // Has to follow the conversion above, so that an argument of 2 for a method taking a
            // float is checked as 2.0. An empty text means the binding is accepted.
            if (std::string problem = Binding::check(b.type, b.method, b.argument);
                !problem.empty())
                fail(ptr, problem);
            // The extra step makes the route end at the binding's target member, so resolving the
            // path fills in only that and leaves type, method and argument alone.
            ValueSite inner = site;
            inner.steps.push_back({ValueSite::Step::BindingTarget, 0, nullptr});
            pending.push_back({inner, v["target"].get<std::string>(), from, ptr + "/target", file});
            return;
        }
    }
}

// Produces the forms that read understands where it can: names for enums and assets, object paths
// for references, and null for empty ones. Colours come out as four numbers, even if they were
// given as hex text.
json writeValue(const TypeDesc& t, const void* at) {
    switch (t.kind) {
        case ValueKind::Bool:
            return *static_cast<const bool*>(at);
        case ValueKind::Int:
            return *static_cast<const int*>(at);
        case ValueKind::Float:
            return *static_cast<const float*>(at);
        case ValueKind::String:
            return *static_cast<const std::string*>(at);
        case ValueKind::Vec2: {
            auto v = *static_cast<const Vec2*>(at);
            return json::array({v.x, v.y});
        }
        case ValueKind::Vec3: {
            auto v = *static_cast<const Vec3*>(at);
            return json::array({v.x, v.y, v.z});
        }
        case ValueKind::Color: {
            auto c = *static_cast<const Color*>(at);
            return json::array({c.r, c.g, c.b, c.a});
        }
        case ValueKind::Enum: {
            int v = t.enumGet(at);
            const std::string* n = t.enumeration().nameOf(v);
            // A value without a name is written as its number, so it is not lost from the output.
            return n ? json(*n) : json(v);
        }
        case ValueKind::Sprite: {
            const auto& s = *static_cast<const Sprite*>(at);
            return s ? json(s->name) : json(nullptr);
        }
        case ValueKind::Clip: {
            const auto& c = *static_cast<const AudioClip*>(at);
            return c ? json(c->name) : json(nullptr);
        }
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef: {
            // A component reference is also written as the path of an object; which component is
            // meant follows from the field's type.
            SceneObject* o = t.refTarget(at);
            return o ? json(o->path()) : json(nullptr);
        }
        case ValueKind::List: {
            json out = json::array();
            // The element accessor takes a non-const pointer; the list is only read here.
            void* list = const_cast<void*>(at);
            for (std::size_t i = 0; i < t.size(at); ++i)
                out.push_back(writeValue(*t.element, t.at(list, i)));
            return out;
        }
        case ValueKind::Record: {
            json out = json::object();
            for (const auto& f : t.record().fields)
                out[f.name] = writeValue(*f.type, f.address(const_cast<void*>(at)));
            return out;
        }
        case ValueKind::Binding: {
            const auto& b = *static_cast<const Binding*>(at);
            // The JSON library turns a braced list of pairs that each start with a text into an
            // object, so this is an object with three keys, not a list of lists.
            json out = {{"target", b.target ? json(b.target->path()) : json(nullptr)},
                        {"type", b.type},
                        {"method", b.method}};
            std::visit(
                [&](const auto& a) {
                    // A binding without an argument gets no "argument" key at all. The test must
                    // be made at compile time because the empty alternative has no JSON form to
                    // assign.
                    if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>)
                        out["argument"] = a;
                },
                b.argument);
            return out;
        }
    }
    return nullptr;
}

}  // namespace engine
