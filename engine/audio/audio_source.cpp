/*
 * Forwards a scene object's sound requests to the Audio module's backend, with id_ as the key for
 * everything the source plays. Waking adds the source to the module's list, whose per-frame
 * render() calls applyVolume(); enabling may start the clip, disabling stops all sound and
 * destruction releases the id. The backend is looked up on every call, so a source without an
 * Audio module stays quiet.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
// Ids start at 1 and count up without a lock.
AudioSourceId nextSourceId() {
    static AudioSourceId next = 0;
    return ++next;
}
}  // namespace

AudioSource::AudioSource() : id_(nextSourceId()) {}

void AudioSource::describe(Type<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop);
}

AudioBackend* AudioSource::backend() const {
    Audio* audio = engine().findModule<Audio>();
    return audio ? &audio->backend() : nullptr;
}

// Clamps the public field itself, so an assigned 1.7 reads back as 1 and the next call returns
// early. NaN equals nothing, so it passes the first test, fails the >= and becomes 0.
void AudioSource::applyVolume() {
    if (volume == appliedVolume_) return;
    volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN too
    appliedVolume_ = volume;
    if (AudioBackend* b = backend()) b->setVolume(id_, volume);
}

void AudioSource::play() {
    AudioBackend* b = backend();
    if (!b) return;
    // Clamp first: the volume passed to the backend below must already be within 0..1.
    applyVolume();
    if (!clip) {
        // Nothing to play: the own voice falls silent, one-shots play on.
        b->play(id_, nullptr, false, volume);
        return;
    }
    b->play(id_, clip, loop, volume);
}

void AudioSource::playOneShot(const AudioClip& oneShot) {
    AudioBackend* b = backend();
    if (!b || !oneShot) return;
    applyVolume();
    b->playOneShot(id_, oneShot, volume);
}

void AudioSource::stop() {
    if (AudioBackend* b = backend()) b->stop(id_);
}

bool AudioSource::isPlaying() const {
    const AudioBackend* b = backend();
    return b && b->isPlaying(id_);
}

void AudioSource::setVolume(float v) {
    volume = v;
    applyVolume();
}

void AudioSource::onAwake() {
    if (Audio* audio = engine().findModule<Audio>()) {
        audio->track(*this);
        // The backend hears of the volume content gave the source before anything plays.
        appliedVolume_ = -1;
        applyVolume();
    }
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    if (AudioBackend* b = backend()) b->release(id_);
}

}  // namespace engine
