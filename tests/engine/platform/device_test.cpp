/*
 * Checks how the device module passes links to an opener and answers questions about the network.
 * A link goes through the device's scheme check first and reaches the opener only if accepted,
 * while the reachability comes from a forced value if there is one and otherwise from the probe.
 * The early tests plug in small fakes to watch both paths, and the later ones run real child
 * processes and read real network interfaces. The engine's log is the second thing observed: the
 * counts of warnings and errors tell refusals, failed openers and missing parts from one another.
 */
#include "engine/platform/device.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/core/engine.h"
#include "engine/platform/desktop/desktop_device.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Records the links it is handed instead of opening them.
class RecordingOpener : public LinkOpener {
public:
    // The list belongs to the test, because the opener itself is moved into the device and is out
    // of the test's hands from then on.
    std::vector<std::string>* opened;
    explicit RecordingOpener(std::vector<std::string>* out) : opened(out) {}
    std::string open(const std::string& link) override {
        opened->push_back(link);
        return "";
    }
};

class FixedProbe : public NetworkProbe {
public:
    Reachability value;
    explicit FixedProbe(Reachability v) : value(v) {}
    Reachability probe() override { return value; }
};

// The probe's fixed answer is Carrier, and the store link is left at the config's default. The
// device pointer refers to a module the engine owns, so it is valid only as long as the engine is.
struct DeviceFixture : ::testing::Test {
    Engine e;
    std::vector<std::string> opened;
    Device* device = nullptr;
    DeviceFixture() {
        e.log().setEcho(false);
        DeviceConfig config;
        config.packageIdentifier = "org.truckyard.game";
        device = &e.addModule<Device>(config, std::make_unique<RecordingOpener>(&opened),
                                      std::make_unique<FixedProbe>(Reachability::Carrier));
    }
};

// The scheme is matched without regard to case, something must follow the "://", and a space or
// line break anywhere refuses the link. Shell characters such as $(x) are let through, since the
// opener receives the link as a plain argument.
TEST_F(DeviceFixture, OnlyHttpsAndStoreLinksAreOpened) {
    struct Case {
        std::string link;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"https://truckyard.example/privacy", true},
        {"HTTPS://truckyard.example/a?b=c&d=$(x)", true},
        {"market://details?id=org.truckyard.game", true},
        {"Market://details?id=", true},
        {"http://truckyard.example", false},
        {"", false},
        {"truckyard.example", false},
        {"ftp://truckyard.example/file", false},
        {"file:///etc/passwd", false},
        {"FILE:///home/kid/.bashrc#", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"intent://details#Intent;end", false},
        {"https:", false},
        {"https:/one-slash", false},
        {"https://", false},
        {"market:", false},
        {"https://truckyard.example/a b", false},
        {"https://truckyard.example/\n--new-window", false},
        {"-https://truckyard.example", false},
        {" https://truckyard.example", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        // The log keeps growing over the whole table, so each case compares with the count just
        // before it.
        const auto warningsBefore = e.log().count(LogLevel::Warning);
        EXPECT_EQ(device->openLink(c.link), c.opens) << "'" << c.link << "'";
        if (c.opens) {
            // The link arrives exactly as it was given. The upper-case scheme, for example, is
            // accepted but not rewritten.
            EXPECT_EQ(opened, std::vector<std::string>{c.link});
            EXPECT_EQ(e.log().count(LogLevel::Warning), warningsBefore);
        } else {
            EXPECT_TRUE(opened.empty()) << "'" << c.link << "' reached the opener";
            EXPECT_EQ(e.log().count(LogLevel::Warning), warningsBefore + 1) << "'" << c.link << "'";
        }
        EXPECT_EQ(e.log().count(LogLevel::Error), 0u);
    }
}

// The store link comes from the build settings: one whose scheme is not a store's (a local
// file with a '#' after it, so that the package identifier is only a fragment) opens nothing,
// and its scheme is not let through for any other link either.
TEST(PlatformDevice, AStoreLinkThatIsNotAStoresOpensNothing) {
    for (std::string storeLink : {"file:///etc/passwd#", "javascript:alert(1)//",
                                  "http://truckyard.example/?id=", "data:text/plain,"}) {
        SCOPED_TRACE(storeLink);
        Engine e;
        e.log().setEcho(false);
        std::vector<std::string> opened;
        DeviceConfig config{"org.truckyard.game", storeLink};
        Device& d =
            e.addModule<Device>(config, std::make_unique<RecordingOpener>(&opened), nullptr);
        EXPECT_EQ(e.log().count(LogLevel::Warning), 1u) << "said once, at the start";
        EXPECT_FALSE(d.openLink(d.storePageLink(d.packageIdentifier())));
        // Being named in the settings gives a prefix no special standing, so another link that
        // begins with it is refused as well.
        EXPECT_FALSE(d.openLink(storeLink + "x"));
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(d.openLink("https://truckyard.example")) << "https links still open";
    }
    // The counterpart to the loop: an https store prefix causes no log line at any level, and the
    // joined store page link opens.
    Engine e;
    e.log().setEcho(false);
    std::vector<std::string> opened;
    Device& d =
        e.addModule<Device>(DeviceConfig{"org.truckyard.game", "https://store.example/details?id="},
                            std::make_unique<RecordingOpener>(&opened), nullptr);
    EXPECT_EQ(e.log().lines().size(), 0u) << "an https store page is fine";
    EXPECT_TRUE(d.openLink(d.storePageLink(d.packageIdentifier())));
}

