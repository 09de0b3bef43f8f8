// The desktop window: SDL2 video letterboxed to the 1920 x 1080 picture, in a window or on the
// whole desktop, input through SdlInputSource, paced to the display's refresh rate, and the
// advert card over the game.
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
    long maxFrames = 0;       ///< 0: until the window closes (a limit is for checking under Xvfb)
    bool fullscreen = false;  ///< start on the whole desktop (F11 toggles either way)
    /// The renderer, the window and SDL are left for the process's end, which the caller brings
    /// about as soon as the game host is gone: freeing what the GL driver holds only delays it.
    bool leaveToExit = false;
};

/// What a run without --headless says when no window can be shown.
inline constexpr const char* kNoDisplay = "no display: run it on a desktop, or use --headless";

/// The C library's allocator as the game runs it, set first thing in main (and by benchmarks that
/// play the game in a window): large blocks (pictures, the GL driver's textures) are mapped on
/// their own and given back when freed. Left to itself, the C library raises this threshold to
/// the size of the first large block freed, after which the next scene's textures came from the
/// heap and the heap kept what the scenes before had used: the menu, the loading scene and then
/// the carousel held some 40 MB more than the carousel alone.
void tuneAllocator();

/// Starts SDL's video on a driver that shows windows; false, with video stopped again, when there
/// is none (no X or Wayland display) or SDL could only fall back to a driver that draws nowhere.
bool openDisplay();

/// Runs the game in a window until it is closed or the game quits; returns the exit code. With
/// leaveToExit the window is hidden, not destroyed, and SDL is not quit.
int runWindow(GameHost& host, const WindowOptions& options);

}  // namespace app
