/*
 * Simulates one emitter's particles and turns the living ones into drawable views. Each frame
 * onFrame passes the clock's delta to simulate, which moves and ages the particles, drops the
 * dead, then hands the rest of the step to emit in pieces that end where a cycle ends; emit calls
 * spawn for each particle due. The playing state is kept apart from particles_, so particles still
 * move after a stop. Local particles stay in the object's own units until particleViews converts
 * them, while World ones are placed in the world at birth.
 */
#include "engine/render/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/describe.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
// A cycle shorter than this would make a frame loop over thousands of cycles.
constexpr float kShortestCycle = 0.01f;

Color mix(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

}  // namespace

void FloatRange::describe(RecordType<FloatRange>& t) {
    t.field("min", &FloatRange::min).field("max", &FloatRange::max);
}

// Equal or reversed bounds give min without drawing a random number, so widening a fixed value
// into a range shifts the later draws from the shared generator.
float FloatRange::pick(Random& random) const {
    return max > min ? random.range(min, max) : min;
}

void ParticleBurst::describe(RecordType<ParticleBurst>& t) {
    t.field("time", &ParticleBurst::time).field("count", &ParticleBurst::count);
}

void describeEnum(EnumType<SimulationSpace>& t) {
    t.value("Local", SimulationSpace::Local).value("World", SimulationSpace::World);
}

void ParticleEffect::describe(Type<ParticleEffect>& t) {
    t.field("playOnAwake", &ParticleEffect::playOnAwake)
        .field("looping", &ParticleEffect::looping)
        .field("duration", &ParticleEffect::duration)
        .field("startDelay", &ParticleEffect::startDelay)
        .field("rateOverTime", &ParticleEffect::rateOverTime)
        .field("bursts", &ParticleEffect::bursts)
        .field("maxParticles", &ParticleEffect::maxParticles)
        .field("emitterSize", &ParticleEffect::emitterSize)
        .field("direction", &ParticleEffect::direction)
        .field("spreadAngle", &ParticleEffect::spreadAngle)
        .field("startLifetime", &ParticleEffect::startLifetime)
        .field("startSpeed", &ParticleEffect::startSpeed)
        .field("startSize", &ParticleEffect::startSize)
        .field("startRotation", &ParticleEffect::startRotation)
        .field("angularVelocity", &ParticleEffect::angularVelocity)
        .field("endSizeScale", &ParticleEffect::endSizeScale)
        .field("startColor", &ParticleEffect::startColor)
        .field("endColor", &ParticleEffect::endColor)
        .field("gravityModifier", &ParticleEffect::gravityModifier)
        .field("damping", &ParticleEffect::damping)
        .field("sprite", &ParticleEffect::sprite)
        .field("sortingOrder", &ParticleEffect::sortingOrder)
        .field("simulationSpace", &ParticleEffect::simulationSpace)
        .method("Play", &ParticleEffect::Play)
        .method("Stop", &ParticleEffect::Stop);
}

void ParticleEffect::onEnable() {
    if (playOnAwake) playSelf();
}

void ParticleEffect::onDisable() {
    playing_ = false;
    particles_.clear();
}

void ParticleEffect::onFrame() {
    simulate(engine().clock().deltaTime());
}

void ParticleEffect::play(bool withChildren) {
    if (!withChildren) {
        playSelf();
        return;
    }
    for (ParticleEffect* e : object().findInChildren<ParticleEffect>())
        e->playSelf();
}

void ParticleEffect::stop(bool withChildren) {
    if (!withChildren) {
        playing_ = false;
        return;
    }
    for (ParticleEffect* e : object().findInChildren<ParticleEffect>(true))
        e->playing_ = false;
}

void ParticleEffect::clear(bool withChildren) {
    if (!withChildren) {
        particles_.clear();
        return;
    }
    for (ParticleEffect* e : object().findInChildren<ParticleEffect>(true))
        e->particles_.clear();
}

void ParticleEffect::playSelf() {
    // An inactive effect has nothing to show; a running one goes on undisturbed.
    if (playing_ || !isActiveAndEnabled()) return;
    // A restart resets the cycle, the carry and the delay but leaves particles_ alone, so those
    // from before a stop() live on beside the new ones.
    playing_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    delayLeft_ = std::max(0.0f, startDelay);
}

// Also true during the start delay, while cycleTime_ is still 0. Without looping it turns false at
// the cycle's end, though playing_ may last longer.
bool ParticleEffect::isEmitting() const {
    return playing_ && (looping || cycleTime_ < std::max(duration, kShortestCycle));
}

float ParticleEffect::worldScale() const {
    const Vec3 s = object().transform().lossyScale();
    return std::max(std::fabs(s.x), std::fabs(s.y));
}

