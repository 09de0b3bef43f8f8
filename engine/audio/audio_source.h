// The audio source component: a scene object's speaker, with its clip, loop flag and volume. It
// plays its clip from the start, mixes one-shots over it, and stops everything at once.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class Audio;

/// Sounds play in real (unscaled) time: pausing the game does not pause them, and a sound that
/// does not loop ends after its length. Without an Audio module every call does nothing.
class AudioSource : public Component {
public:
    /// What play() plays.
    AudioClip clip;
    /// play() repeats the clip until stopped. Read when play() starts.
    bool loop = false;
    /// 0..1 for everything the source plays. A change made by assignment reaches what is playing
    /// at the end of the frame; setVolume() applies at once.
    float volume = 1;
    /// play() each time the source becomes active and enabled.
    bool playOnAwake = false;

    /// A silent source with no clip, volume 1.
    AudioSource();
    /// Its fields for content, and Play / Stop for bindings.
    static void describe(Type<AudioSource>& t);

    /// Plays `clip` from its start, replacing what the source's own voice played (also when it
    /// is the same clip). One-shots play on. Without a clip the own voice stops.
    void play();
    /// Plays `oneShot` once, mixed over what the source already plays; `clip` is not changed.
    /// Nothing happens for an empty clip.
    void playOneShot(const AudioClip& oneShot);
    /// Stops everything the source plays, one-shots included. The clip stays set.
    void stop();
    /// Whether its own voice or any one-shot is sounding.
    bool isPlaying() const;
    /// Sets `volume` (clamped to 0..1) and applies it to what is playing now.
    void setVolume(float v);

    /// Names this source for its backend (and the null backend's record).
    AudioSourceId id() const { return id_; }

protected:
    void onAwake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class Audio;
    AudioBackend* backend() const;
    void applyVolume();

    AudioSourceId id_;
    float appliedVolume_ = 1;  // what the backend was last told
};

}  // namespace engine
