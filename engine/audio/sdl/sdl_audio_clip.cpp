// Clip decoding and conversion with SDL.
//
// Supports: every WAV encoding SDL_LoadWAV_RW decodes; conversion of rate, channel count and
// sample format with SDL_AudioCVT into 16-bit 44.1 kHz, mono kept mono; long plain PCM files left
// on disk as streamed clips (their length read from the header). None of it needs SDL_Init or an
// audio device, so headless runs load the same clips.
// Does not support: other containers (OGG, MP3: the game's sounds are made as WAV); streaming of
// compressed WAV encodings (they are decoded whole).
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/audio/sdl/wav_clips.h"

namespace engine {

namespace {

void setError(std::string* error, std::string what) {
    if (error) *error = std::move(what);
}

// Converts raw samples of any SDL format into the clip format.
std::vector<std::int16_t> convertRaw(const Uint8* data, std::size_t bytes, SDL_AudioFormat format,
                                     int channels, int rate, int toChannels, std::string* error) {
    SDL_AudioCVT cvt;
    const int built =
        SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                          static_cast<Uint8>(toChannels), kClipSampleRate);
    if (built < 0) {
        setError(error, std::string("cannot convert the samples: ") + SDL_GetError());
        return {};
    }
    // Whole frames only: a truncated last frame would shift every channel after it.
    const std::size_t frame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8) *
                              static_cast<std::size_t>(channels);
    bytes -= frame ? bytes % frame : 0;
    if (built == 0) {
        // Already in the clip format (as the game's own sounds are): one copy, no staging.
        std::vector<std::int16_t> samples(bytes / sizeof(std::int16_t));
        if (!samples.empty()) std::memcpy(samples.data(), data, samples.size() * 2);
        return samples;
    }
    std::vector<Uint8> buffer(bytes * static_cast<std::size_t>(cvt.len_mult));
    if (bytes) std::memcpy(buffer.data(), data, bytes);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
        setError(error, std::string("cannot convert the samples: ") + SDL_GetError());
        return {};
    }
    const auto outBytes = static_cast<std::size_t>(cvt.len_cvt);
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
    const int channels = spec.channels == 1 ? 1 : 2;
    auto samples = convertRaw(data, bytes, spec.format, spec.channels, spec.freq, channels, &why);
    SDL_FreeWAV(data);
    if (!why.empty()) {
        setError(error, "'" + path + "': " + why);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClipAsset>();
    clip->name = std::move(name);
    clip->path = std::move(path);
    clip->sampleRate = kClipSampleRate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return clip;
}

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// The length in seconds of a plain PCM (or float) WAV file from its header, or 0 when the file is
// anything else.
float pcmSeconds(const std::string& path, int& rate, int& channels) {
    std::ifstream in(path, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return 0;
    std::uint32_t byteRate = 0;
    int format = 0;
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) return 0;
        const std::uint32_t size = le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
            format = fmt[0] | (fmt[1] << 8);
            channels = fmt[2] | (fmt[3] << 8);
            rate = static_cast<int>(le32(fmt + 4));
            byteRate = le32(fmt + 8);
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(head, "data", 4) == 0) {
            if ((format != 1 && format != 3) || byteRate == 0 || channels < 1 || rate <= 0)
                return 0;
            return static_cast<float>(size) / static_cast<float>(byteRate);
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0;
}

}  // namespace

AudioClip openWavFile(const std::string& path, std::string name, std::string* error) {
    int rate = 0, channels = 0;
    const float seconds = pcmSeconds(path, rate, channels);
    if (seconds <= kStreamedClipSeconds) return loadWavFile(path, std::move(name), error);
    auto clip = std::make_shared<AudioClipAsset>();
    clip->name = std::move(name);
    clip->path = path;
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->streamed = true;
    clip->streamedSeconds = seconds;
    return clip;
}

AudioClip loadWavFile(const std::string& path, std::string name, std::string* error) {
    return decode(SDL_RWFromFile(path.c_str(), "rb"), std::move(name), path, error);
}

AudioClip loadWavMemory(const void* data, std::size_t size, std::string name, std::string* error) {
    std::string label = "(memory: " + name + ")";
    return decode(SDL_RWFromConstMem(data, static_cast<int>(size)), std::move(name),
                  std::move(label), error);
}

std::vector<std::int16_t> convertToClipFormat(const std::int16_t* samples, std::size_t count,
                                              int sampleRate, int channels, std::string* error) {
    if (channels <= 0 || sampleRate <= 0) {
        setError(error, "cannot convert samples with " + std::to_string(channels) +
                            " channels at " + std::to_string(sampleRate) + " Hz");
        return {};
    }
    return convertRaw(reinterpret_cast<const Uint8*>(samples), count * sizeof(std::int16_t),
                      AUDIO_S16SYS, channels, sampleRate, kClipChannels, error);
}

}  // namespace engine
