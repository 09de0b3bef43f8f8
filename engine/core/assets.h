// Handles to the art and sound that content refers to by name. The data behind them is filled in
// by the asset catalogue; the renderer and the audio backend read it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct SpriteAsset {
    std::string name;  ///< the file's stem, which content and scripts compare
    std::string path;  ///< rasterised image file, empty for sprites made in code
    float widthPx = 100;
    float heightPx = 100;
    Vec2 pivot{0.5f, 0.5f};     ///< 0..1 from the bottom-left corner
    float pixelsPerUnit = 100;  ///< world size = pixels / pixelsPerUnit
    std::uint32_t id = 0;       ///< catalogue index, used by the renderer's texture cache
    bool missing = false;       ///< stands in for a picture that content names but is not there
};
/// Sprites are compared by identity ("the very same sprite") and by name.
using Sprite = std::shared_ptr<const SpriteAsset>;

struct AudioClipAsset {
    std::string name;
    std::string path;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;  ///< interleaved PCM; empty for a streamed clip
    std::uint32_t id = 0;
    /// Played from its file as it goes (long music): nothing is decoded before it plays.
    bool streamed = false;
    /// A streamed clip's length in seconds, from its file's header.
    float streamedSeconds = 0;
    /// Length in seconds.
    float length() const {
        if (streamed) return streamedSeconds;
        return channels > 0 && sampleRate > 0
                   ? static_cast<float>(samples.size()) / static_cast<float>(channels * sampleRate)
                   : 0.0f;
    }
};
using AudioClip = std::shared_ptr<const AudioClipAsset>;

inline const std::string& spriteName(const Sprite& s) {
    static const std::string none;
    return s ? s->name : none;
}

/// A sprite made in code, for tests and scenes built without files.
Sprite makeSprite(std::string name, float widthPx = 100, float heightPx = 100);

}  // namespace engine
