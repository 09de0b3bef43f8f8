// Tweens: timed changes of an object's position, rotation or scale, or of a number, advanced in
// scaled time after the scripts' frame. Three families share one easing table: keyword tweens
// (move, rotate, scale, shake-rotation, value; a request names its parameters), speed-based
// tweens (the duration follows from a speed) and UI-element tweens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"

namespace engine {

/// What a tween changes. Move, Rotate, RotateBy, Scale, Shake and Value are keyword tweens;
/// SpeedMove and SpeedRotate speed-based ones; the Ui kinds UI-element tweens.
enum class TweenKind {
    Move,
    Rotate,
    RotateBy,
    Scale,
    Shake,
    Value,
    SpeedMove,
    SpeedRotate,
    UiRotate,
    UiScale,
    UiValue
};

enum class LoopMode {
    None,      ///< runs once and completes
    Loop,      ///< starts again from the start value each cycle, never completes
    PingPong,  ///< goes to the target and back, without end
};

/// How a speed-based local rotation gets from its current angles to the target.
enum class AnglePath {
    Shortest,         ///< a per-axis difference above 180 degrees goes the other way round
    PlainDifference,  ///< from the reading in [0, 360) by the numeric difference, no wrapping
};

/// Names one running tween; empty (false) when a request was refused.
struct TweenHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TweenHandle&) const = default;
};

/// A keyword move, rotate or scale request. Call sites read like the request itself:
/// `tweens.moveTo(truck, {.to = p, .time = 5, .ease = "linear", .onComplete = "Done"})`.
/// Every field takes part in the rule that drops an identical request.
struct TweenArgs {
    Vec3 to{};                         ///< world (or local) position, Euler degrees, or local scale
    float time = 1;                    ///< seconds of scaled time for one way
    float delay = 0;                   ///< seconds of scaled time before the motion starts
    std::string ease = "easeOutExpo";  ///< a curve of easing.h
    LoopMode loop = LoopMode::None;    ///< none, loop or ping-pong
    bool local = false;                ///< move and rotate in the parent's space (scale always is)
    std::string onComplete{};          ///< method called by name on completion ("" for none)
    Ref<SceneObject> onCompleteTarget{};  ///< whose scripts get it; empty: the tweened object
    bool operator==(const TweenArgs&) const = default;
};

/// A shake-rotation request: random turns within `amount` degrees about each axis, fading out
/// over each cycle, about the object's local angles at the start. No ease applies.
struct ShakeArgs {
    Vec3 amount{};                        ///< degrees about x, y, z (0 leaves that axis still)
    float time = 1;                       ///< seconds of one cycle
    float delay = 0;                      ///< seconds before it starts
    LoopMode loop = LoopMode::None;       ///< ping-pong fades out and in again
    std::string onComplete{};             ///< method called by name on completion
    Ref<SceneObject> onCompleteTarget{};  ///< empty: the tweened object
    bool operator==(const ShakeArgs&) const = default;
};

/// A value request: a number from `from` to `to`, each step reported by name with the number.
struct ValueArgs {
    float from = 0;                       ///< the first number reported
    float to = 1;                         ///< the last number reported, exactly
    float time = 1;                       ///< seconds
    float delay = 0;                      ///< seconds
    std::string ease = "easeOutExpo";     ///< a curve of easing.h
    LoopMode loop = LoopMode::None;       ///< none, loop or ping-pong
    std::string onUpdate{};               ///< method taking a float, called every step
    Ref<SceneObject> onUpdateTarget{};    ///< empty: the tweened object
    std::string onComplete{};             ///< method called by name on completion
    Ref<SceneObject> onCompleteTarget{};  ///< empty: the tweened object
};

/// A speed-based move to a world position.
struct SpeedMoveArgs {
    Vec3 to{};                           ///< world position
    float speed = 1;                     ///< world units per second; must be above 0
    std::string ease = "linear";         ///< a curve of easing.h
    std::function<void()> onComplete{};  ///< runs once on arrival, never when cancelled
    Ref<Component> owner{};              ///< whose guard it runs in; gone: it is dropped
};

/// A speed-based local rotation to Euler angles.
struct SpeedRotateArgs {
    Vec3 to{};                             ///< local Euler angles in degrees
    float speed = 1;                       ///< degrees per second along the change; above 0
    AnglePath path = AnglePath::Shortest;  ///< shortest way or plain difference
    std::string ease = "linear";           ///< a curve of easing.h
    std::function<void()> onComplete{};    ///< runs once on arrival, never when cancelled
    Ref<Component> owner{};                ///< whose guard it runs in; gone: it is dropped
};

/// The tween module. Tweens run whether or not their object is active, in scaled time (a time
/// scale of 0 holds them), and end without completing when their object or its scene goes.
class TweenSystem : public Module {
public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;

