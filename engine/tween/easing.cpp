/*
 * Holds the ease curves as plain functions and looks them up by name. Other code reaches a curve
 * only through the table, where each one is wrapped in exact, so the raw curves may assume
 * progress strictly between 0 and 1. The lookup, the listing and the message helpers all read that
 * one table, so a new row shows up in each of them.
 */
#include "engine/tween/easing.h"

#include <array>
#include <cmath>

#include "engine/core/math.h"

namespace engine {
namespace {

// The curves below follow the usual closed forms; `exact` pins both ends so that an eased
// tween starts and ends on its values whatever the rounding inside the curve.
template <EaseFn F>
float exact(float t) {
    // The negated test also sends NaN to 0.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return F(t);
}

float linear(float t) {
    return t;
}

template <int N>
float powIn(float t) {
    float r = 1;
    for (int i = 0; i < N; ++i)
        r *= t;
    return r;
}
template <int N>
float powOut(float t) {
    // Plays the in curve backwards from the far end: with N = 2, 0.25 gives 1 - 0.75 * 0.75 =
    // 0.4375.
    return 1 - powIn<N>(1 - t);
}
template <int N>
float powInOut(float t) {
    // Each half is a curve at double speed and half height, so the two meet at 0.5. With N = 2,
    // 0.75 gives 1 - 0.25 / 2 = 0.875.
    return t < 0.5f ? powIn<N>(2 * t) / 2 : 1 - powIn<N>(2 - 2 * t) / 2;
}

float inSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float outSine(float t) {
    return std::sin(t * kPi / 2);
}
float inOutSine(float t) {
    return -(std::cos(kPi * t) - 1) / 2;
}

float inExpo(float t) {
    // At t = 0 this would give 2^-10 and not 0; exact covers that gap.
    return std::exp2(10 * t - 10);
}
float outExpo(float t) {
    return 1 - std::exp2(-10 * t);
}
float inOutExpo(float t) {
    return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
}

float inCirc(float t) {
    // The root needs t to be no larger than 1, which exact ensures.
    return 1 - std::sqrt(1 - t * t);
}
float outCirc(float t) {
    return std::sqrt(1 - (t - 1) * (t - 1));
}
float inOutCirc(float t) {
    return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                    : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
}

// Sets how far the back curves overshoot: inBack dips to about -0.1 near t = 0.42 before it rises.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
float inBack(float t) {
    return (kBack + 1) * t * t * t - kBack * t * t;
}
float outBack(float t) {
    const float u = t - 1;
    return 1 + (kBack + 1) * u * u * u + kBack * u * u;
}
float inOutBack(float t) {
    if (t < 0.5f) {
        const float u = 2 * t;
        return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
    }
    const float u = 2 * t - 2;
    return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
}

constexpr float kElastic = 2 * kPi / 3;
constexpr float kElasticInOut = 2 * kPi / 4.5f;
float inElastic(float t) {
    return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * kElastic);
}
float outElastic(float t) {
    return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * kElastic) + 1;
}
float inOutElastic(float t) {
    // Shared by both halves. At t = 0.5 it is -1, so either side gives 0.5 and the curve has no
    // jump.
    const float s = std::sin((20 * t - 11.125f) * kElasticInOut);
    return t < 0.5f ? -(std::exp2(20 * t - 10) * s) / 2 : std::exp2(-20 * t + 10) * s / 2 + 1;
}

float outBounce(float t) {
    constexpr float n = 7.5625f;
    // n is d squared, which makes each arc below end at 1. The added constants are the lowest
    // points of the three rebounds: at t = 2 / d the second arc gives 0.25 + 0.75 = 1.
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float inBounce(float t) {
    return 1 - outBounce(1 - t);
}
float inOutBounce(float t) {
    return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
}

// The size must match the rows: with too few rows, the last entries would have an empty name and a
// null function.
constexpr std::array<NamedEase, 31> kEases{{
    {"linear", &exact<linear>},
    {"easeInQuad", &exact<powIn<2>>},
    {"easeOutQuad", &exact<powOut<2>>},
    {"easeInOutQuad", &exact<powInOut<2>>},
    {"easeInCubic", &exact<powIn<3>>},
    {"easeOutCubic", &exact<powOut<3>>},
    {"easeInOutCubic", &exact<powInOut<3>>},
    {"easeInQuart", &exact<powIn<4>>},
    {"easeOutQuart", &exact<powOut<4>>},
    {"easeInOutQuart", &exact<powInOut<4>>},
    {"easeInQuint", &exact<powIn<5>>},
    {"easeOutQuint", &exact<powOut<5>>},
    {"easeInOutQuint", &exact<powInOut<5>>},
    {"easeInSine", &exact<inSine>},
    {"easeOutSine", &exact<outSine>},
    {"easeInOutSine", &exact<inOutSine>},
    {"easeInExpo", &exact<inExpo>},
    {"easeOutExpo", &exact<outExpo>},
    {"easeInOutExpo", &exact<inOutExpo>},
    {"easeInCirc", &exact<inCirc>},
    {"easeOutCirc", &exact<outCirc>},
    {"easeInOutCirc", &exact<inOutCirc>},
    {"easeInBack", &exact<inBack>},
    {"easeOutBack", &exact<outBack>},
    {"easeInOutBack", &exact<inOutBack>},
    {"easeInElastic", &exact<inElastic>},
    {"easeOutElastic", &exact<outElastic>},
    {"easeInOutElastic", &exact<inOutElastic>},
    {"easeInBounce", &exact<inBounce>},
    {"easeOutBounce", &exact<outBounce>},
    {"easeInOutBounce", &exact<inOutBounce>},
}};

}  // namespace

EaseFn findEase(std::string_view name) {
    for (const NamedEase& e : kEases)
        if (e.name == name) return e.fn;
    return nullptr;
}

std::span<const NamedEase> allEases() {
    return kEases;
}

std::string knownEaseNames() {
    std::string out;
    for (const NamedEase& e : kEases) {
        if (!out.empty()) out += ", ";
        out += e.name;
    }
    return out;
}

std::string checkEase(std::string_view name) {
    if (findEase(name)) return {};
    return "unknown ease '" + std::string(name) + "'; known: " + knownEaseNames();
}

}  // namespace engine
