// Keyframed animation clips as plain data that content describes: tracks of keys on the
// position, Euler angles, scale, sprite or colour of an object or of a child found by its path.
// Vectors and colours are interpolated linearly between keys (or held, with Step); sprites
// always change at their keys.
#pragma once

#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/math.h"

namespace engine {

template <class R>
class RecordType;
template <class E>
class EnumType;

/// What a track drives. Position, EulerAngles and Scale are the target's local transform;
/// Color and Sprite are the "color" / "sprite" field of the target's first component that has
/// one (a SpriteRenderer, a UI image...).
enum class AnimatedProperty { Position, EulerAngles, Scale, Color, Sprite };
void describeEnum(EnumType<AnimatedProperty>& t);

/// Linear: straight from key to key. Step: each key's value holds until the next key.
enum class KeyInterpolation { Linear, Step };
void describeEnum(EnumType<KeyInterpolation>& t);

/// One key; the track's property decides which value counts.
struct AnimationKey {
    /// Seconds from the start of the clip.
    float time = 0;
    /// Position, Euler angles (degrees, not wrapped: 0 to 350 turns the long way) or scale.
    Vec3 value{};
    Color color{1, 1, 1, 1};
    Sprite sprite;
    static void describe(RecordType<AnimationKey>& t);
};

struct AnimationTrack {
    /// "" is the animated object itself; "Arm/Claw" a descendant by names ("Wheel#1" is the
    /// second child named Wheel).
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    /// Default Linear; sprites always step.
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    /// Keys in any order; they are sorted when the clip starts.
    std::vector<AnimationKey> keys;
    static void describe(RecordType<AnimationTrack>& t);
};

struct AnimationClip {
    std::string name;
    /// Seconds; 0 (the default) ends the clip at its last key.
    float length = 0;
    /// Starts again at the end (default on); otherwise it stops at the end and holds that pose.
    bool loop = true;
    std::vector<AnimationTrack> tracks;
    static void describe(RecordType<AnimationClip>& t);

    /// The clip's length in seconds: `length`, or the time of its last key.
    float duration() const;
};

/// Puts every track's keys in time order (stable, so equal times keep their order).
void sortKeys(AnimationClip& clip);

/// The track's value at `time` seconds; before the first key the first, after the last the last.
/// The track must have keys in time order.
Vec3 sampleVector(const AnimationTrack& track, float time);
Color sampleColor(const AnimationTrack& track, float time);
Sprite sampleSprite(const AnimationTrack& track, float time);

}  // namespace engine