    // Keyword tweens. A move, rotate, scale or shake request on an object that runs one of the
    // same kind replaces it, unless the two requests are identical: then the new one is dropped
    // and the running tween's handle comes back. Value tweens never replace each other.
    /// To a world position, or a local one when `args.local` is set.
    TweenHandle moveTo(SceneObject& object, const TweenArgs& args);
    /// Each axis turns the shorter way from its current reading to the target.
    TweenHandle rotateTo(SceneObject& object, const TweenArgs& args);
    /// Turns by `args.to` degrees per axis from the angles at the start, the plain way round
    /// with no wrapping, so a full turn is a full turn: `rotateBy(wheel, {.to = {0, 0, -360},
    /// .time = 2, .ease = "linear", .loop = LoopMode::Loop, .local = true})` spins a wheel
    /// clockwise once every 2 s without end. It ends on the start angles plus the turn; world
    /// angles unless `args.local`. Runs beside a rotateTo on the same object.
    TweenHandle rotateBy(SceneObject& object, const TweenArgs& args);
    /// Local scale; `args.local` makes no difference.
    TweenHandle scaleTo(SceneObject& object, const TweenArgs& args);
    /// Shakes the local rotation; a completed shake leaves the object at its starting angles.
    TweenHandle shakeRotation(SceneObject& object, const ShakeArgs& args);
    /// Reports each step's number to the `onUpdate` method of the target's scripts.
    TweenHandle valueTo(SceneObject& object, const ValueArgs& args);
    /// Removes the object's tweens of that kind without completing them.
    void stop(SceneObject& object, TweenKind kind);
    /// Removes every keyword tween of the object without completing it.
    void stopAll(SceneObject& object);
    /// Whether the object runs a keyword tween (of that kind, when given).
    bool isTweening(const SceneObject& object, std::optional<TweenKind> kind = {}) const;

    // Speed-based tweens: the duration, length of the change / speed, is fixed at the start. A
    // new one replaces a running one of the same kind on the object.
    /// To a world position at `args.speed` units a second; refused (empty handle) for speed <= 0.
    TweenHandle moveAtSpeed(SceneObject& object, SpeedMoveArgs args);
    /// Local Euler angles at `args.speed` degrees a second along the chosen path.
    TweenHandle rotateLocalAtSpeed(SceneObject& object, SpeedRotateArgs args);
    /// Ends the object's speed-based and UI-element tweens where the object stands, without
    /// completing them or running their completions.
    void cancelAll(SceneObject& object);

    // UI-element tweens: no delay, loop or completion; several may run on one element (the
    // newest writes last).
    /// World Euler angles, each axis the shorter way.
    TweenHandle uiRotateTo(SceneObject& element, Vec3 worldDegrees, float seconds,
                           std::string_view ease);
    /// Local scale.
    TweenHandle uiScaleTo(SceneObject& element, Vec3 scale, float seconds, std::string_view ease);
    /// Any number of the element read through `get` and written through `set` (the UI library
    /// tweens anchored positions this way); ends with the element.
    TweenHandle uiTweenValue(SceneObject& element, std::function<float()> get,
                             std::function<void(float)> set, float to, float seconds,
                             std::string_view ease);

    /// Removes one tween without completing it.
    void stop(TweenHandle handle);
    /// Not yet completed, stopped or ended with its object.
    bool isRunning(TweenHandle handle) const;
    /// Tweens running (delays included).
    std::size_t size() const { return live_; }

    /// Step 7 of the frame: every tween takes one step; completions run as tweens end.
    void advanceTweens(float scaledSeconds) override;
    /// The object's tweens end without completing.
    void objectDestroyed(SceneObject& object) override;

private:
    struct Tween;
    enum class Family { Keyword, Speed, Ui };

    Tween& add(SceneObject& object, TweenKind kind, std::string_view ease, float time, float delay);
    TweenHandle keyword(SceneObject& object, TweenKind kind, const TweenArgs& args);
    Tween* findLive(const SceneObject& object, TweenKind kind);
    /// The tween of that id still in the lists (dead or not), or null.
    const Tween* byId(std::uint64_t id) const;
    Tween* byId(std::uint64_t id) {
        return const_cast<Tween*>(static_cast<const TweenSystem&>(*this).byId(id));
    }
    void kill(Tween& t);
    template <class F>
    void forEachLive(const SceneObject& object, F&& f);
    void begin(Tween& t, SceneObject& o);
    void step(Tween& t, SceneObject& o, float dt);
    void apply(Tween& t, SceneObject& o, float eased);
    void applyOther(Tween& t, SceneObject& o, float eased);
    void finish(Tween& t, SceneObject& o);
    bool callByName(const std::string& method, const Ref<SceneObject>& target, bool hadTarget,
                    SceneObject& self, const char* what, const MethodArg& arg);
    void report(Tween& t, SceneObject& o, float value);

    std::vector<Tween> tweens_;   // in request order; the newest writes last
    std::vector<Tween> pending_;  // requested while tweens advance; they join afterwards
    // The ids of each object's live tweens, oldest first: a request about one object looks at
    // its own tweens, not at every tween running.
    std::unordered_map<const SceneObject*, std::vector<std::uint64_t>> liveByObject_;
    std::size_t live_ = 0;
    std::uint64_t nextId_ = 1;
    bool advancing_ = false;
};

}  // namespace engine
