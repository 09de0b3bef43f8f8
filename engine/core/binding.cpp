/*
 * Turns the names stored in a binding into a method call on a live component. invoke looks up
 * target, type, component and method afresh on each call, and the first that fails logs one error
 * and returns false. check does the type and method lookup without a target and also compares
 * argument kinds, so a loader can refuse a bad binding early.
 */
#include "engine/core/binding.h"

#include "engine/core/engine.h"

namespace engine {

bool Binding::invoke(Engine& engine) const {
    SceneObject* o = target.get();
    if (!o) {
        engine.log().error("binding " + type + "." + method + ": its target object is missing");
        return false;
    }
    const TypeInfo* t = TypeCatalogue::global().find(type);
    Component* c = t ? o->find(*t) : nullptr;
    if (!c) {
        engine.log().error("binding " + type + "." + method + ": no " + type + " on '" + o->path() +
                           "'");
        return false;
    }
    const MethodInfo* m = t->findMethod(method);
    if (!m) {
        engine.log().error("binding on '" + o->path() + "': no method '" + method + "' on " + type +
                           "; known: " + t->knownMethods());
        return false;
    }
    // Argument kinds are not compared here: the wrapper built by Type::add does that and throws,
    // inside the guard.
    return engine.guard(*c, method, [&] { m->invoke(*c, argument); });
}

std::string Binding::check(std::string_view type, std::string_view method, const MethodArg& arg) {
    const TypeInfo* t = TypeCatalogue::global().find(type);
    if (!t) return "unknown script type '" + std::string(type) + "'";
    const MethodInfo* m = t->findMethod(method);
    if (!m)
        return "no method '" + std::string(method) + "' on " + t->name +
               "; known: " + t->knownMethods();
    // Kinds must be equal; an int argument is refused for a float method.
    if (m->arg != argKindOf(arg))
        return "method '" + std::string(method) + "' of " + t->name + " takes " +
               argKindName(m->arg) + ", the binding gives " + argKindName(argKindOf(arg));
    return {};
}

}  // namespace engine
