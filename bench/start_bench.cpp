// Start to first frame: runs a command --runs N times (default 7) and prints the median and the
// spread of its wall time to exit, and its peak resident memory. Given a program that draws one
// frame and stops (`truckyard --quit-after 1`, `bare_sdl_bench --frames 1`), that is the start
// to its first drawn frame plus its shutdown.
//
//     start_bench [--runs N] -- COMMAND [ARGS...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    int runs = 7, first = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--")) {
            first = i + 1;
            break;
        }
    }
    if (first == 0 || first >= argc) {
        std::fprintf(stderr, "usage: start_bench [--runs N] -- COMMAND [ARGS...]\n");
        return 2;
    }
    std::vector<double> ms;
    long peakKb = 0;
    for (int r = 0; r < runs; ++r) {
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) {
            execvp(argv[first], argv + first);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) < 0) return 1;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "start_bench: %s failed (status %d)\n", argv[first], status);
            return 1;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("start: runs %d  median %.1f ms  min %.1f ms  max %.1f ms  peak resident %.1f MB\n",
                runs, ms[ms.size() / 2], ms.front(), ms.back(), peakKb / 1024.0);
    return 0;
}