TEST_F(DeviceFixture, TheStorePageIsTheStoreLinkFollowedByThePackage) {
    EXPECT_EQ(device->packageIdentifier(), "org.truckyard.game");
    EXPECT_EQ(device->storePageLink(device->packageIdentifier()),
              "market://details?id=org.truckyard.game");
    // An empty identifier still makes a link the device opens.
    EXPECT_TRUE(device->openLink(device->storePageLink("")));
}

// None and Local differ from the probe's Carrier, so those two rounds prove that the forced value
// is the one returned. Clearing it brings the probe's answer back.
TEST_F(DeviceFixture, AForcedReachabilityWinsOverTheProbe) {
    EXPECT_EQ(device->reachability(), Reachability::Carrier);
    for (Reachability r : {Reachability::None, Reachability::Local, Reachability::Carrier}) {
        device->setReachabilityOverride(r);
        EXPECT_EQ(device->reachability(), r);
    }
    device->setReachabilityOverride(std::nullopt);
    EXPECT_EQ(device->reachability(), Reachability::Carrier);
}

// Counts how often it is asked; the network it reports can be changed.
class CountingProbe : public NetworkProbe {
public:
    Reachability value = Reachability::Local;
    int asked = 0;
    Reachability probe() override {
        ++asked;
        return value;
    }
};

TEST(PlatformDevice, TheNetworkIsAskedAtMostOnceASecondAndChangesShowWithinOne) {
    Engine e;
    e.log().setEcho(false);
    auto owned = std::make_unique<CountingProbe>();
    // The reference is taken before ownership moves to the device. Moving a unique_ptr leaves the
    // object at its address, so the test can go on changing the probe and reading its count.
    CountingProbe& probe = *owned;
    Device& d = e.addModule<Device>(DeviceConfig{}, nullptr, std::move(owned));
    // Paused play (the settings panel) stops scaled time, not the network's clock.
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        e.clock().setTimeScale(scale);
        probe.asked = 0;
        probe.value = Reachability::Local;
        d.setReachabilityOverride(std::nullopt);  // starts afresh
        // -1 stands for not noticed yet, since 0 is a valid result: the network drops just before
        // that frame's questions are asked.
        int framesToNotice = -1;
        // Three seconds at 60 frames a second, the game asking three times a frame; the network
        // drops after half a second.
        for (int frame = 1; frame <= 180; ++frame) {
            e.runFrame();
            if (frame == 30) probe.value = Reachability::None;
            for (int i = 0; i < 3; ++i) {
                const Reachability seen = d.reachability();
                if (frame >= 30 && framesToNotice < 0 && seen == Reachability::None)
                    framesToNotice = frame - 30;
            }
        }
        // There are 180 * 3 = 540 questions in three seconds. One probe at the start and one after
        // each full second make 3, and a fourth is allowed for where the last second falls.
        EXPECT_GE(probe.asked, 3);
        EXPECT_LE(probe.asked, 4);
        // This check has to come first, because the -1 of a drop that was never seen would pass
        // the upper limit below.
        ASSERT_GE(framesToNotice, 0) << "the dropped network was never noticed";
        EXPECT_LE(framesToNotice, 60);
    }
    // A forced value does not ask at all.
    probe.asked = 0;
    d.setReachabilityOverride(Reachability::Carrier);
    // Two seconds of frames are longer than the interval between probes, so a probe still running
    // behind the forced value would be counted.
    for (int frame = 0; frame < 120; ++frame) {
        e.runFrame();
        EXPECT_EQ(d.reachability(), Reachability::Carrier);
    }
    EXPECT_EQ(probe.asked, 0);
}

TEST(PlatformDevice, ReachabilityNamesReadBack) {
    // Each name must lead back to its own value. An unknown word, or a known one in different
    // case, gives no value instead of falling back to some default.
    for (Reachability r : {Reachability::None, Reachability::Carrier, Reachability::Local})
        EXPECT_EQ(reachabilityFromName(reachabilityName(r)), r);
    EXPECT_EQ(reachabilityFromName("wifi"), std::nullopt);
    EXPECT_EQ(reachabilityFromName("None"), std::nullopt);
}

TEST(PlatformDevice, WithoutOpenerOrProbeLinksAreRefusedAndThereIsNoNetwork) {
    Engine e;
    e.log().setEcho(false);
    Device& d = e.addModule<Device>(DeviceConfig{}, nullptr, nullptr);
    EXPECT_FALSE(d.openLink("https://truckyard.example"));
    // The link itself is acceptable, so this is not the warning a refused link gets. A missing
    // opener is logged as an error.
    EXPECT_EQ(e.log().count(LogLevel::Error), 1u);
    EXPECT_EQ(d.reachability(), Reachability::None);
}

