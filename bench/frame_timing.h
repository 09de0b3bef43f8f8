// Frame-time bookkeeping shared by the frame benchmarks: the command line they share (--frames N,
// --warmup N, --sprites N, --offscreen, --picture FILE, --ui), the summary line they print, and the
// callgrind switch around the measured frames (run under `valgrind --tool=callgrind
// --instr-atstart=no`, only those frames are counted; without valgrind it does nothing).
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define BENCH_COUNT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
#define BENCH_COUNT_START()
#define BENCH_COUNT_STOP()
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct FrameOptions {
    long frames = 600;
    long warmup = 30;  ///< frames run first, neither timed nor counted
    int sprites = 1000;
    bool offscreen = false;  ///< draw into a software surface even when there is a display
    std::string picture;     ///< the PNG every sprite shows; empty: the benchmark's default
    bool ui = false;         ///< the sprites as UI images under a canvas (frame_bench only)
};

/// Parses the shared options; exits with a usage line on anything else.
inline FrameOptions parseFrameOptions(int argc, char** argv, const char* usage) {
    FrameOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s\n", usage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--frames")
            o.frames = std::max(1L, std::strtol(next(), nullptr, 10));
        else if (a == "--warmup")
            o.warmup = std::max(0L, std::strtol(next(), nullptr, 10));
        else if (a == "--sprites")
            o.sprites = std::max(0, static_cast<int>(std::strtol(next(), nullptr, 10)));
        else if (a == "--offscreen")
            o.offscreen = true;
        else if (a == "--picture")
            o.picture = next();
        else if (a == "--ui")
            o.ui = true;
        else {
            std::fprintf(stderr, "%s\n", usage);
            std::exit(2);
        }
    }
    return o;
}

/// Collects frame times and prints "frames N  mean X ms  median X ms  p99 X ms  max X ms".
class FrameTimes {
public:
    using Clock = std::chrono::steady_clock;
    void start() { at_ = Clock::now(); }
    void stop() {
        times_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at_).count());
    }
    void print(const char* what) {
        if (times_.empty()) return;
        std::vector<double> t = times_;
        std::sort(t.begin(), t.end());
        double sum = 0;
        for (double v : t)
            sum += v;
        const auto at = [&](double q) {
            return t[std::min(t.size() - 1, static_cast<std::size_t>(q * t.size()))];
        };
        std::printf("%s: frames %zu  mean %.3f ms  median %.3f ms  p99 %.3f ms  max %.3f ms\n",
                    what, t.size(), sum / t.size(), at(0.5), at(0.99), t.back());
    }

private:
    Clock::time_point at_;
    std::vector<double> times_;
};

}  // namespace bench
