// A small particle emitter for smoke, cement, water, foam and debris: particles are born at a
// rate and in bursts, fly out in a cone, fall under gravity, and change size and colour over
// their life. Simulated in scaled time (a paused game freezes it) with the engine's random
// generator, so headless runs repeat exactly. The renderer draws particleViews().
//
// Play and stop: play() starts an emission cycle unless one is running (calling it again while
// it plays changes nothing); stop() ends emission and lets the living particles die out; clear()
// removes them. playOnAwake plays each time the component becomes active and enabled; becoming
// inactive stops and clears it.
//
// Units: sizes, speeds, the emitter area and gravity are in the effect's own units; the larger
// of the object's world x and y scales multiplies them all, so an effect under a scaled UI
// canvas shrinks with it.
#pragma once

#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class Type;
template <class R>
class RecordType;
template <class E>
class EnumType;
class Random;

/// A value drawn uniformly between min and max for each particle.
struct FloatRange {
    float min = 0;
    float max = 0;
    static void describe(RecordType<FloatRange>& t);
    float pick(Random& random) const;
};

/// `count` particles at once, `time` seconds into each emission cycle.
struct ParticleBurst {
    float time = 0;
    int count = 10;
    static void describe(RecordType<ParticleBurst>& t);
};

/// Local: particles move with the effect's object. World: once born they stay in the world.
enum class SimulationSpace { Local, World };
void describeEnum(EnumType<SimulationSpace>& t);

/// One particle as the renderer draws it.
struct ParticleView {
    Vec3 position;       ///< world
    float size = 0;      ///< world units across
    float rotation = 0;  ///< degrees about z
    Color color;
};

class ParticleEffect : public Component {
public:
    // Playing.
    /// Plays whenever the component becomes active and enabled (default on).
    bool playOnAwake = true;
    /// Starts a new cycle when one ends (default on); otherwise emission stops after `duration`.
    bool looping = true;
    /// Seconds of one emission cycle (default 5).
    float duration = 5;
    /// Seconds between play() and the first particle (default 0).
    float startDelay = 0;

    // Emission.
    /// Particles per second (default 10).
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    /// No more particles are born while this many live (default 1000).
    int maxParticles = 1000;
    /// Particles start anywhere in this rectangle around the object's origin (default a point).
    Vec2 emitterSize{};
    /// Degrees in the object's x,y plane; 90 (the default) is up.
    float direction = 90;
    /// Full width of the cone of directions, degrees (default 30).
    float spreadAngle = 30;

    // Each particle at birth.
    /// Seconds (default 1).
    FloatRange startLifetime{1, 1};
    /// Units per second (default 2).
    FloatRange startSpeed{2, 2};
    /// Units across (default 0.5).
    FloatRange startSize{0.5f, 0.5f};
    /// Degrees (default 0).
    FloatRange startRotation{0, 0};
    /// Degrees per second (default 0).
    FloatRange angularVelocity{0, 0};

    // Over life.
    /// Size at death as a fraction of the size at birth, linear in between (default 1).
    float endSizeScale = 1;
    /// Colour at birth and at death, linear in between (default opaque white to opaque white).
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    /// Times 9.81 units per second squared downwards (default 0).
    float gravityModifier = 0;
    /// Fraction of its speed a particle loses per second (default 0).
    float damping = 0;

    // Drawing.
    /// The picture of one particle; none draws a soft round dot.
    Sprite sprite;
    /// Higher orders are drawn over lower ones, as for sprites (default 0).
    int sortingOrder = 0;
    /// Default Local.
    SimulationSpace simulationSpace = SimulationSpace::Local;

    static void describe(Type<ParticleEffect>& t);

    /// Starts emitting; with children, every effect below this object (active ones) as well.
    void play(bool withChildren = true);
    /// Stops emitting; the living particles fly on until their life ends.
    void stop(bool withChildren = true);
    /// Removes every living particle.
    void clear(bool withChildren = true);
    /// From play() until stop(), or until a cycle that does not loop has ended and its last
    /// particle has died.
    bool isPlaying() const { return playing_; }
    /// Playing and inside the emission window.
    bool isEmitting() const;
    std::size_t particleCount() const { return particles_.size(); }

    /// Advances the particles by `seconds` (the engine calls it every frame with the frame's
    /// scaled time).
    void simulate(float seconds);
    /// The living particles, ready to draw.
    std::vector<ParticleView> particleViews() const;

    // By name, for content and buttons.
    void Play() { play(true); }
    void Stop() { stop(true); }

protected:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    struct Particle {
        Vec3 position;  // own units around the object (Local) or world units (World)
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 0;  // own units
        float rotation = 0;
        float spin = 0;
    };

    void playSelf();
    void emit(float cycleFrom, float cycleTo);
    void spawn();
    float worldScale() const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    float delayLeft_ = 0;
    float cycleTime_ = 0;
    float rateCarry_ = 0;  // fraction of a particle owed by the rate
};

}  // namespace engine