void ParticleEffect::simulate(float seconds) {
    // Written this way round so that a NaN step is refused too.
    if (!(seconds > 0)) return;
    const Transform& t = object().transform();
    const float scale = worldScale();
    // Gravity points down in the world, whichever way the object is turned.
    const Vec3 down{0, -kGravity * gravityModifier, 0};
    // World velocities already include the scale, so gravity needs it here. Local ones are turned
    // and scaled later by particleViews, so gravity is turned the opposite way and left unscaled.
    const Vec3 gravity = simulationSpace == SimulationSpace::World
                             ? down * scale
                             : t.rotation().inverse().rotate(down);
    // Without the floor, strong damping over a long step would reverse the motion: damping 4 over
    // 0.5 s gives 1 - 2 = -1, held at 0.
    const float keep = std::max(0.0f, 1.0f - damping * seconds);
    for (Particle& p : particles_) {
        p.age += seconds;
        p.velocity = (p.velocity + gravity * seconds) * keep;
        p.position += p.velocity * seconds;
        p.rotation += p.spin * seconds;
    }
    // Removing the dead before emitting frees their places under maxParticles, and newborns are
    // not aged until the next step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (playing_) {
        float left = seconds;
        if (delayLeft_ > 0) {
            const float wait = std::min(left, delayLeft_);
            delayLeft_ -= wait;
            left -= wait;
        }
        const float cycle = std::max(duration, kShortestCycle);
        // Split at cycle ends so that bursts can fire again in each cycle: in a 5 s loop at 4.9 s,
        // a 0.3 s step emits for 4.9..5, then for 0..0.2.
        while (left > 0 && (looping || cycleTime_ < cycle)) {
            const float part = std::min(left, cycle - cycleTime_);
            emit(cycleTime_, cycleTime_ + part);
            cycleTime_ += part;
            left -= part;
            if (cycleTime_ >= cycle && looping) cycleTime_ = 0;
        }
        // A cycle that does not loop ends when its last particle has gone.
        if (!looping && cycleTime_ >= cycle && particles_.empty()) playing_ = false;
    }
}

void ParticleEffect::emit(float from, float to) {
    // A rate of 10 over 0.25 s makes 2.5: two are born and 0.5 is carried over. Without the carry,
    // short steps would round down to none.
    rateCarry_ += std::max(0.0f, rateOverTime) * (to - from);
    const int due = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(due);
    for (int i = 0; i < due; ++i)
        spawn();
    // The interval is half-open, so a burst on the boundary between two steps fires once. One at
    // or past the cycle's length does not fire.
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && b.time < to)
            for (int i = 0; i < b.count; ++i)
                spawn();
}

// Repeatable runs depend on the order of the random draws here. At the limit nothing is drawn, and
// the particle is dropped, not owed.
void ParticleEffect::spawn() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Random& random = engine().random();
    Particle p;
    const Vec3 start{random.range(-0.5f, 0.5f) * emitterSize.x,
                     random.range(-0.5f, 0.5f) * emitterSize.y, 0};
    const float half = std::max(0.0f, spreadAngle) / 2;
    const float angle = (direction + (half > 0 ? random.range(-half, half) : 0.0f)) * kDegToRad;
    const Vec3 heading{std::cos(angle), std::sin(angle), 0};
    const float speed = startSpeed.pick(random);
    // The floor keeps particleViews from dividing by zero.
    p.lifetime = std::max(startLifetime.pick(random), 1e-3f);
    p.size = startSize.pick(random);
    p.rotation = startRotation.pick(random);
    p.spin = angularVelocity.pick(random);
    // World particles take on the object's placement now and stop following it. Their size stays
    // in own units, because particleViews scales it for both spaces.
    if (simulationSpace == SimulationSpace::World) {
        const Transform& t = object().transform();
        const Quat q = t.rotation();
        const float scale = worldScale();
        p.position = t.position() + q.rotate(start * scale);
        p.velocity = q.rotate(heading * (speed * scale));
    } else {
        p.position = start;
        p.velocity = heading * speed;
    }
    particles_.push_back(p);
}

std::vector<ParticleView> ParticleEffect::particleViews() const {
    std::vector<ParticleView> out;
    out.reserve(particles_.size());
    const Transform& t = object().transform();
    const Vec3 origin = t.position();
    const Quat q = t.rotation();
    const float scale = worldScale();
    const bool local = simulationSpace == SimulationSpace::Local;
    const float turn = local ? t.eulerAngles().z : 0.0f;
    for (const Particle& p : particles_) {
        const float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        ParticleView v;
        v.position = local ? origin + q.rotate(p.position * scale) : p.position;
        // With size 0.5, endSizeScale 0 and world scale 2, a quarter of the way through life this
        // gives 0.5 * 0.75 * 2 = 0.75.
        v.size = p.size * lerp(1.0f, endSizeScale, f) * scale;
        v.rotation = p.rotation + turn;
        v.color = mix(startColor, endColor, f);
        out.push_back(v);
    }
    return out;
}

}  // namespace engine
