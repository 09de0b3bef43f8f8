// What the command line makes of a run: the random generator's seed and how much of the log is
// echoed, for window and headless runs.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "app/options.h"

namespace app {
namespace {

// Builds an argv as main would get it, with "truckyard" in the program name's place. The pointers
// are taken only once words is complete, because a later insertion could move the strings and
// leave them dangling.
Options parse(std::initializer_list<const char*> args) {
    std::vector<std::string> words{"truckyard"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

// Eight parses of an empty command line go into a set, which drops duplicates, so a single
// repeated seed brings the size below 8.
TEST(CommandLine, EachWindowSessionDrawsFromItsOwnSeed) {
    std::set<std::uint64_t> seeds;
    for (int i = 0; i < 8; ++i)
        seeds.insert(startingSeed(parse({}).host));
    EXPECT_EQ(seeds.size(), 8u) << "window sessions repeat the same draws";
}

TEST(CommandLine, AGivenSeedAndHeadlessRunsRepeat) {
    struct Case {
        std::initializer_list<const char*> args;
        std::uint64_t seed;
    };
    // A given 0 counts as a seed of its own and not as "none given". Headless without --seed falls
    // back to 1, whatever other options stand beside it.
    for (const Case& c : std::initializer_list<Case>{{{"--seed", "7"}, 7},
                                                     {{"--seed", "0"}, 0},
                                                     {{"--headless", "--seed", "7"}, 7},
                                                     {{"--headless"}, 1},
                                                     {{"--headless", "--frames", "3"}, 1}}) {
        const Options o = parse(c.args);
        EXPECT_EQ(startingSeed(o.host), c.seed) << *c.args.begin();
        // Asking twice of the same options must agree: the seed is settled by then and not drawn
        // per call.
        EXPECT_EQ(startingSeed(o.host), startingSeed(o.host)) << *c.args.begin();
    }
}

TEST(CommandLine, AWindowRunEchoesOnlyWarningsUnlessVerbose) {
    struct Case {
        std::initializer_list<const char*> args;
        bool everything;
    };
    // Without flags a window run is terse and a headless run echoes everything; --quiet beats both
    // --verbose and the headless default.
    for (const Case& c : std::initializer_list<Case>{{{"--data", "d"}, false},
                                                     {{"--verbose"}, true},
                                                     {{"--verbose", "--quiet"}, false},
                                                     {{"--headless"}, true},
                                                     {{"--headless", "--quiet"}, false},
                                                     {{"--headless", "--verbose"}, true}}) {
        EXPECT_EQ(echoesEverything(parse(c.args).host), c.everything)
            << *c.args.begin() << " " << c.args.size();
    }
}

}  // namespace
}  // namespace app
