// The game's one audio service: six channels on six child objects (the music child is named
// "loopsound") and every named clip. It registers itself when it wakes and survives every scene
// change; the copy that arrives when the menu scene loads again stays unregistered.
#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/script.h"

namespace game {

class SoundManager : public engine::Script {
public:
    using Clip = engine::AudioClip;
    using Channel = engine::Ref<engine::AudioSource>;

    /// The registered sound manager; every caller goes through it.
    static inline engine::Ref<SoundManager> instance{"SoundManager.instance"};
    /// A sound manager has registered in this process.
    static inline bool isInstantiated = false;

    Channel effectSource;       ///< one-shot sounds
    Channel loopSource;         ///< the background music
    Channel loopSource1;        ///< engine and machine loops
    Channel loopSource2;        ///< a second machine loop beside loop channel 1
    Channel effectloopSource;   ///< looping tool sounds
    Channel effectloopSource1;  ///< a second looping tool sound

    Clip buttonClick, BGSound, spraySound, cementMixerSound, craneSound, engineStartSound,
        fuelFillingSound, gasTruckEngineSound, hitSound, houseHitSound, roadRollerSound,
        rockBreaker, rotatingBeltSelection, treeCuttingMachineSound, truckEnginSound,
        washingMachineSound, bombSound, spongeSound, bellSound;
    /// Cheering voices; callers pick one at random.
    std::vector<Clip> cheerUpSounds;

    static void describe(engine::ScriptType<SoundManager>& t);
    /// The registered sound manager, or null when none has registered (a scene started on its
    /// own during development): callers then stay silent.
    static SoundManager* registered() { return instance.get(); }

    /// Plays `clip` once on the effect channel, over what it already plays.
    void PlayEffect(const Clip& clip);
    /// Sets the channel's clip and plays it from the start, also when it is the same clip.
    void PlayLoop(const Clip& clip);
    void PlayLoop1(const Clip& clip);
    void PlayLoop2(const Clip& clip);
    void PlayLoopEffect(const Clip& clip);
    void PlayLoopEffect1(const Clip& clip);
    /// Stops everything the effect channel plays, one-shots included, and clears its clip.
    void StopEffect();
    /// Stops the channel and clears its clip.
    void StopLoop();
    void StopLoop1();
    void StopLoop2();
    void StopLoopEffect();
    void StopLoopEffect1();

    /// The click every button handler begins with: buttonClick on the effect channel of the
    /// registered sound manager (silence when none has registered).
    static void playButtonClick();

    /// One of cheerUpSounds drawn uniformly with the engine's random generator; null (which
    /// plays nothing) when the list is empty.
    Clip randomCheer();

protected:
    void onAwake() override;

private:
    static void playOn(const Channel& channel, const Clip& clip);
    static void stopOn(const Channel& channel);
};

}  // namespace game
