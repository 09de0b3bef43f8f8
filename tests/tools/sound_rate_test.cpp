// Writing a clip at half the rendered rate (the web page's clips): the low-pass keeps what is
// below 9 kHz at its level, takes out what would fold back below the new Nyquist frequency, keeps
// the length and the loops' joins, and a rate it cannot write is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/tools/sound_test_support.h"
#include "tools/sound_synth/analysis.h"
#include "tools/sound_synth/options.h"
#include "tools/sound_synth/recipe.h"
#include "tools/sound_synth/resample.h"
#include "tools/sound_synth/synth.h"
#include "tools/sound_synth/wav.h"

namespace sound_synth {
namespace {

// `frames` of a sine at `hz` with amplitude `amp` at the rendered rate, in every channel given.
Audio tone(double hz, std::size_t frames, double amp = 0.5, bool loop = false) {
    Audio a;
    a.loop = loop;
    a.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i)
        a.samples[i] = static_cast<float>(amp * std::sin(2 * kPi * hz * double(i) / kSampleRate));
    return a;
}

// RMS of one channel away from the edges (where a one-shot's filter sees the silence beyond).
double middleRms(const Audio& a, int channel = 0) {
    const std::size_t skip = a.frames() / 10;
    double sum = 0;
    for (std::size_t i = skip; i < a.frames() - skip; ++i)
        sum += double(a.at(i, channel)) * a.at(i, channel);
    return std::sqrt(sum / double(a.frames() - 2 * skip));
}

double db(double ratio) {
    return 20 * std::log10(ratio);
}

TEST(HalfRate, KeepsTonesBelowNineKilohertzAtTheirLevel) {
    for (double hz : {60.0, 440.0, 2500.0, 6000.0, 8000.0, 8900.0}) {
        const Audio in = tone(hz, kSampleRate);
        const Audio out = halfRate(in);
        EXPECT_EQ(out.sampleRate, kHalfSampleRate);
        EXPECT_NEAR(db(middleRms(out) / middleRms(in)), 0, 0.01) << hz << " Hz";
        // Still at its pitch: a second of it still crosses zero `hz` times.
        EXPECT_NEAR(risingZeroCrossings(out), hz, 1) << hz << " Hz";
    }
}

TEST(HalfRate, RemovesTonesThatWouldFoldBackBelowTheNewNyquist) {
    // Unfiltered, each of these would come back as a tone 22050 - hz below 11 kHz.
    for (double hz : {11100.0, 12000.0, 14000.0, 18000.0, 21000.0}) {
        const Audio in = tone(hz, kSampleRate);
        const Audio out = halfRate(in);
        EXPECT_LT(db(middleRms(out) / middleRms(in)), -85) << hz << " Hz";
    }
    // The same comparison with the kept band beside it: a plain every-other-sample pick keeps the
    // folded tone at full level, so the measure above sees aliasing when there is any.
    Audio picked = tone(12000, kSampleRate);
    Audio naive;
    naive.sampleRate = kHalfSampleRate;
    for (std::size_t i = 0; i < picked.frames(); i += 2)
        naive.samples.push_back(picked.samples[i]);
    EXPECT_NEAR(db(middleRms(naive) / middleRms(picked)), 0, 0.5);
}

TEST(HalfRate, KeepsTheLengthToHalfASampleAndOneShotsSilentAtTheirEdges) {
    const Recipe recipe = parseRecipe(nlohmann::json::parse(
        R"({"duration": 0.3, "layers": [{"wave": "saw", "freq": 220,
                         "filter": {"type": "lowpass", "cutoff": 3000, "poles": 4}}],
            "master": {"fadeIn": 0.01, "fadeOut": 0.05}})"));
    for (std::size_t frames :
         {std::size_t{1}, std::size_t{2}, std::size_t{1001}, std::size_t{1002}}) {
        const Audio out = halfRate(tone(300, frames));
        EXPECT_EQ(out.frames(), (frames + 1) / 2) << frames;
    }
    const Audio in = render(recipe);
    const Audio out = halfRate(in);
    EXPECT_LE(std::abs(out.seconds() - in.seconds()), 0.5 / kHalfSampleRate);
    EXPECT_NEAR(measure(out).peak, measure(in).peak, 0.01 * measure(in).peak);
    EXPECT_NEAR(measure(out).rms, measure(in).rms, 0.005 * measure(in).rms);
    EXPECT_LT(std::abs(out.at(0, 0)), 0.01);
    EXPECT_LT(std::abs(out.at(out.frames() - 1, 0)), 0.01);
    EXPECT_TRUE(halfRate(Audio{}).samples.empty());
}

TEST(HalfRate, LoopsStaySeamlessWithAnEvenOrAnOddNumberOfFrames) {
    // 97.3 Hz closes no whole number of cycles in these lengths; the loop's wrap is taken from
    // the rendered clip, where the synthesiser closes it.
    for (const char* duration : {"1", "1.0000226757"}) {  // 44100 and 44101 frames
        const Audio in = render(parseRecipe(nlohmann::json::parse(
            std::string(R"({"loop": true, "duration": )") + duration +
            R"(, "layers": [{"wave": "saw", "freq": 97.3, "filter": {"type": "lowpass", "cutoff": 3000}},
                            {"wave": "sine", "freq": 1500, "gain": 0.3}]})")));
        const Audio out = halfRate(in);
        SCOPED_TRACE(std::to_string(in.frames()) + " frames");
        EXPECT_TRUE(out.loop);
        EXPECT_EQ(out.frames(), (in.frames() + 1) / 2);
        const Join before = measureJoin(in), after = measureJoin(out);
        EXPECT_LT(after.step, 1.5);
        EXPECT_LT(after.slope, 1.5);
        EXPECT_LT(after.slope, before.slope + 0.2);
        EXPECT_NEAR(measure(out).centroidHz, measure(in).centroidHz, 0.01 * measure(in).centroidHz);
        EXPECT_NEAR(measure(out).rms, measure(in).rms, 0.005 * measure(in).rms);
    }
}

