// Audio on SDL2_mixer.
//
// Supports: the default audio device opened in 16-bit 44.1 kHz stereo (SDL converts for the
// device); every source's own voice and its one-shots on mixer channels of their own, so
// one-shots overlap freely; 32 channels, doubled when all are busy, up to 256; per-source
// volume applied to all its channels; clips played from their own memory without a copy (mono
// clips and clips made in code in another format are converted once, when they first play, and
// the copy goes with the clip); streamed clips (the music) played from their file as the mixer's
// one music stream, a new one replacing the one before.
// Does not support: two streamed clips at once; panning, pitch and 3D positions (the game uses
// none); more than one backend at a time.
#include "engine/audio/sdl/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sdl/wav_clips.h"

namespace engine {

namespace {
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

SdlMixerBackend::SdlMixerBackend(Log& log) : log_(log) {}

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(Log& log, std::string* error) {
    bool quitAudio = false;
    auto backend = openLeavingAudio(log, error, quitAudio);
    if (quitAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return backend;
}

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::openLeavingAudio(Log& log, std::string* error,
                                                                   bool& quitAudio) {
    quitAudio = false;
    auto fail = [&](const char* step) -> std::unique_ptr<SdlMixerBackend> {
        if (error) *error = std::string(step) + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("SDL audio");
    // No changes allowed: the device runs in the clip format, converted by SDL where the
    // hardware differs, so clips go to the mixer as they are.
    if (Mix_OpenAudioDevice(kClipSampleRate, AUDIO_S16SYS, kClipChannels, 1024, nullptr, 0) != 0) {
        quitAudio = true;
        return fail("SDL2_mixer");
    }
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend(log));
    backend->channelGeneration_.assign(
        static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
    return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [clip, c] : chunks_)
        Mix_FreeChunk(c.chunk);
    if (leaveDeviceOpen_) return;  // halted above, so the audio thread mixes only silence
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerBackend::chunkFor(const AudioClip& clip) {
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    dropUnusedChunks();
    Chunk c;
    c.clip = clip;
    const std::vector<std::int16_t>* samples = &clip->samples;
    if (clip->sampleRate != kClipSampleRate || clip->channels != kClipChannels) {
        std::string why;
        c.converted = convertToClipFormat(clip->samples.data(), clip->samples.size(),
                                          clip->sampleRate, clip->channels, &why);
        if (!why.empty()) {
            log_.warning("audio: cannot play '" + clip->name + "': " + why);
            return nullptr;
        }
        samples = &c.converted;
    }
    if (samples->empty()) return nullptr;
    // The mixer only reads the samples; the cache entry keeps them alive.
    c.chunk =
        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(samples->data())),
                          static_cast<Uint32>(samples->size() * sizeof(std::int16_t)));
    if (!c.chunk) {
        log_.warning("audio: cannot play '" + clip->name + "': " + Mix_GetError());
        return nullptr;
    }
    Mix_Chunk* chunk = c.chunk;
    chunks_.emplace(clip.get(), std::move(c));
    return chunk;
}

void SdlMixerBackend::dropUnusedChunks() {
    // A clip only the cache still holds, and that no channel plays, is gone for good.
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        bool used = it->second.clip.use_count() > 1;
        for (int ch = 0; !used && ch < channels(); ++ch)
            used = Mix_Playing(ch) && Mix_GetChunk(ch) == it->second.chunk;
        if (used) {
            ++it;
            continue;
        }
        Mix_FreeChunk(it->second.chunk);
        it = chunks_.erase(it);
    }
}

int SdlMixerBackend::freeChannel() {
    for (int ch = 0; ch < channels(); ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (channels() >= kMaxChannels) return -1;
    const int grown = Mix_AllocateChannels(std::min(kMaxChannels, channels() * 2));
    const int first = channels();
    channelGeneration_.resize(static_cast<std::size_t>(grown), 0);
    return first < grown ? first : -1;
}

bool SdlMixerBackend::startMusic(const AudioClip& clip, bool loop, float volume) {
    if (!music_ || musicPath_ != clip->path) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = Mix_LoadMUS(clip->path.c_str());
        musicPath_ = music_ ? clip->path : std::string();
        if (!music_) {
            log_.warning("audio: cannot play '" + clip->name + "': " + Mix_GetError());
            return false;
        }
    }
    Mix_VolumeMusic(mixerVolume(volume));
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        log_.warning("audio: cannot play '" + clip->name + "': " + Mix_GetError());
        return false;
    }
    return true;
}

