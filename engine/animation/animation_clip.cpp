/*
 * Samples tracks at a given time and registers the clip types' fields and enum names. Vectors and
 * colours go through one search that finds the key to start from and the blend towards the next,
 * while sprites do their own search. Both rely on keys in ascending time, which sortKeys
 * establishes.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>

#include "engine/core/describe.h"

namespace engine {
namespace {

// The index of the last key at or before `time` (0 when time is before every key) and how far
// it is towards the next one.
struct Span {
    std::size_t index = 0;
    // Above zero only when a key follows `index`, so the samplers may then read index + 1.
    float t = 0;
};

Span locate(const AnimationTrack& track, float time) {
    const auto& keys = track.keys;
    // Finds the first key later than `time`. With keys at 0, 1 and 3 and time 2, that is the key
    // at 3, so i is 1 and t is (2 - 1) / 2 = 0.5. Times outside the keys hold the nearest end key.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float v, const AnimationKey& k) { return v < k.time; });
    if (after == keys.begin()) return {0, 0};
    const std::size_t i = static_cast<std::size_t>(after - keys.begin()) - 1;
    if (i + 1 >= keys.size() || track.interpolation == KeyInterpolation::Step) return {i, 0};
    const float gap = keys[i + 1].time - keys[i].time;
    return {i, gap > 0 ? (time - keys[i].time) / gap : 0};
}

Color mix(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

}  // namespace

void describeEnum(EnumType<AnimatedProperty>& t) {
    t.value("Position", AnimatedProperty::Position)
        .value("EulerAngles", AnimatedProperty::EulerAngles)
        .value("Scale", AnimatedProperty::Scale)
        .value("Color", AnimatedProperty::Color)
        .value("Sprite", AnimatedProperty::Sprite);
}

void describeEnum(EnumType<KeyInterpolation>& t) {
    t.value("Linear", KeyInterpolation::Linear).value("Step", KeyInterpolation::Step);
}

// A key carries a vector, a colour and a sprite together; the sampler called decides which one is
// read.
void AnimationKey::describe(RecordType<AnimationKey>& t) {
    t.field("time", &AnimationKey::time)
        .field("value", &AnimationKey::value)
        .field("color", &AnimationKey::color)
        .field("sprite", &AnimationKey::sprite);
}

void AnimationTrack::describe(RecordType<AnimationTrack>& t) {
    t.field("path", &AnimationTrack::path)
        .field("property", &AnimationTrack::property)
        .field("interpolation", &AnimationTrack::interpolation)
        .field("keys", &AnimationTrack::keys);
}

void AnimationClip::describe(RecordType<AnimationClip>& t) {
    t.field("name", &AnimationClip::name)
        .field("length", &AnimationClip::length)
        .field("loop", &AnimationClip::loop)
        .field("tracks", &AnimationClip::tracks);
}

float AnimationClip::duration() const {
    // A positive length wins even when keys lie beyond it; otherwise the latest key time counts,
    // found without needing sorted keys.
    if (length > 0) return length;
    float last = 0;
    for (const AnimationTrack& tr : tracks)
        for (const AnimationKey& k : tr.keys)
            last = std::max(last, k.time);
    return last;
}

// Stable, so keys with equal times keep their listed order, and the search then settles on the
// last of them.
void sortKeys(AnimationClip& clip) {
    for (AnimationTrack& tr : clip.tracks)
        std::stable_sort(
            tr.keys.begin(), tr.keys.end(),
            [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
}

// Euler angles are blended as plain numbers too: from 350 to 10 degrees the value runs down
// through 180, not the short way across 360.
Vec3 sampleVector(const AnimationTrack& track, float time) {
    if (track.keys.empty()) return {};
    const Span s = locate(track, time);
    const Vec3 a = track.keys[s.index].value;
    return s.t > 0 ? lerp(a, track.keys[s.index + 1].value, s.t) : a;
}

Color sampleColor(const AnimationTrack& track, float time) {
    if (track.keys.empty()) return {};
    const Span s = locate(track, time);
    const Color a = track.keys[s.index].color;
    return s.t > 0 ? mix(a, track.keys[s.index + 1].color, s.t) : a;
}

// The track's interpolation setting is not consulted, and a time before the first key gives that
// key's sprite.
Sprite sampleSprite(const AnimationTrack& track, float time) {
    if (track.keys.empty()) return {};
    // Sprites never blend: the key at or before `time` decides.
    auto after = std::upper_bound(track.keys.begin(), track.keys.end(), time,
                                  [](float v, const AnimationKey& k) { return v < k.time; });
    if (after == track.keys.begin()) return track.keys.front().sprite;
    return (after - 1)->sprite;
}

}  // namespace engine
