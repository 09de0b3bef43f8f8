// Clip decoding and conversion with SDL.
//
// Supports: every WAV encoding SDL_LoadWAV_RW decodes; conversion of rate, channel count and
// sample format with SDL_AudioCVT into 16-bit 44.1 kHz stereo. Neither needs SDL_Init or an audio
// device, so headless runs load the same clips.
// Does not support: other containers (OGG, MP3: the game's sounds are made as WAV); streaming (a
// clip is decoded whole, the game's clips are short).
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/audio_clip.h"

namespace engine {

namespace {

void setError(std::string* error, std::string what) {
    if (error) *error = std::move(what);
}

// Converts raw samples of any SDL format into the clip format.
std::vector<std::int16_t> convertRaw(const Uint8* data, std::size_t bytes, SDL_AudioFormat format,
                                     int channels, int rate, std::string* error) {
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate,
                                        AUDIO_S16SYS, kClipChannels, kClipSampleRate);
    if (built < 0) {
        setError(error, std::string("cannot convert the samples: ") + SDL_GetError());
        return {};
    }
    // Whole frames only: a truncated last frame would shift every channel after it.
    const std::size_t frame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8) *
                              static_cast<std::size_t>(channels);
    bytes -= frame ? bytes % frame : 0;
    std::vector<Uint8> buffer(bytes * static_cast<std::size_t>(cvt.len_mult));
    if (bytes) std::memcpy(buffer.data(), data, bytes);
    std::size_t outBytes = bytes;
    if (built == 1) {
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            setError(error, std::string("cannot convert the samples: ") + SDL_GetError());
            return {};
        }
        outBytes = static_cast<std::size_t>(cvt.len_cvt);
    }
    std::vector<std::int16_t> samples(outBytes / sizeof(std::int16_t));
    if (!samples.empty()) std::memcpy(samples.data(), buffer.data(), samples.size() * 2);
    return samples;
}

AudioClip decode(SDL_RWops* rw, std::string name, std::string path, std::string* error) {
    if (!rw) {
        setError(error, std::string("cannot read '") + path + "': " + SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &bytes)) {
        setError(error,
                 std::string("'") + path + "' is not a WAV file SDL can read: " + SDL_GetError());
        return nullptr;
    }
    std::string why;
    auto samples = convertRaw(data, bytes, spec.format, spec.channels, spec.freq, &why);
    SDL_FreeWAV(data);
    if (!why.empty()) {
        setError(error, "'" + path + "': " + why);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClipAsset>();
    clip->name = std::move(name);
    clip->path = std::move(path);
    clip->sampleRate = kClipSampleRate;
    clip->channels = kClipChannels;
    clip->samples = std::move(samples);
    return clip;
}

}  // namespace

AudioClip loadWavFile(const std::string& path, std::string name, std::string* error) {
    return decode(SDL_RWFromFile(path.c_str(), "rb"), std::move(name), path, error);
}

AudioClip loadWavMemory(const void* data, std::size_t size, std::string name, std::string* error) {
    std::string label = "(memory: " + name + ")";
    return decode(SDL_RWFromConstMem(data, static_cast<int>(size)), std::move(name),
                  std::move(label), error);
}

AudioClip makeClip(std::string name, std::vector<std::int16_t> samples, int sampleRate,
                   int channels) {
    auto clip = std::make_shared<AudioClipAsset>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return clip;
}

AudioClip makeSilentClip(std::string name, float seconds) {
    const auto frames = static_cast<std::size_t>(std::max(0.0f, seconds) * kClipSampleRate + 0.5f);
    return makeClip(std::move(name), std::vector<std::int16_t>(frames * kClipChannels, 0));
}

std::vector<std::int16_t> convertToClipFormat(const std::int16_t* samples, std::size_t count,
                                              int sampleRate, int channels, std::string* error) {
    if (channels <= 0 || sampleRate <= 0) {
        setError(error, "cannot convert samples with " + std::to_string(channels) +
                            " channels at " + std::to_string(sampleRate) + " Hz");
        return {};
    }
    return convertRaw(reinterpret_cast<const Uint8*>(samples), count * sizeof(std::int16_t),
                      AUDIO_S16SYS, channels, sampleRate, error);
}

}  // namespace engine
