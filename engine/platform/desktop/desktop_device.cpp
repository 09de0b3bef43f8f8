// Desktop device services on POSIX.
//
// Supports: opening links with xdg-open (or another program) started by posix_spawnp with an
// argument vector (no shell, the link one argument), with the signal mask and the usual signal
// dispositions reset for it, and its exit status collected each frame (the first failure is one
// warning line); reachability from getifaddrs. Does not support: carrier data (a desktop has none);
// telling whether the local network really reaches the internet (the simulated advertising network
// follows what this reports).
#include "engine/platform/desktop/desktop_device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstring>

extern char** environ;

namespace engine {

XdgLinkOpener::~XdgLinkOpener() {
    // Openers still running are left to finish on their own; only finished ones are collected.
    for (const Child& c : children_)
        ::waitpid(c.pid, nullptr, WNOHANG);
}

std::string XdgLinkOpener::open(const std::string& link) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD, SIGHUP})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The link is one element of the vector: the opener sees it exactly as given.
    std::string program = program_;
    std::string argument = link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return "could not start " + program_ + ": " + std::strerror(rc);
    children_.push_back({pid, link});
    return "";
}

void XdgLinkOpener::poll(Log& log) {
    for (std::size_t i = 0; i < children_.size();) {
        int status = 0;
        const pid_t done = ::waitpid(children_[i].pid, &status, WNOHANG);
        if (done == 0) {
            ++i;
            continue;
        }
        if (done == children_[i].pid) {
            std::string failure;
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                failure = program_ + " could not open '" + children_[i].link + "' (exit status " +
                          std::to_string(WEXITSTATUS(status)) + ")";
            else if (WIFSIGNALED(status))
                failure = program_ + " was stopped by signal " + std::to_string(WTERMSIG(status)) +
                          " while opening '" + children_[i].link + "'";
            // No browser, say: one line for the run, nothing shown to the player.
            if (!failure.empty() && !failureReported_)
                log.warning("device: " + failure + "; links may not open on this device");
            failureReported_ = failureReported_ || !failure.empty();
        }
        // Collected, or no longer ours to collect (ECHILD): either way it is gone.
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

Reachability InterfaceNetworkProbe::probe() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return Reachability::None;
    Reachability found = Reachability::None;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        found = Reachability::Local;
        break;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace engine
