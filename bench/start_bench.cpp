// Start to first frame: runs a command --runs N times (default 7) and prints the median and the
// spread of its wall time to exit, and its peak resident memory. Given a program that draws one
// frame and stops (`truckyard --quit-after 1`, `bare_sdl_bench --frames 1`), that is the start
// to its first drawn frame plus its shutdown. With --first-frame it also reads the program's
// standard output and error and times the start to the first line saying "first frame drawn"
// (both the game and bare_sdl_bench write it once the first frame is presented), which leaves
// the shutdown out, and the shutdown: the time to exit from the line "last frame drawn" (the
// game writes it as its frame loop ends), or from the first frame's line for a program that does
// not write it; the program's output is not shown then.
//
//     start_bench [--runs N] [--first-frame] -- COMMAND [ARGS...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Reads the child's output to its end; the times of the first line holding each marker, or a
// negative number for a marker no line held.
struct Marks {
    double firstFrame = -1, lastFrame = -1;
};
Marks timeToMarkers(int fd, Clock::time_point started) {
    Marks at;
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        if (at.lastFrame >= 0) continue;
        pending.append(buffer, static_cast<std::size_t>(n));
        if (at.firstFrame < 0 && pending.find("first frame drawn") != std::string::npos)
            at.firstFrame = msSince(started);
        if (at.lastFrame < 0 && pending.find("last frame drawn") != std::string::npos)
            at.lastFrame = msSince(started);
        if (const auto lineEnd = pending.rfind('\n'); lineEnd != std::string::npos)
            pending.erase(0, lineEnd + 1);  // whole lines are done with
    }
    return at;
}

void printTimes(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.1f ms  min %.1f ms  max %.1f ms\n", what, ms[ms.size() / 2],
                ms.front(), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7, first = 0;
    bool firstFrame = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--first-frame")) {
            firstFrame = true;
        } else if (!std::strcmp(argv[i], "--")) {
            first = i + 1;
            break;
        }
    }
    if (first == 0 || first >= argc) {
        std::fprintf(stderr,
                     "usage: start_bench [--runs N] [--first-frame] -- COMMAND [ARGS...]\n");
        return 2;
    }
    std::vector<double> ms, toFrame, toExit, lastFrame;
    long peakKb = 0;
    for (int r = 0; r < runs; ++r) {
        int out[2] = {-1, -1};
        if (firstFrame && pipe(out) != 0) return 1;
        const auto started = Clock::now();
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) {
            if (firstFrame) {
                dup2(out[1], STDOUT_FILENO);
                dup2(out[1], STDERR_FILENO);
                close(out[0]);
                close(out[1]);
            }
            execvp(argv[first], argv + first);
            _exit(127);
        }
        if (firstFrame) {
            close(out[1]);
            const Marks marks = timeToMarkers(out[0], started);
            const double at = marks.firstFrame;
            close(out[0]);
            if (marks.lastFrame >= 0) lastFrame.push_back(marks.lastFrame);
            if (at < 0) {
                std::fprintf(stderr, "start_bench: %s never said \"first frame drawn\"\n",
                             argv[first]);
                waitpid(child, nullptr, 0);
                return 1;
            }
            toFrame.push_back(at);
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) < 0) return 1;
        ms.push_back(msSince(started));
        if (firstFrame)
            toExit.push_back(ms.back() -
                             (lastFrame.size() == ms.size() ? lastFrame.back() : toFrame.back()));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "start_bench: %s failed (status %d)\n", argv[first], status);
            return 1;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    std::printf("start: runs %d  peak resident %.1f MB\n", runs, peakKb / 1024.0);
    printTimes("to exit", ms);
    if (firstFrame) {
        printTimes("to first frame", toFrame);
        printTimes(lastFrame.size() == ms.size() ? "last frame to exit" : "first frame to exit",
                   toExit);
    }
    return 0;
}