// A stand-in opener program that writes its arguments, one per line, after their count.
fs::path writeRecorderScript(const testing::TempFolder& dir, const fs::path& out, int exitCode) {
    // The exit code is part of the name, so scripts with different codes can share a folder.
    const fs::path script = dir / ("opener-" + std::to_string(exitCode));
    // The script writes to a temporary name and renames it at the end, so the output file is
    // complete as soon as it exists. The unnamed stream closes at the end of this statement,
    // before the script can be run.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                          << out.string() << ".tmp'\n"
                          << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n"
                          << "exit " << exitCode << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// Runs frames until the opener has ended and has been collected.
bool waitForOpener(Engine& e, const XdgLinkOpener& opener) {
    // The opener is a separate process, and its end is picked up while frames run, so sleeping
    // alone would not bring the count down. After 500 rounds of 10 ms, about five seconds, the
    // wait gives up and returns false instead of hanging.
    for (int i = 0; i < 500 && opener.running() > 0; ++i) {
        e.runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return opener.running() == 0;
}

TEST(PlatformDevice, TheOpenerGetsTheLinkAsOneUntouchedArgument) {
    testing::TempFolder dir;
    const fs::path out = dir / "arguments";
    // This file appears only if a shell runs the touch command hidden in the link. The link writes
    // ${IFS} where the command needs a space, because a real space would make the device refuse it
    // before the opener is reached.
    const fs::path pwned = dir / "pwned";
    Engine e;
    e.log().setEcho(false);
    auto owned = std::make_unique<XdgLinkOpener>(writeRecorderScript(dir, out, 0).string());
    XdgLinkOpener& opener = *owned;
    Device& d = e.addModule<Device>(DeviceConfig{}, std::move(owned), nullptr);
    // Everything a shell would act on: command substitution, separators, quotes, globs.
    const std::string link =
        "https://truckyard.example/?a=$(touch${IFS}" + pwned.string() + ")&b=`id`;c='x'\"|*";
    ASSERT_TRUE(d.openLink(link));
    ASSERT_TRUE(waitForOpener(e, opener));
    std::ifstream in(out);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    // A count of 1 shows that the link was not split at its separators or quotes, and the next
    // line shows that nothing in it was expanded.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, link);
    EXPECT_FALSE(fs::exists(pwned));
    EXPECT_EQ(e.log().count(LogLevel::Error), 0u);
}

// No browser (the opener fails) or no opener at all: one warning line however often the
// player presses, no error, and nothing else happens.
TEST(PlatformDevice, AnOpenerThatFailsOrIsMissingIsOneWarningLine) {
    testing::TempFolder dir;
    Engine e;
    e.log().setEcho(false);
    auto owned = std::make_unique<XdgLinkOpener>(writeRecorderScript(dir, dir / "out", 3).string());
    XdgLinkOpener& opener = *owned;
    Device& d = e.addModule<Device>(DeviceConfig{}, std::move(owned), nullptr);
    // Starting the program succeeds, so openLink returns true, and the exit code 3 is learned only
    // later. Waiting in each round makes sure all three failures have been collected before the
    // warnings are counted.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(d.openLink("market://details?id=org.truckyard.game"));
        ASSERT_TRUE(waitForOpener(e, opener));
    }
    EXPECT_EQ(e.log().count(LogLevel::Warning), 1u);
    EXPECT_EQ(e.log().count(LogLevel::Error), 0u);
    EXPECT_TRUE(e.log().contains("exit status 3"));

    // A second engine starts with an empty log, so the warning from the first part does not count
    // here. This program cannot be started at all, which openLink can tell at once by returning
    // false.
    Engine e2;
    e2.log().setEcho(false);
    Device& missing = e2.addModule<Device>(
        DeviceConfig{}, std::make_unique<XdgLinkOpener>((dir / "no-such-opener").string()),
        nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(missing.openLink("https://truckyard.example"));
    EXPECT_EQ(e2.log().count(LogLevel::Warning), 1u);
    EXPECT_EQ(e2.log().count(LogLevel::Error), 0u);
}

// In a network namespace of its own the process sees only loopback, which is no network even
// when it is up.
TEST(PlatformDevice, LoopbackAloneIsNoNetwork) {
    // Only the child enters the new namespace, so the test process keeps its own network. The
    // child leaves through _exit, which skips the exit handlers and buffered output it inherited,
    // and reports by status: 0 or 1 for the result, 77 or 78 when the setup failed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq req{};
        std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
        // The present flags are read first so that IFF_UP is added to them and the others are
        // kept. Loopback starts out down in a new namespace, and a probe of it in that state would
        // prove less.
        if (s < 0 || ::ioctl(s, SIOCGIFFLAGS, &req) != 0) ::_exit(78);
        req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
        if (::ioctl(s, SIOCSIFFLAGS, &req) != 0) ::_exit(78);
        ::close(s);
        InterfaceNetworkProbe probe;
        ::_exit(probe.probe() == Reachability::None ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so that counts as a failure and not
    // as a skip.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 78)
        GTEST_SKIP() << "no permission to make a network namespace";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "loopback counted as a network";
}

}  // namespace
}  // namespace engine
