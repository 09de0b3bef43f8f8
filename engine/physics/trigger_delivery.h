// Hands one side of a trigger entry to the enabled scripts of a collider's object, shared by the
// 2D and 3D modules. Scripts may disable or destroy anything meanwhile: each call checks again
// that both colliders still take part.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/script.h"

namespace engine::detail {

/// Destruction waits for the end of the frame; a component marked for it no longer counts.
inline bool markedGone(const Component& c) {
    const SceneObject& o = c.object();
    if (o.markedForDestroy()) return true;
    for (Component* live : o.findAll<Component>())
        if (live == &c) return false;
    return true;
}

/// Calls `hook(script, otherCollider)` on each enabled script of self's object while
/// `takesPart` holds for both colliders.
template <class C, class TakesPart, class Hook>
void deliverTriggerEntry(Engine& engine, const Ref<C>& self, const Ref<C>& other,
                         TakesPart takesPart, const char* callback, Hook hook) {
    auto stillThere = [&](const Ref<C>& ref) {
        const C* c = ref.get();
        return c && takesPart(*c) && !markedGone(*c);
    };
    if (!stillThere(self) || !stillThere(other)) return;
    std::vector<Ref<Script>> scripts;
    for (const auto& c : self->object().components())
        if (auto* s = dynamic_cast<Script*>(c.get())) scripts.emplace_back(*s);
    for (const Ref<Script>& ref : scripts) {
        if (!stillThere(self) || !stillThere(other)) return;
        Script* s = ref.get();
        if (!s || !s->isActiveAndEnabled() || markedGone(*s)) continue;
        C& otherCollider = *other.get();
        engine.guard(*s, callback, [&] { hook(*s, otherCollider); });
    }
}

}  // namespace engine::detail