TEST(HalfRate, ALoopIsFilteredAroundItsJoinNotAgainstSilence) {
    // 300 whole cycles of a sine in an even and an odd number of frames: halved, every sample,
    // the join's neighbours too, is the same sine at the output's own sampling times.
    for (std::size_t n : {std::size_t{44100}, std::size_t{44101}}) {
        const double hz = 300.0 * kSampleRate / double(n);
        const Audio out = halfRate(tone(hz, n, 0.5, true));
        ASSERT_EQ(out.frames(), (n + 1) / 2);
        const double step = double(n) / double(out.frames());  // input frames between outputs
        double worst = 0;
        for (std::size_t k = 0; k < out.frames(); ++k) {
            const double ideal = 0.5 * std::sin(2 * kPi * hz * double(k) * step / kSampleRate);
            worst = std::max(worst, std::abs(out.at(k, 0) - ideal));
        }
        EXPECT_LT(worst, 1e-4) << n << " frames";
    }
}

TEST(HalfRate, KeepsTheChannelsApart) {
    Audio in;
    in.channels = 2;
    const Audio left = tone(500, 8000);
    for (float s : left.samples) {
        in.samples.push_back(s);
        in.samples.push_back(0);
    }
    const Audio out = halfRate(in);
    ASSERT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames(), 4000u);
    EXPECT_NEAR(middleRms(out, 0), 0.5 / std::sqrt(2.0), 1e-3);
    EXPECT_EQ(middleRms(out, 1), 0);
    // The file says so: 22050 frames a second, two 16-bit channels each.
    const std::vector<std::uint8_t> b = encodeWav(out);
    EXPECT_EQ(b[24] | b[25] << 8 | b[26] << 16 | b[27] << 24, kHalfSampleRate);
    EXPECT_EQ(b[28] | b[29] << 8 | b[30] << 16 | b[31] << 24, kHalfSampleRate * 4);
}

TEST(OutputRate, OnlyTheRenderedRateAndHalfOfItAreWritten) {
    const Audio a = tone(440, 1000);
    EXPECT_EQ(atRate(a, kSampleRate).samples, a.samples);
    EXPECT_EQ(atRate(a, kHalfSampleRate).sampleRate, kHalfSampleRate);
    for (int bad : {0, -22050, 11025, 32000, 48000, 88200})
        EXPECT_THROW(atRate(a, bad), std::invalid_argument) << bad;
    EXPECT_THROW(halfRate(halfRate(a)), std::invalid_argument);

    EXPECT_EQ(parseOptions({"in.json", "out.wav"}).rate, kSampleRate);
    const Options o = parseOptions({"--rate", "22050", "--report", "in.json", "out.wav"});
    EXPECT_EQ(o.rate, kHalfSampleRate);
    EXPECT_TRUE(o.report);
    EXPECT_EQ(o.recipe, "in.json");
    EXPECT_EQ(o.out, "out.wav");
    EXPECT_EQ(parseOptions({"in.json", "out.wav", "--rate=44100"}).rate, kSampleRate);
    const std::vector<std::vector<std::string>> refused{{"--rate", "32000", "in.json", "out.wav"},
                                                        {"--rate", "22050.0", "in.json", "out.wav"},
                                                        {"--rate=fast", "in.json", "out.wav"},
                                                        {"in.json", "out.wav", "--rate"},
                                                        {"--rate", "in.json", "out.wav"}};
    for (const auto& args : refused) {
        try {
            parseOptions(args);
            ADD_FAILURE() << "accepted " << args[0] << " " << args[1];
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find("--rate"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(parseOptions({"--rat", "22050", "in.json", "out.wav"}), UsageError);
    EXPECT_THROW(parseOptions({"in.json"}), UsageError);
}

// The web page keeps loops played from memory at the full rate: the rate is chosen per clip, by
// its rendered length, and a bad length is refused.
TEST(OutputRate, ShortLoopsCanKeepTheFullRate) {
    const Options o =
        parseOptions({"--rate", "22050", "--full-rate-loops-up-to", "10", "in.json", "out.wav"});
    Audio loop = tone(440, 10 * kSampleRate);
    loop.loop = true;
    Audio longLoop = tone(440, 10 * kSampleRate + 1);
    longLoop.loop = true;
    const Audio oneShot = tone(440, kSampleRate);
    EXPECT_EQ(rateFor(o, loop), kSampleRate);
    EXPECT_EQ(rateFor(o, longLoop), kHalfSampleRate);
    EXPECT_EQ(rateFor(o, oneShot), kHalfSampleRate);
    EXPECT_EQ(rateFor(parseOptions({"--rate", "22050", "in.json", "out.wav"}), loop),
              kHalfSampleRate);
    for (const char* bad : {"-1", "ten", "10s", ""})
        EXPECT_THROW(parseOptions({"--full-rate-loops-up-to", bad, "in.json", "out.wav"}),
                     UsageError)
            << bad;
    EXPECT_THROW(parseOptions({"in.json", "out.wav", "--full-rate-loops-up-to"}), UsageError);
}

}  // namespace
}  // namespace sound_synth
