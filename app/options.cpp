/*
 * Turns the command line into an Options value, or throws a std::invalid_argument whose text
 * main() prints above usage() before it ends with code 2. parseOptions() walks the arguments once,
 * left to right; its local helpers fetch an option's value and move the loop's index past it. A
 * repeated option overwrites its earlier value. Checks on a single option happen where it is read,
 * while the one that involves two options waits for the end of the loop.
 */
#include "app/options.h"

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

namespace app {

const char* usage() {
    // The text is written by hand, not derived from parseOptions(), so a new option or a changed
    // default has to be edited here as well.
    return "usage: truckyard [options]\n"
           "  --data DIR         keep the stored settings in DIR (default: the user's data "
           "folder)\n"
           "  --offline          the device reports no network\n"
           "  --seed N           seed of the random generator (default: 1 headless, a fresh one "
           "in a window)\n"
           "  --scene NAME       start in another scene (for development)\n"
           "  --assets DIR       the built assets (default: next to the executable's folder)\n"
           "  --headless         no window and no audio device, 60 frames a second\n"
           "  --script FILE      with --headless: run a scenario file; exit 0 passed, 1 failed, 2 "
           "malformed\n"
           "  --screenshot FILE  write a PNG of a frame (headless: after the frames or the "
           "script)\n"
           "  --frames N         headless without a script: frames to run (default 60); in a "
           "window:\n"
           "                     the frame of the screenshot, and with --quit-after the last "
           "frame\n"
           "  --quit-after N     in a window: close after N frames (for checks under a virtual "
           "display)\n"
           "  --fullscreen       in a window: start on the whole screen (F11 switches back and "
           "forth)\n"
           "  --quiet            only warnings and errors on stderr (a window run's default)\n"
           "  --verbose          in a window: every log line on stderr, information too\n";
}

Options parseOptions(int argc, char** argv) {
    Options o;
    // Takes the next argument as it stands, even one that looks like an option: "--data --offline"
    // names a folder called --offline and leaves the network alone.
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(std::string(argv[i]) + " needs a value");
        return argv[++i];
    };
    // Frame counts are ints further on; a larger number is refused, never cut.
    auto number = [&](int& i, long max = std::numeric_limits<int>::max()) -> long {
        // Fetched outside the try block, so a missing value keeps its own message instead of being
        // reported as a bad number.
        std::string v = value(i);
        try {
            std::size_t used = 0;
            long n = std::stol(v, &used);
            // std::stol stops at the first character it cannot use: "12x" gives 12 with 2 of 3
            // characters used, and is refused. This throw lands in the catch below, together with
            // std::stol's own for text without digits or out of range, so they share one message.
            if (used != v.size() || n < 0 || n > max) throw std::invalid_argument(v);
            return n;
        } catch (const std::exception&) {
            // value() has already advanced i, so the option's name is one place back: for
            // "--frames 12x" as the first arguments, i is 2 and the name is argv[1].
            throw std::invalid_argument(std::string(argv[i - 1]) +
                                        " needs a whole number from 0 to " + std::to_string(max) +
                                        ", not '" + v + "'");
        }
    };
    // --help does not end the loop, so a fault after it is still reported. --frames fills both the
    // headless and the window field, as the mode may not be known yet.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data") {
            o.host.data = value(i);
            if (o.host.data->empty()) throw std::invalid_argument("--data needs a folder name");
        } else if (a == "--offline")
            o.host.offline = true;
        else if (a == "--seed")
            o.host.seed = static_cast<std::uint64_t>(number(i, std::numeric_limits<long>::max()));
        else if (a == "--scene")
            o.host.scene = value(i);
        else if (a == "--assets") {
            o.host.assets = value(i);
            // Named here, not later as a scene that cannot be found.
            std::error_code ec;
            // The error_code overloads keep a file system error from escaping as another exception
            // type, which main() does not catch. An empty name fails here too, so empty assets
            // after parsing mean that the option was not given.
            if (!std::filesystem::is_directory(o.host.assets, ec))
                throw std::invalid_argument(
                    "--assets needs the folder of built assets; '" + o.host.assets.string() +
                    (std::filesystem::exists(o.host.assets, ec) ? "' is not a folder"
                                                                : "' does not exist"));
        } else if (a == "--headless")
            o.host.headless = true;
        else if (a == "--script")
            o.script = value(i);
        else if (a == "--screenshot")
            o.window.screenshot = value(i);
        else if (a == "--frames")
            o.frames = o.window.screenshotFrames = static_cast<int>(number(i));
        else if (a == "--quit-after")
            o.window.maxFrames = number(i);
        else if (a == "--fullscreen")
            o.window.fullscreen = true;
        else if (a == "--quiet")
            o.host.quiet = true;
        else if (a == "--verbose")
            o.host.verbose = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else
            throw std::invalid_argument("unknown option '" + a + "'");
    }
    // Tested after the loop so that --script and --headless may come in either order.
    if (o.script && !o.host.headless) throw std::invalid_argument("--script needs --headless");
    return o;
}

}  // namespace app
