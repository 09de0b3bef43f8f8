/*
 * Runs timed changes of transforms and numbers, from request to completion. A request goes through
 * add(), which stores the tween and indexes it by object; begin() reads the start value, at once
 * or when a delay has passed. Each frame advanceTweens() hands the live tweens to step(), which
 * turns elapsed time into progress and calls apply(), or finish() at the end. Stopping only marks
 * a tween dead through kill(); the entry stays in its list until a later advance sweeps it out.
 * Callbacks may start or stop tweens at any point, so new ones wait in pending_ while the loop
 * runs.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/easing.h"

namespace engine {
namespace {

// A wrapped per-axis difference: above 180 degrees either way, go round the other side.
float shorterWay(float difference) {
    // fmod keeps the sign of its input, so d lies strictly between -360 and 360 and one correction
    // is enough. From 350 to 10 the difference is -340, which becomes +20; 725 becomes 5. Exactly
    // 180 or -180 is left alone and keeps its direction.
    float d = std::fmod(difference, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
Vec3 shorterWay(Vec3 d) {
    return {shorterWay(d.x), shorterWay(d.y), shorterWay(d.z)};
}

// Negative, NaN and infinite inputs all become 0. As a duration, 0 means the tween completes on
// its first step after any delay; as a delay, it means starting at once.
float finiteOrZero(float v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}

}  // namespace

// Everything a tween needs only when it is requested, completes or reports a step.
struct TweenExtra {
    // The request as it was made. Move, rotate, scale and shake compare it with a newer request to
    // detect a duplicate, and finish() takes the completion method from it. Speed-based and UI
    // tweens leave it at monostate, which is how finish() knows they have no method to call by
    // name.
    std::variant<std::monostate, TweenArgs, ShakeArgs, ValueArgs> request;
    // Records whether a target was named at request time. A Ref reads null both when it was never
    // set and when its object has gone; the first case falls back to the tweened object, the
    // second is an error.
    bool hadCompleteTarget = false;
    bool hadUpdateTarget = false;
    // Set by the first report, so the receiver's parameter type is looked up once per tween.
    bool updateChecked = false;
    bool updateFailed = false;  // reported once, not on every step
    std::function<void()> callable;
    Ref<Component> owner;
    // Same distinction for the owner: no owner means the callable runs unguarded by a component,
    // while an owner that has gone means it is dropped.
    bool hadOwner = false;
    std::function<float()> get;
    std::function<void(float)> set;
};

// One tween's state. What the per-frame path reads sits here directly, and what only requests,
// completions and number reports need sits behind the extra pointer, so the list that is walked
// every frame stays compact. A live tween has its extra; finish() takes it away only after marking
// the tween dead.
struct TweenSystem::Tween {
    std::uint64_t id = 0;
    Ref<SceneObject> object;
    const SceneObject* raw = nullptr;  // the object's address, for the per-object index
    TweenKind kind = TweenKind::Move;
    Family family = Family::Keyword;
    LoopMode loop = LoopMode::None;
    bool local = false;
    bool plainPath = false;  // speed-based rotation: AnglePath::PlainDifference
    bool started = false;
    // A dead tween keeps its place in the list, so references and the id order stay intact until
    // the sweep.
    bool dead = false;
    EaseFn ease = nullptr;
    float duration = 0;
    float delay = 0;
    double time = 0;  // scaled seconds since the request
    // Positions and scales run from `from` to `to`; rotations run along from + delta * e, because
    // the way round may differ from to - from. Number tweens use only the x of from and to.
    Vec3 from{}, to{}, delta{};
    std::unique_ptr<TweenExtra> extra;
};

// Constructor and destructor are defined here because the header only declares Tween, and
// destroying the vectors of tweens needs the complete type.
TweenSystem::TweenSystem(Engine& engine) : Module(engine) {}
TweenSystem::~TweenSystem() = default;

// ---------------------------------------------------------------------------------------------
// Bookkeeping

TweenSystem::Tween& TweenSystem::add(SceneObject& o, TweenKind kind, std::string_view easeName,
                                     float time, float delay) {
    // The reference returned points into a vector, so it holds only until the next tween is added
    // to the same list. Callers fill in the target and the rest of the request before calling
    // begin().
    Tween t;
    t.id = nextId_++;
    t.object = &o;
    t.raw = &o;
    t.kind = kind;
    switch (kind) {
        case TweenKind::SpeedMove:
        case TweenKind::SpeedRotate:
            t.family = Family::Speed;
            break;
        case TweenKind::UiRotate:
        case TweenKind::UiScale:
        case TweenKind::UiValue:
            t.family = Family::Ui;
            break;
        default:
            t.family = Family::Keyword;
    }
    t.duration = finiteOrZero(time);
    t.delay = finiteOrZero(delay);
    t.ease = findEase(easeName);
    if (!t.ease) {
        // An unknown curve name does not refuse the request: it is logged and the tween runs
        // linear, so step() can call the curve without a null check.
        engine().log().error("tween on '" + o.path() + "': " + checkEase(easeName) +
                             "; it runs linear");
        t.ease = findEase("linear");
    }
    t.extra = std::make_unique<TweenExtra>();
    // live_ counts the tweens not marked dead in both lists together; add() and kill() are the
    // places that change it, and advanceTweens() relies on it to know whether a sweep is needed.
    ++live_;
    liveByObject_[&o].push_back(t.id);
    // During an advance, growing tweens_ could reallocate it and leave the loop and step() holding
    // a dangling reference.
    auto& list = advancing_ ? pending_ : tweens_;
    list.push_back(std::move(t));
    return list.back();
}

// Ends a tween without completing it. Calling it again is harmless, which matters because a
// callback may already have stopped the tween that finish() is about to kill; without the early
// return live_ would be decremented twice.
void TweenSystem::kill(Tween& t) {
    if (t.dead) return;
    t.dead = true;
    --live_;
    // The stored address serves as the key because the Ref may already read null when the object
    // has gone. The address is only compared here, not followed.
    auto it = liveByObject_.find(t.raw);
    if (it == liveByObject_.end()) return;
    std::erase(it->second, t.id);
    // Dropping the empty entry keeps the index from growing with every object that was ever
    // tweened.
    if (it->second.empty()) liveByObject_.erase(it);
}

const TweenSystem::Tween* TweenSystem::byId(std::uint64_t id) const {
    // Both lists are in request order, so ascending ids, and every pending tween is newer.
    for (const auto* list : {&tweens_, &pending_}) {
        // A binary search, so anything that inserts into or reorders the lists must keep ids
        // ascending. Ids start at 1, so the empty handle's 0 finds nothing. Dead tweens can still
        // be returned, and callers check for that where it matters.
        auto it = std::lower_bound(list->begin(), list->end(), id,
                                   [](const Tween& t, std::uint64_t want) { return t.id < want; });
        if (it != list->end() && it->id == id) return &*it;
    }
    return nullptr;
}

// Calls f on the object's live tweens, oldest first. Each id is looked up again just before use,
// so a tween ended by an earlier call is skipped.
template <class F>
void TweenSystem::forEachLive(const SceneObject& o, F&& f) {
    auto found = liveByObject_.find(&o);
    if (found == liveByObject_.end()) return;
    // A copy: what f does may end tweens (and so change the index) or start new ones.
    const std::vector<std::uint64_t> ids = found->second;
    for (std::uint64_t id : ids)
        if (Tween* t = byId(id); t && !t->dead && t->raw == &o) f(*t);
}

// Returns the oldest live tween of that kind, or null. The pointer may dangle once add() grows the
// list, so callers finish with it before adding the replacement.
TweenSystem::Tween* TweenSystem::findLive(const SceneObject& o, TweenKind kind) {
    Tween* found = nullptr;
    forEachLive(o, [&](Tween& t) {
        if (!found && t.kind == kind) found = &t;
    });
    return found;
}

// Works for a kind of any family, unlike stopAll() and cancelAll(), which split the families
// between them: keyword tweens there, speed-based and UI ones here below.
void TweenSystem::stop(SceneObject& o, TweenKind kind) {
    forEachLive(o, [&](Tween& t) {
        if (t.kind == kind) kill(t);
    });
}

void TweenSystem::stopAll(SceneObject& o) {
    forEachLive(o, [&](Tween& t) {
        if (t.family == Family::Keyword) kill(t);
    });
}

void TweenSystem::cancelAll(SceneObject& o) {
    forEachLive(o, [&](Tween& t) {
        if (t.family != Family::Keyword) kill(t);
    });
}

// Only keyword tweens count, so asking about SpeedMove, SpeedRotate or a Ui kind gives false even
// while one runs.
bool TweenSystem::isTweening(const SceneObject& o, std::optional<TweenKind> kind) const {
    auto found = liveByObject_.find(&o);
    if (found == liveByObject_.end()) return false;
    for (std::uint64_t id : found->second) {
        const Tween* t = byId(id);
        if (t && !t->dead && t->family == Family::Keyword && (!kind || t->kind == *kind))
            return true;
    }
    return false;
}

void TweenSystem::stop(TweenHandle h) {
    if (Tween* t = byId(h.id)) kill(*t);
}

bool TweenSystem::isRunning(TweenHandle h) const {
    const Tween* t = byId(h.id);
    return t && !t->dead;
}

// Covers all three families. The index is keyed by address, and a later object may be created at
// the same address, so entries must not outlive this one.
void TweenSystem::objectDestroyed(SceneObject& o) {
    forEachLive(o, [&](Tween& t) { kill(t); });
}

// ---------------------------------------------------------------------------------------------
// Requests

TweenHandle TweenSystem::keyword(SceneObject& o, TweenKind kind, const TweenArgs& a) {
    // An identical request leaves the running tween untouched, so a script may repeat its request
    // each frame without restarting the motion. Any differing field, even the completion method,
    // ends the running tween and starts again from where the object now stands.
    if (Tween* running = findLive(o, kind)) {
        const auto* same = std::get_if<TweenArgs>(&running->extra->request);
        if (same && *same == a) return {running->id};
        kill(*running);
    }
    Tween& t = add(o, kind, a.ease, a.time, a.delay);
    t.loop = a.loop;
    // Scale is already local, so the flag is cleared here; the stored request below keeps it as
    // given, and the duplicate check compares that.
    t.local = a.local && kind != TweenKind::Scale;
    t.to = a.to;
    t.extra->hadCompleteTarget = a.onCompleteTarget.get() != nullptr;
    t.extra->request = a;
    // Without a delay the start value is read now, so later changes to the object before the first
    // step do not shift it. With a delay, step() reads it when the wait is over.
    if (t.delay <= 0) begin(t, o);
    return {t.id};
}

TweenHandle TweenSystem::moveTo(SceneObject& o, const TweenArgs& a) {
    return keyword(o, TweenKind::Move, a);
}
TweenHandle TweenSystem::rotateTo(SceneObject& o, const TweenArgs& a) {
    return keyword(o, TweenKind::Rotate, a);
}
TweenHandle TweenSystem::rotateBy(SceneObject& o, const TweenArgs& a) {
    return keyword(o, TweenKind::RotateBy, a);
}
TweenHandle TweenSystem::scaleTo(SceneObject& o, const TweenArgs& a) {
    return keyword(o, TweenKind::Scale, a);
}

TweenHandle TweenSystem::shakeRotation(SceneObject& o, const ShakeArgs& a) {
    if (Tween* running = findLive(o, TweenKind::Shake)) {
        const auto* same = std::get_if<ShakeArgs>(&running->extra->request);
        if (same && *same == a) return {running->id};
        kill(*running);
    }
    // The curve name only fills the field: step() passes a shake its plain progress. `to` holds
    // the largest turn per axis rather than a target.
    Tween& t = add(o, TweenKind::Shake, "linear", a.time, a.delay);
    t.loop = a.loop;
    t.to = a.amount;
    t.extra->hadCompleteTarget = a.onCompleteTarget.get() != nullptr;
    t.extra->request = a;
    if (t.delay <= 0) begin(t, o);
    return {t.id};
}

TweenHandle TweenSystem::valueTo(SceneObject& o, const ValueArgs& a) {
    // No search for a running tween here, so several value tweens can run side by side on one
    // object.
    Tween& t = add(o, TweenKind::Value, a.ease, a.time, a.delay);
    t.loop = a.loop;
    t.from.x = a.from;
    t.to.x = a.to;
    t.extra->hadCompleteTarget = a.onCompleteTarget.get() != nullptr;
    t.extra->hadUpdateTarget = a.onUpdateTarget.get() != nullptr;
    t.extra->request = a;
    if (t.delay <= 0) begin(t, o);
    return {t.id};
}

TweenHandle TweenSystem::moveAtSpeed(SceneObject& o, SpeedMoveArgs a) {
    // Written as a negated comparison so that NaN is refused too. The check comes before anything
    // is killed, so a refused request leaves a running move in place.
    if (!(a.speed > 0) || !std::isfinite(a.speed)) {
        engine().log().error("speed-based move on '" + o.path() + "': the speed must be above 0");
        return {};
    }
    if (Tween* running = findLive(o, TweenKind::SpeedMove)) kill(*running);
    Tween& t = add(o, TweenKind::SpeedMove, a.ease, 0, 0);
    t.to = a.to;
    begin(t, o);
    // The length is known only after begin() has read the start: 10 units at speed 4 take 2.5
    // seconds. An object already at its target gets duration 0 and still completes, on its next
    // step.
    t.duration = (t.to - t.from).length() / a.speed;
    t.extra->hadOwner = a.owner.get() != nullptr;
    t.extra->owner = a.owner;
    t.extra->callable = std::move(a.onComplete);
    return {t.id};
}

TweenHandle TweenSystem::rotateLocalAtSpeed(SceneObject& o, SpeedRotateArgs a) {
    if (!(a.speed > 0) || !std::isfinite(a.speed)) {
        engine().log().error("speed-based rotation on '" + o.path() +
                             "': the speed must be above 0");
        return {};
    }
    if (Tween* running = findLive(o, TweenKind::SpeedRotate)) kill(*running);
    Tween& t = add(o, TweenKind::SpeedRotate, a.ease, 0, 0);
    t.to = a.to;
    t.plainPath = a.path == AnglePath::PlainDifference;
    begin(t, o);
    // Speed applies to the length of the combined three-axis change, not to each axis: a delta of
    // (30, 40, 0) has length 50 and takes 2 seconds at 25 degrees per second.
    t.duration = t.delta.length() / a.speed;
    t.extra->hadOwner = a.owner.get() != nullptr;
    t.extra->owner = a.owner;
    t.extra->callable = std::move(a.onComplete);
    return {t.id};
}

TweenHandle TweenSystem::uiRotateTo(SceneObject& o, Vec3 worldDegrees, float seconds,
                                    std::string_view ease) {
    Tween& t = add(o, TweenKind::UiRotate, ease, seconds, 0);
    t.to = worldDegrees;
    begin(t, o);
    return {t.id};
}

TweenHandle TweenSystem::uiScaleTo(SceneObject& o, Vec3 scale, float seconds,
                                   std::string_view ease) {
    Tween& t = add(o, TweenKind::UiScale, ease, seconds, 0);
    t.to = scale;
    begin(t, o);
    return {t.id};
}

TweenHandle TweenSystem::uiTweenValue(SceneObject& o, std::function<float()> get,
                                      std::function<void(float)> set, float to, float seconds,
                                      std::string_view ease) {
    // Both functions are required, as calling an empty std::function throws; the refusal is silent
    // and returns an empty handle. get is called once, by begin() below, and set on the steps that
    // follow.
    if (!get || !set) return {};
    Tween& t = add(o, TweenKind::UiValue, ease, seconds, 0);
    t.to.x = to;
    t.extra->get = std::move(get);
    t.extra->set = std::move(set);
    begin(t, o);
    return {t.id};
}

// ---------------------------------------------------------------------------------------------
// Advancing

void TweenSystem::begin(Tween& t, SceneObject& o) {
    // Reads the start value and, for rotations, fixes the path. It needs `to`, `local` and
    // `plainPath` to be set already.
    Transform& tr = o.transform();
    switch (t.kind) {
        case TweenKind::Move:
            t.from = t.local ? tr.localPosition() : tr.position();
            break;
        case TweenKind::SpeedMove:
            t.from = tr.position();
            break;
        case TweenKind::Rotate:
            t.from = t.local ? tr.localEulerAngles() : tr.eulerAngles();
            t.delta = shorterWay(t.to - t.from);
            break;
        case TweenKind::RotateBy:
            t.from = t.local ? tr.localEulerAngles() : tr.eulerAngles();
            // Here `to` is the turn itself, so it is taken unwrapped; the shorter way would reduce
            // a turn of 360 to nothing.
            t.delta = t.to;
            break;
        case TweenKind::UiRotate:
            t.from = tr.eulerAngles();
            t.delta = shorterWay(t.to - t.from);
            break;
        case TweenKind::SpeedRotate:
            t.from = tr.localEulerAngles();  // the reading in [0, 360)
            // From 350 to 10 the plain path turns by -340 and the shorter one by +20, so at 20
            // degrees per second they take 17 seconds and 1 second.
            t.delta = t.plainPath ? t.to - t.from : shorterWay(t.to - t.from);
            break;
        case TweenKind::Scale:
        case TweenKind::UiScale:
            t.from = tr.localScale();
            break;
        case TweenKind::Shake:
            t.from = tr.localEulerAngles();
            break;
        case TweenKind::Value:
            break;  // from and to were given
        case TweenKind::UiValue:
            t.from.x = t.extra->get();
            break;
    }
    t.started = true;
}

// Writes the value at eased fraction e, which back and elastic curves can carry outside 0..1.
// Values are computed from the stored start rather than the object's current state, so rounding
// does not build up over frames.
void TweenSystem::apply(Tween& t, SceneObject& o, float e) {
    // The transform kinds are every frame's work and stay small; the others are elsewhere.
    Transform& tr = o.transform();
    switch (t.kind) {
        case TweenKind::Move:
            if (t.local)
                tr.setLocalPosition(lerp(t.from, t.to, e));
            else
                tr.setPosition(lerp(t.from, t.to, e));
            break;
        case TweenKind::SpeedMove:
            tr.setPosition(lerp(t.from, t.to, e));
            break;
        case TweenKind::Rotate:
        case TweenKind::RotateBy:
            if (t.local)
                tr.setLocalEulerAngles(t.from + t.delta * e);
            else
                tr.setEulerAngles(t.from + t.delta * e);
            break;
        case TweenKind::UiRotate:
            tr.setEulerAngles(t.from + t.delta * e);
            break;
        case TweenKind::SpeedRotate:
            tr.setLocalEulerAngles(t.from + t.delta * e);
            break;
        case TweenKind::Scale:
        case TweenKind::UiScale:
            tr.setLocalScale(lerp(t.from, t.to, e));
            break;
        case TweenKind::Shake:
        case TweenKind::Value:
        case TweenKind::UiValue:
            applyOther(t, o, e);
            break;
    }
}

void TweenSystem::applyOther(Tween& t, SceneObject& o, float e) {
    switch (t.kind) {
        case TweenKind::Shake: {
            // `e` is the plain progress through the cycle; the turns fade as it nears 1. Only the
            // axes that shake draw numbers, so a seeded run repeats.
            const float fade = 1 - e;
            Random& random = engine().random();
            // With an amount of 10 and progress 0.75 the fade is 0.25, so the turn lies within 2.5
            // degrees either way.
            auto turn = [&](float amount) {
                return amount != 0 ? amount * fade * random.range(-1.0f, 1.0f) : 0.0f;
            };
            const float x = turn(t.to.x);
            const float y = turn(t.to.y);
            const float z = turn(t.to.z);
            // Offsets are taken from the starting angles, so the turns do not add up from step to
            // step.
            o.transform().setLocalEulerAngles(t.from + Vec3{x, y, z});
            break;
        }
        case TweenKind::Value:
            report(t, o, lerp(t.from.x, t.to.x, e));
            break;
        case TweenKind::UiValue:
            t.extra->set(lerp(t.from.x, t.to.x, e));
            break;
        default:
            break;  // apply's
    }
}

// Advances one tween by dt. The delay, the start and the first movement can all fall in a single
// step, and time left over from the delay counts towards the motion.
void TweenSystem::step(Tween& t, SceneObject& o, float dt) {
    t.time += dt;
    if (!t.started) {
        // The tolerance lets a sum of frame times that lands a rounding error short of the delay
        // count as having reached it.
        if (t.time < t.delay - Clock::kEpsilon) return;
        begin(t, o);
    }
    // Clamped because that tolerance can let the motion begin slightly before the delay is over,
    // which would give a negative time.
    const double m = std::max(0.0, t.time - t.delay);
    // A zero duration finishes even a looping tween, which also keeps the division below away from
    // zero. With a positive duration, only a tween that does not loop ends here.
    if (t.duration <= 0 || (t.loop == LoopMode::None && m >= t.duration - Clock::kEpsilon)) {
        finish(t, o);
        return;
    }
    const double u = m / t.duration;
    double p = u;
    if (t.loop != LoopMode::None) {
        // The cycles done and the part of this one. Below 2^53 (the usual case) truncation is
        // the floor of the non-negative u, exactly and much cheaper than std::floor's
        // rounding-mode-safe sequence; beyond (and for infinities and NaN) std::floor says it.
        bool back;
        if (u >= 0 && u < 9007199254740992.0) {
            const std::int64_t cycles = static_cast<std::int64_t>(u);
            p = u - static_cast<double>(cycles);
            back = (cycles & 1) != 0;  // odd cycles are on the way back
        } else {
            const double cycle = std::floor(u);
            p = u - cycle;
            back = std::fmod(cycle, 2.0) != 0;
        }
        // With a duration of 2 and 3.5 seconds elapsed, u is 1.75: one cycle is done, p is 0.75,
        // and the odd cycle turns it into 0.25 on the way back.
        if (t.loop == LoopMode::PingPong && back) p = 1 - p;
    }
    const float progress = static_cast<float>(p);
    apply(t, o, t.kind == TweenKind::Shake ? progress : t.ease(progress));
}

// Writes the end value, marks the tween dead, then runs its completion, in that order, so that a
// completion sees the object at its target and the tween no longer running.
void TweenSystem::finish(Tween& t, SceneObject& o) {
    Transform& tr = o.transform();
    // The exact target, never from + (to - from) * 1, which rounding can miss.
    switch (t.kind) {
        case TweenKind::Move:
            if (t.local)
                tr.setLocalPosition(t.to);
            else
                tr.setPosition(t.to);
            break;
        case TweenKind::SpeedMove:
            tr.setPosition(t.to);
            break;
        // The path may have ended on another reading of the same angle: from 350 with delta 20 it
        // runs to 370, and the target 10 is written here.
        case TweenKind::Rotate:
            if (t.local)
                tr.setLocalEulerAngles(t.to);
            else
                tr.setEulerAngles(t.to);
            break;
        // `to` is a turn rather than a target for this kind, so the end is the start plus that
        // turn.
        case TweenKind::RotateBy:
            if (t.local)
                tr.setLocalEulerAngles(t.from + t.delta);
            else
                tr.setEulerAngles(t.from + t.delta);
            break;
        case TweenKind::UiRotate:
            tr.setEulerAngles(t.to);
            break;
        case TweenKind::SpeedRotate:
            tr.setLocalEulerAngles(t.to);
            break;
        case TweenKind::Scale:
        case TweenKind::UiScale:
            tr.setLocalScale(t.to);
            break;
        // The shake has no target to reach; it puts back the angles read at its start.
        case TweenKind::Shake:
            tr.setLocalEulerAngles(t.from);
            break;
        case TweenKind::Value:
            report(t, o, t.to.x);
            if (t.dead) return;  // the step's receiver stopped it
            break;
        case TweenKind::UiValue:
            t.extra->set(t.to.x);
            break;
    }
    // Dead before its completion runs, so that the completion may start the same tween again.
    kill(t);
    // Moved into a local so that the callable and the names stay alive during the call, whatever
    // it does to the tween, and are freed on return.
    std::unique_ptr<TweenExtra> extra = std::move(t.extra);
    if (t.family == Family::Speed) {
        if (!extra->callable) return;
        if (extra->hadOwner) {
            if (Component* owner = extra->owner.get())
                engine().guard(*owner, "tween completion", extra->callable);
            return;
        }
        // With no owner there is no component guard to run in, so standard exceptions are caught
        // and logged here; otherwise one would break off the advance and the remaining tweens
        // would miss their step.
        try {
            extra->callable();
        } catch (const std::exception& e) {
            engine().log().error("tween completion on '" + o.path() + "': " + e.what());
        }
        return;
    }
    // Stays null for UI tweens, whose request is empty, so they end without a call.
    const std::string* method = nullptr;
    const Ref<SceneObject>* target = nullptr;
    if (auto* a = std::get_if<TweenArgs>(&extra->request))
        method = &a->onComplete, target = &a->onCompleteTarget;
    if (auto* a = std::get_if<ShakeArgs>(&extra->request))
        method = &a->onComplete, target = &a->onCompleteTarget;
    if (auto* a = std::get_if<ValueArgs>(&extra->request))
        method = &a->onComplete, target = &a->onCompleteTarget;
    if (method && !method->empty())
        callByName(*method, *target, extra->hadCompleteTarget, o, "completion", {});
}

// Sends one number to the onUpdate method. After a failure the tween keeps running silently and
// its completion is still called.
void TweenSystem::report(Tween& t, SceneObject& o, float value) {
    const auto& a = std::get<ValueArgs>(t.extra->request);
    if (a.onUpdate.empty() || t.extra->updateFailed) return;
    if (!t.extra->updateChecked) {
        // A receiver whose method takes no number would fail on every step: say so once.
        t.extra->updateChecked = true;
        SceneObject* dest = t.extra->hadUpdateTarget ? a.onUpdateTarget.get() : &o;
        if (dest)
            for (const auto& c : dest->components())
                if (const MethodInfo* m = c->typeInfo().findMethod(a.onUpdate);
                    m && m->arg != ArgKind::Float) {
                    engine().log().error("tween step of '" + o.path() + "': " + c->typeName() +
                                         "." + a.onUpdate + " on '" + dest->path() +
                                         "' does not take a number");
                    t.extra->updateFailed = true;
                    return;
                }
    }
    const MethodArg arg(std::in_place_type<float>, value);
    if (!callByName(a.onUpdate, a.onUpdateTarget, t.extra->hadUpdateTarget, o, "step", arg))
        t.extra->updateFailed = true;
}

bool TweenSystem::callByName(const std::string& method, const Ref<SceneObject>& target,
                             bool hadTarget, SceneObject& self, const char* what,
                             const MethodArg& arg) {
    // The fallback to the tweened object depends on what was named at request time, so a target
    // that has since gone is reported and not replaced.
    SceneObject* dest = hadTarget ? target.get() : &self;
    if (!dest) {
        engine().log().error(std::string("tween ") + what + " '" + method + "' of '" + self.path() +
                             "': its target object is gone");
        return false;
    }
    // send() reports how many receivers took the call; zero counts as failure, which makes
    // report() stop trying.
    if (dest->send(method, arg) > 0) return true;
    engine().log().error(std::string("tween ") + what + " of '" + self.path() +
                         "': no script on '" + dest->path() + "' has a method '" + method + "'");
    return false;
}

// The joiner's destructor does the tidying on every way out, including the early return for a zero
// dt and an exception from a callback, so advancing_ cannot stay set.
void TweenSystem::advanceTweens(float dt) {
    // Tweens requested meanwhile (by completions and steps) wait in pending_ so that tweens_
    // never moves under the loop; they take their first step next frame.
    struct Joiner {
        TweenSystem& s;
        ~Joiner() {
            s.advancing_ = false;
            // The two sides differ exactly when dead tweens remain in the lists, so a frame in
            // which nothing ended skips both sweeps.
            if (s.live_ != s.tweens_.size() + s.pending_.size()) {
                std::erase_if(s.tweens_, [](const Tween& t) { return t.dead; });
                std::erase_if(s.pending_, [](const Tween& t) { return t.dead; });
            }
            // Appending after the older tweens keeps ids ascending, which byId() needs, and lets
            // the newest tween write last.
            for (Tween& t : s.pending_)
                s.tweens_.push_back(std::move(t));
            s.pending_.clear();
        }
    } joiner{*this};
    advancing_ = true;
    // Negative and NaN steps are held as well. Tweens stopped during a pause are still swept out
    // by the joiner.
    if (!(dt > 0)) return;  // time scale 0 holds every tween where it is
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween& t = tweens_[i];
        // A tween may have been stopped by the callback of one earlier in this same loop.
        if (t.dead) continue;
        SceneObject* o = t.object.get();
        if (!o) {
            kill(t);
            continue;
        }
        step(t, *o, dt);
    }
}

}  // namespace engine
