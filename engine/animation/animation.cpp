/*
 * Drives object transforms and component fields from a clip's tracks. Enabling sorts the keys,
 * binds each track to its target and writes the first pose; each later frame advances the time
 * through setTime, which wraps or clamps it and poses again. Binding fills one target slot per
 * track, in track order, and posing reads those slots, looking a target up again when it has gone.
 */
#include "engine/animation/animation.h"

#include <charconv>
#include <cmath>

#include "engine/core/describe.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// "Arm/Claw#1" below `root`: names from child to child; "#k" picks the k-th of equal names.
SceneObject* descendant(SceneObject& root, std::string_view path) {
    // An empty path never enters the loop and yields the root itself; empty parts, as in "A//B",
    // are skipped.
    SceneObject* at = &root;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view name = path.substr(pos, end - pos);
        pos = end + 1;
        if (name.empty()) continue;
        int nth = 0;
        // The number counts from zero, so "Claw#1" is the second child named "Claw". A '#' not
        // followed by digits alone stays part of the name.
        if (auto hash = name.rfind('#'); hash != std::string_view::npos) {
            std::string_view digits = name.substr(hash + 1);
            int k = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
            if (ec == std::errc() && p == digits.data() + digits.size() && !digits.empty()) {
                name = name.substr(0, hash);
                nth = k;
            }
        }
        SceneObject* next = nullptr;
        // The count drops only on a live child whose name matches, because the && chain stops
        // earlier for the others.
        for (SceneObject* c : at->children())
            if (!c->markedForDestroy() && c->name() == name && nth-- == 0) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

// Null means the property lives on the transform and needs no component.
const char* fieldFor(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::Color:
            return "color";
        case AnimatedProperty::Sprite:
            return "sprite";
        default:
            return nullptr;
    }
}

ValueKind kindFor(AnimatedProperty p) {
    return p == AnimatedProperty::Color ? ValueKind::Color : ValueKind::Sprite;
}

}  // namespace

void Animation::describe(Type<Animation>& t) {
    t.field("clip", &Animation::clip)
        .field("speed", &Animation::speed)
        .field("restartOnEnable", &Animation::restartOnEnable);
}

bool Animation::isPlaying() const {
    return isActiveAndEnabled() && !finished_;
}

void Animation::onEnable() {
    // The first enable starts at zero even with restartOnEnable off.
    if (restartOnEnable || !everEnabled_) {
        time_ = 0;
        finished_ = false;
    }
    everEnabled_ = true;
    // Sampling searches the keys by time, so they must be in order before apply() runs.
    sortKeys(clip);
    bind();
    apply();
}

void Animation::onFrame() {
    if (finished_) return;
    const float dt = engine().clock().deltaTime() * speed;
    // With no time passed the pose is not rewritten, so values set by other code stay.
    if (dt == 0) return;
    setTime(time_ + dt);
}

void Animation::setTime(float seconds) {
    const float length = clip.duration();
    // With a length of 2, 5 seconds becomes 1, and -0.5 becomes 1.5 since fmod keeps the sign. A
    // looping clip of zero length takes the other branch and never finishes.
    if (clip.loop && length > 0) {
        time_ = std::fmod(seconds, length);
        if (time_ < 0) time_ += length;
        finished_ = false;
    } else {
        time_ = std::max(0.0f, std::min(seconds, length));
        finished_ = !clip.loop && seconds >= length;
    }
    // Covers a call before the first enable and a changed number of tracks.
    if (targets_.size() != clip.tracks.size()) bind();
    apply();
}

void Animation::bind() {
    // Fresh slots also clear `reported`, so a target still missing is logged again.
    targets_.assign(clip.tracks.size(), Target{});
    for (std::size_t i = 0; i < targets_.size(); ++i)
        resolve(i);
}

bool Animation::resolve(std::size_t i) {
    Target& t = targets_[i];
    const AnimationTrack& track = clip.tracks[i];
    SceneObject* target = descendant(object(), track.path);
    const char* field = fieldFor(track.property);
    Component* holder = nullptr;
    const FieldInfo* info = nullptr;
    if (target && field) {
        for (const auto& c : target->components()) {
            const FieldInfo* f = c->typeInfo().findField(field);
            // The first component with a matching instance field wins; the kind check is what
            // makes the casts in apply() valid.
            if (f && !f->isStatic && f->type->kind == kindFor(track.property)) {
                holder = c.get();
                info = f;
                break;
            }
        }
    }
    if (!target || (field && !holder)) {
        if (!t.reported)
            engine().log().warning("Animation '" + clip.name + "' on '" + object().path() + "': " +
                                   (target ? "no component with a " + std::string(field) + " on '" +
                                                 target->path() + "'"
                                           : "no object at '" + track.path + "'"));
        t.reported = true;
        // An empty reference makes apply() skip this track until the next bind().
        t.object = nullptr;
        return false;
    }
    t.object = target;
    t.component = holder;
    t.field = info;
    return true;
}

void Animation::apply() {
    for (std::size_t i = 0; i < clip.tracks.size() && i < targets_.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        // Without keys the samplers return a default value, which would overwrite the target.
        if (track.keys.empty()) continue;
        Target& t = targets_[i];
        const bool needsField = fieldFor(track.property) != nullptr;
        if (!t.object.valid() || (needsField && !t.component.valid())) {
            if (t.reported || !resolve(i)) continue;  // gone since it was bound: look once more
        }
        SceneObject& o = *t.object.get();
        switch (track.property) {
            case AnimatedProperty::Position:
                o.transform().setLocalPosition(sampleVector(track, time_));
                break;
            case AnimatedProperty::EulerAngles:
                o.transform().setLocalEulerAngles(sampleVector(track, time_));
                break;
            case AnimatedProperty::Scale:
                o.transform().setLocalScale(sampleVector(track, time_));
                break;
            case AnimatedProperty::Color:
                *static_cast<Color*>(t.field->in(*t.component.get())) = sampleColor(track, time_);
                break;
            case AnimatedProperty::Sprite:
                *static_cast<Sprite*>(t.field->in(*t.component.get())) = sampleSprite(track, time_);
                break;
        }
    }
}

}  // namespace engine
