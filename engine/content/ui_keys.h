// Content keys that belong to the UI library (the "rect" of UI elements), and the limits of UI
// values in content.
#pragma once

namespace engine {

/// A UI element's size in content, each way, in reference pixels: a few pictures across is room
/// for anything a scene shows.
inline constexpr float kMaxUiSize = 10'000;
/// The largest text in content, in reference pixels: the picture's height.
inline constexpr float kMaxFontSize = 1080;

/// Teaches every scene loader the "rect" key and the UI's limits; Content does this when it is
/// made.
void registerUiContentKeys();

}  // namespace engine
