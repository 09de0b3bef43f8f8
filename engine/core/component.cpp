/*
 * Links a component to its engine through its owning object; setEnabled reports only real changes
 * of the flag to the engine.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace engine {

Engine& Component::engine() const {
    return object_->engine();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    object_->engine().enabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy();
}

}  // namespace engine