void SdlMixerBackend::halt(const Voice& v) {
    if (!sounding(v)) return;
    if (v.channel == kMusicChannel)
        Mix_HaltMusic();
    else
        Mix_HaltChannel(v.channel);
}

bool SdlMixerBackend::sounding(const Voice& v) const {
    if (v.channel == kMusicChannel) return musicGeneration_ == v.generation && Mix_PlayingMusic();
    return v.channel >= 0 && v.channel < channels() &&
           channelGeneration_[static_cast<std::size_t>(v.channel)] == v.generation &&
           Mix_Playing(v.channel);
}

void SdlMixerBackend::start(AudioSourceId id, const AudioClip& clip, bool loop, float volume,
                            bool own) {
    Source& s = sources_[id];
    s.volume = volume;
    std::erase_if(s.voices, [this](const Voice& v) { return !sounding(v); });
    if (clip->streamed) {
        if (!startMusic(clip, loop, volume)) return;
        musicGeneration_ = nextGeneration_++;
        s.voices.push_back({kMusicChannel, musicGeneration_, own});
        return;
    }
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    const int ch = freeChannel();
    if (ch < 0) {
        if (!warnedFull_)
            log_.warning("audio: all " + std::to_string(channels()) +
                         " mixer channels are busy; dropped '" + clip->name + "'");
        warnedFull_ = true;
        return;
    }
    Mix_Volume(ch, mixerVolume(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        log_.warning("audio: cannot play '" + clip->name + "': " + Mix_GetError());
        return;
    }
    const std::uint64_t generation = nextGeneration_++;
    channelGeneration_[static_cast<std::size_t>(ch)] = generation;
    s.voices.push_back({ch, generation, own});
}

void SdlMixerBackend::play(AudioSourceId id, const AudioClip& clip, bool loop, float volume) {
    Source& s = sources_[id];
    for (const Voice& v : s.voices)
        if (v.own) halt(v);
    std::erase_if(s.voices, [](const Voice& v) { return v.own; });
    s.volume = volume;
    if (clip) start(id, clip, loop, volume, true);
}

void SdlMixerBackend::playOneShot(AudioSourceId id, const AudioClip& clip, float volume) {
    if (clip) start(id, clip, false, volume, false);
}

void SdlMixerBackend::stop(AudioSourceId id) {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    for (const Voice& v : it->second.voices)
        halt(v);
    it->second.voices.clear();
}

void SdlMixerBackend::setVolume(AudioSourceId id, float volume) {
    Source& s = sources_[id];
    s.volume = volume;
    for (const Voice& v : s.voices) {
        if (!sounding(v)) continue;
        if (v.channel == kMusicChannel)
            Mix_VolumeMusic(mixerVolume(volume));
        else
            Mix_Volume(v.channel, mixerVolume(volume));
    }
}

bool SdlMixerBackend::isPlaying(AudioSourceId id) const {
    auto it = sources_.find(id);
    if (it == sources_.end()) return false;
    return std::any_of(it->second.voices.begin(), it->second.voices.end(),
                       [this](const Voice& v) { return sounding(v); });
}

void SdlMixerBackend::release(AudioSourceId id) {
    stop(id);
    sources_.erase(id);
}

int SdlMixerBackend::channelsPlaying() const {
    return Mix_Playing(-1);
}

}  // namespace engine
