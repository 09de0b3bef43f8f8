// The Linux desktop's side of the device: links go to the desktop's opener, and the network
// interfaces tell whether there is a network.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/platform/device.h"

namespace engine {

/// Starts the desktop's opener (xdg-open) with the link as its one argument: an argument vector
/// through posix_spawn, no shell, so nothing in the link is ever interpreted.
class XdgLinkOpener : public LinkOpener {
public:
    /// `program` is looked up on PATH unless it contains a '/'.
    explicit XdgLinkOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~XdgLinkOpener() override;

    std::string open(const std::string& link) override;
    /// Collects openers that have ended; one warning line for the first that failed.
    void poll(Log& log) override;
    /// Openers started and not yet collected.
    std::size_t running() const { return children_.size(); }

private:
    struct Child {
        pid_t pid;
        std::string link;
    };
    std::string program_;
    std::vector<Child> children_;
    bool failureReported_ = false;
};

/// Desktop reachability: a network interface other than loopback that is up, running and has an
/// IPv4 or IPv6 address means a local network; otherwise none. Never reports carrier data.
class InterfaceNetworkProbe : public NetworkProbe {
public:
    Reachability probe() override;
};

}  // namespace engine
