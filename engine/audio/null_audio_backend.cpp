/*
 * Simulates playback by bookkeeping: starting a clip stores a voice with its start time under the
 * source's id, and no timer ends it. Whether it still sounds is worked out from the clock whenever
 * someone asks, so isPlaying() and record() agree within a frame. Ended voices may stay stored
 * until they are replaced, pruned, stopped or released.
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A 2-second clip started at 10 sounds until just before 12; kEpsilon absorbs rounding at that
// end. The length test precedes the loop test, so an empty looping clip is silent too.
bool NullAudioBackend::sounding(const Voice& v) const {
    if (!v.clip) return false;
    const double length = v.clip->length();
    if (length <= 0) return false;
    if (v.loop) return true;
    return clock_.unscaledTime() + Clock::kEpsilon < v.startedAt + length;
}

void NullAudioBackend::play(AudioSourceId id, const AudioClip& clip, bool loop, float volume) {
    Source& s = source(id);
    s.volume = volume;
    // An empty clip changes only the volume and the own voice; the play count and lastStarted
    // stay.
    if (!clip) {
        s.own.reset();
        return;
    }
    s.own = Voice{clip, loop, clock_.unscaledTime()};
    ++s.plays;
    s.lastStarted = clip;
}

void NullAudioBackend::playOneShot(AudioSourceId id, const AudioClip& clip, float volume) {
    if (!clip) return;
    Source& s = source(id);
    s.volume = volume;
    // Ended one-shots are dropped here, so a source that plays effects all game stays small.
    std::erase_if(s.oneShots, [this](const Voice& v) { return !sounding(v); });
    s.oneShots.push_back({clip, false, clock_.unscaledTime()});
    ++s.plays;
    s.lastOneShot = clip;
    s.lastStarted = clip;
}

void NullAudioBackend::stop(AudioSourceId id) {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    // The entry survives with its volume, play count and last clips; only release() erases it.
    it->second.own.reset();
    it->second.oneShots.clear();
}

void NullAudioBackend::setVolume(AudioSourceId id, float volume) {
    source(id).volume = volume;
}

bool NullAudioBackend::isPlaying(AudioSourceId id) const {
    auto it = sources_.find(id);
    if (it == sources_.end()) return false;
    const Source& s = it->second;
    if (s.own && sounding(*s.own)) return true;
    return std::any_of(s.oneShots.begin(), s.oneShots.end(),
                       [this](const Voice& v) { return sounding(v); });
}

void NullAudioBackend::release(AudioSourceId id) {
    sources_.erase(id);
}

AudioSourceRecord NullAudioBackend::record(AudioSourceId id) const {
    AudioSourceRecord r;
    auto it = sources_.find(id);
    if (it == sources_.end()) return r;
    const Source& s = it->second;
    if (s.own && sounding(*s.own)) {
        r.clip = s.own->clip;
        r.looping = s.own->loop;
        const double played = clock_.unscaledTime() - s.own->startedAt;
        // A 3-second loop started at 10 and read at 17.5 has played 7.5 seconds, so its position
        // is 1.5. sounding() has already ruled out a zero length here.
        r.position = s.own->loop ? std::fmod(played, s.own->clip->length()) : played;
        r.sounding.push_back(s.own->clip);
    }
    for (const Voice& v : s.oneShots)
        if (sounding(v)) r.sounding.push_back(v.clip);
    r.volume = s.volume;
    r.playOperations = s.plays;
    r.lastOneShot = s.lastOneShot;
    r.lastStarted = s.lastStarted;
    return r;
}

bool NullAudioBackend::isPlayingClip(AudioSourceId id, const AudioClip& clip) const {
    if (!clip) return false;
    const AudioSourceRecord r = record(id);
    return std::find(r.sounding.begin(), r.sounding.end(), clip) != r.sounding.end();
}

}  // namespace engine
