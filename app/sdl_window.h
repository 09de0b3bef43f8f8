// The desktop window: SDL2 video, input events turned into the input module's events (mouse and
// touch to the pointer, Escape and the Android back key to the back key, focus loss to a
// release), drawing at the display's refresh rate, and the advert card over the game.
#pragma once

#include <filesystem>
#include <optional>

namespace app {

class GameHost;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::optional<std::filesystem::path> screenshot;  ///< written after `screenshotFrames`
    int screenshotFrames = 120;
    long maxFrames = 0;  ///< 0: until the window closes (a limit is for checking under Xvfb)
};

/// Runs the game in a window until it is closed or the game quits; returns the exit code.
int runWindow(GameHost& host, const WindowOptions& options);

}  // namespace app
