// Object resolution for scenarios: every form of object reference, and Type.field values.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <iomanip>
#include <sstream>

#include "engine/automation/scenario_run.h"
#include "engine/core/binding.h"
#include "engine/core/object_path.h"

namespace engine::scenario {
namespace {

// Turns a parsed ObjectSpec into a live scene object, and a Type.field name into the address of
// its value. Run::resolve does the main work: it switches on the kind of reference, calls itself
// for the base of a chained one, and reports failure as null plus a reason in `why`. Run::require
// and Run::namedField are the strict entry points, which hand a failure to fail instead. Types and
// fields are looked up by name in the type catalogue. Where a type is named without an owning
// object, the first component of that type in the loaded scenes stands in for it.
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

// The first component of that type in the loaded scenes, inactive objects included.
Component* firstOfType(const Engine& e, const TypeInfo& t) {
    // The callback can't end the walk, so it does nothing more after the first hit. Without the
    // test the last match would win.
    Component* found = nullptr;
    e.forEachObject(
        [&](SceneObject& o) {
            if (!found) found = o.find(t);
        },
        true);
    return found;
}

}  // namespace

// Six significant digits, not six decimals: 0.5 gives "0.5" and 1234567 gives "1.23457e+06". Float
// arguments of bindings are compared in this form, so a reference must write 0.5 and not 0.50.
std::string fmt(float v) {
    std::ostringstream s;
    s << std::setprecision(6) << v;
    return s.str();
}

// Components are joined by single spaces. z is added for n == 3, and any other n gives x and y.
std::string fmt(Vec3 v, int n) {
    std::string out = fmt(v.x) + " " + fmt(v.y);
    if (n == 3) out += " " + fmt(v.z);
    return out;
}

// Null means either that the catalogue has no such type or that the object has no such component;
// the caller can't tell which.
Component* componentNamed(SceneObject& o, std::string_view type) {
    const TypeInfo* t = TypeCatalogue::global().find(type);
    return t ? o.find(*t) : nullptr;
}

// The result is untyped, so the kind test is what lets a caller cast it. A null component, an
// unknown field and a field of another kind all give null.
const void* fieldOf(const Component* c, std::string_view field, ValueKind kind) {
    if (!c) return nullptr;
    const FieldInfo* f = c->typeInfo().findField(field);
    if (!f || f->type->kind != kind) return nullptr;
    return f->in(*c);
}

// Image takes precedence when the object has both components.
const Component* pictureOf(SceneObject& o) {
    if (Component* c = componentNamed(o, "Image")) return c;
    return componentNamed(o, "SpriteRenderer");
}

// `why` is written on failure only. The recursion follows spec.base, whose depth the parser limits
// to kMaxNesting links.
SceneObject* Run::resolve(const ObjectSpec& spec, std::string& why) {
    Engine& e = engine();
    switch (spec.kind) {
        case ObjectSpec::Kind::Path: {
            SceneObject* o = e.find(spec.path);
            if (!o) why = "no object at " + spec.path;
            return o;
        }
        case ObjectSpec::Kind::Mark: {
            auto it = marks.find(spec.mark);
            // A name that was never marked and a marked object that has since gone get different
            // reasons.
            if (it == marks.end()) {
                why = "no mark named " + spec.mark;
                return nullptr;
            }
            SceneObject* o = it->second.object.get();
            if (!o) why = "the object marked " + spec.mark + " is gone";
            return o;
        }
        case ObjectSpec::Kind::Bound: {
            // Two candidates are kept during the walk: the first bound object, and the first bound
            // one that can be interacted with. The second is preferred, so a disabled duplicate
            // earlier in the scene doesn't hide a usable button.
            SceneObject* first = nullptr;
            SceneObject* firstInteractable = nullptr;
            e.forEachObject(
                [&](SceneObject& o) {
                    // Nothing later can improve on an interactable match, so the remaining objects
                    // are skipped.
                    if (firstInteractable) return;
                    bool bound = false;
                    for (const auto& c : o.components()) {
                        for (const char* field : {"onClick", "onPress"}) {
                            const FieldInfo* f = c->typeInfo().findField(field);
                            // The element kind must be checked as well as the list kind, because
                            // the elements are cast to Binding below.
                            if (!f || f->type->kind != ValueKind::List ||
                                f->type->element->kind != ValueKind::Binding)
                                continue;
                            // The descriptor's size and at are called with a non-const pointer,
                            // but the list is only read here.
                            auto* list = const_cast<void*>(f->in(*c));
                            for (std::size_t i = 0; i < f->type->size(list); ++i) {
                                const auto& b = *static_cast<const Binding*>(f->type->at(list, i));
                                // Without an argument in the reference, any binding of that method
                                // matches. With one, the texts must be equal, so @T.m(3) matches
                                // an integer argument 3 as well as a string "3".
                                if (b.type == spec.type && b.method == spec.member &&
                                    (!spec.argument || argumentText(b.argument) == *spec.argument))
                                    bound = true;
                            }
                        }
                    }
                    if (!bound) return;
                    if (!first) first = &o;
                    const bool* interactable =
                        fieldAs<bool>(componentNamed(o, "Button"), "interactable", ValueKind::Bool);
                    // An object without a readable `interactable` flag counts as interactable.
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
            // With a base, the owner must be a component on that very object, with no search
            // elsewhere. Without one, an instance field is read from the first component of the
            // type, and a static field needs no owner, so `owner` stays null.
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
            // An index picks one element, and `at` and `d` then move on to that element together,
            // so the checks below treat it like a plain field.
            if (d->kind == ValueKind::List) {
                if (!spec.index) {
                    why = spec.type + "." + spec.member + " is a list: give an index";
                    return nullptr;
                }
                // The sign is tested before the cast, since -1 would turn into a huge unsigned
                // value. With two elements, indexes 0 and 1 pass and 2 is refused.
                if (*spec.index < 0 || static_cast<std::size_t>(*spec.index) >= d->size(at)) {
                    why = spec.type + "." + spec.member + " has " + std::to_string(d->size(at)) +
                          " elements";
                    return nullptr;
                }
                at = d->at(at, static_cast<std::size_t>(*spec.index));
                d = d->element;
            }
            // refTarget is called only on the two reference kinds.
            if (d->kind != ValueKind::ObjectRef && d->kind != ValueKind::ComponentRef) {
                why = spec.type + "." + spec.member + " does not hold an object";
                return nullptr;
            }
            SceneObject* o = d->refTarget(at);
            if (!o) {
                why = spec.type + "." + spec.member + " is empty";
                return nullptr;
            }
            // Each step starts from the object the previous step found, so the tail {"0", "Lamp"}
            // means Lamp below the first child.
            for (const std::string& step : spec.tail) {
                SceneObject* next = nullptr;
                // A step made of digits is always a child index, so a child whose name is a number
                // can't be reached by that name here.
                if (std::all_of(step.begin(), step.end(), ::isdigit)) {
                    // Child k; a number past any count (or too long to read) finds nothing.
                    std::size_t k = 0;
                    // On overflow from_chars leaves k at 0, so without the ec test a number too
                    // long to read would pick the first child.
                    auto [p, ec] = std::from_chars(step.data(), step.data() + step.size(), k);
                    if (ec == std::errc() && k < o->childCount()) next = &o->child(k);
                } else {
                    next = object_path::walk(o, step, object_path::Destroyed::Skip);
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
    // Each case above returns, so this is reached only for a kind that has no case, and `why` is
    // then left unchanged.
    return nullptr;
}

// Splits at the first dot: "Door.speed" looks up type Door and field speed. The pair holds the
// field's description and the address of its value.
std::pair<const FieldInfo*, void*> Run::namedField(const std::string& name) {
    const auto dot = name.find('.');
    const TypeInfo* t = TypeCatalogue::global().find(name.substr(0, dot));
    // Without a dot the whole name was looked up as a type, so the dot is tested again here to
    // refuse a bare type name.
    const FieldInfo* f =
        t && dot != std::string::npos ? t->findField(name.substr(dot + 1)) : nullptr;
    // The code below dereferences f, so it depends on fail not returning.
    if (!f) fail("a field " + name, "no such field");
    Component* owner = nullptr;
    if (!f->isStatic) {
        owner = firstOfType(engine(), *t);
        if (!owner) fail("a " + t->name + " in the loaded scenes", "none");
    }
    return {f, f->address(owner)};
}

// Use this where a missing object must end the step. The reason from resolve goes into the failure
// next to the reference as the scenario wrote it.
SceneObject& Run::require(const ObjectSpec& spec) {
    std::string why;
    if (SceneObject* o = resolve(spec, why)) return *o;
    fail("an object " + spec.text, why);
}

}  // namespace engine::scenario
