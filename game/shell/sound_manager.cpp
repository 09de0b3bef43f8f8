/*
 * Plays and stops the game's sounds on six audio sources: one for short effects and five that each
 * hold a clip of their own. The first manager to wake registers itself and is kept across scenes.
 * The public play and stop calls go through playOn and stopOn, except PlayEffect, which fires a
 * single shot. None of them touches the volume, so a source that has been muted still plays, at
 * volume 0.
 */
#include "game/shell/sound_manager.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"

namespace game {

void SoundManager::describe(engine::ScriptType<SoundManager>& t) {
    t.field("instance", &SoundManager::instance)
        .field("isInstantiated", &SoundManager::isInstantiated)
        .field("effectSource", &SoundManager::effectSource)
        .field("loopSource", &SoundManager::loopSource)
        .field("loopSource1", &SoundManager::loopSource1)
        .field("loopSource2", &SoundManager::loopSource2)
        .field("effectloopSource", &SoundManager::effectloopSource)
        .field("effectloopSource1", &SoundManager::effectloopSource1)
        .field("buttonClick", &SoundManager::buttonClick)
        .field("BGSound", &SoundManager::BGSound)
        .field("spraySound", &SoundManager::spraySound)
        .field("cementMixerSound", &SoundManager::cementMixerSound)
        .field("craneSound", &SoundManager::craneSound)
        .field("engineStartSound", &SoundManager::engineStartSound)
        .field("fuelFillingSound", &SoundManager::fuelFillingSound)
        .field("gasTruckEngineSound", &SoundManager::gasTruckEngineSound)
        .field("hitSound", &SoundManager::hitSound)
        .field("houseHitSound", &SoundManager::houseHitSound)
        .field("roadRollerSound", &SoundManager::roadRollerSound)
        .field("rockBreaker", &SoundManager::rockBreaker)
        .field("rotatingBeltSelection", &SoundManager::rotatingBeltSelection)
        .field("treeCuttingMachineSound", &SoundManager::treeCuttingMachineSound)
        .field("truckEnginSound", &SoundManager::truckEnginSound)
        .field("washingMachineSound", &SoundManager::washingMachineSound)
        .field("bombSound", &SoundManager::bombSound)
        .field("spongeSound", &SoundManager::spongeSound)
        .field("bellSound", &SoundManager::bellSound)
        .field("cheerUpSounds", &SoundManager::cheerUpSounds)
        .method("StopEffect", &SoundManager::StopEffect)
        .method("StopLoop", &SoundManager::StopLoop)
        .method("StopLoop1", &SoundManager::StopLoop1)
        .method("StopLoop2", &SoundManager::StopLoop2)
        .method("StopLoopEffect", &SoundManager::StopLoopEffect)
        .method("StopLoopEffect1", &SoundManager::StopLoopEffect1);
}

// A later copy returns before it touches instance, so the registered manager keeps its place and
// its running sounds. The flag is set here and not cleared in this code.
void SoundManager::onAwake() {
    // The copy that arrives with a reloaded menu scene stays silent and goes with that scene.
    if (isInstantiated) return;
    instance = this;
    engine().keepAcrossScenes(object());
    isInstantiated = true;
}

void SoundManager::playOn(const Channel& channel, const Clip& clip) {
    engine::AudioSource& source = *channel;
    source.clip = clip;
    source.play();  // from the start, also with the clip it already played; no clip: silence
}

// The clip is dropped as well as stopped, so a stopped source no longer holds on to the last
// sound.
void SoundManager::stopOn(const Channel& channel) {
    engine::AudioSource& source = *channel;
    source.stop();
    source.clip = nullptr;
}

// An empty clip is ignored and leaves the source as it is. The loop calls below differ: given an
// empty clip, they replace what was playing with silence.
void SoundManager::PlayEffect(const Clip& clip) {
    if (clip) effectSource->playOneShot(clip);
}
// Each loop call has its own source, so starting one replaces only the clip on that source and the
// others play on.
void SoundManager::PlayLoop(const Clip& clip) {
    playOn(loopSource, clip);
}
void SoundManager::PlayLoop1(const Clip& clip) {
    playOn(loopSource1, clip);
}
void SoundManager::PlayLoop2(const Clip& clip) {
    playOn(loopSource2, clip);
}
void SoundManager::PlayLoopEffect(const Clip& clip) {
    playOn(effectloopSource, clip);
}
void SoundManager::PlayLoopEffect1(const Clip& clip) {
    playOn(effectloopSource1, clip);
}
void SoundManager::StopEffect() {
    stopOn(effectSource);
}
void SoundManager::StopLoop() {
    stopOn(loopSource);
}
void SoundManager::StopLoop1() {
    stopOn(loopSource1);
}
void SoundManager::StopLoop2() {
    stopOn(loopSource2);
}
void SoundManager::StopLoopEffect() {
    stopOn(effectloopSource);
}
void SoundManager::StopLoopEffect1() {
    stopOn(effectloopSource1);
}

// Static, so a button can call it in a scene that has no sound manager; the click is then left
// out.
void SoundManager::playButtonClick() {
    if (SoundManager* sound = registered()) sound->PlayEffect(sound->buttonClick);
}

SoundManager::Clip SoundManager::randomCheer() {
    // An empty list gives no clip, which PlayEffect accepts and skips.
    if (cheerUpSounds.empty()) return nullptr;
    const int n = static_cast<int>(cheerUpSounds.size());
    // The index relies on range(0, n) leaving out n: with three sounds it has to give 0, 1 or 2.
    return cheerUpSounds[static_cast<std::size_t>(engine().random().range(0, n))];
}

}  // namespace game
