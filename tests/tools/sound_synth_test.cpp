// The sound synthesiser's building blocks and its promises: envelopes, seamless loops, pitch,
// fades, panning, the WAV layout and clear errors for broken recipes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/tools/sound_test_support.h"
#include "tools/sound_synth/analysis.h"
#include "tools/sound_synth/dsp.h"
#include "tools/sound_synth/recipe.h"
#include "tools/sound_synth/synth.h"
#include "tools/sound_synth/wav.h"

namespace sound_synth {
namespace {

using nlohmann::json;

// Goes through the same two stages as a recipe file, so defaults and checks of parseRecipe apply
// here too; an error in either stage escapes as an exception and fails the calling test.
Audio renderJson(const std::string& text) {
    return render(parseRecipe(json::parse(text)));
}

// Largest magnitude in the `seconds`-long window starting at `from`.
double peakIn(const Audio& a, double from, double seconds, int channel = 0) {
    // Times are cut down to whole frames, so `from` must not be negative. A window that begins
    // past the end of the clip looks at no frames and gives 0.
    const auto begin = static_cast<std::size_t>(from * a.sampleRate);
    // Only the end is clamped to the clip, which keeps the loop's indices valid when the window
    // runs over the last frame.
    const auto end =
        std::min(a.frames(), static_cast<std::size_t>((from + seconds) * a.sampleRate));
    double peak = 0;
    for (std::size_t i = begin; i < end; ++i)
        peak = std::max(peak, std::abs(double(a.at(i, channel))));
    return peak;
}

TEST(Envelope, AdsrRunsThroughItsStagesWithoutJumps) {
    // Attack 0.1 s, decay 0.2 s, sustain level 0.4, release 0.3 s, gate 0.5 s: the top is at 0.1,
    // the sustain starts at 0.1 + 0.2 = 0.3, and the release runs from 0.5 to 0.5 + 0.3 = 0.8.
    Adsr e{0.1, 0.2, 0.4, 0.3, 0.5};
    EXPECT_EQ(e.at(-0.01), 0);
    EXPECT_EQ(e.at(0), 0);
    EXPECT_NEAR(e.at(0.1), 1, 1e-9);    // top of the attack
    EXPECT_NEAR(e.at(0.3), 0.4, 1e-9);  // decayed to the sustain level
    EXPECT_NEAR(e.at(0.45), 0.4, 1e-9);
    EXPECT_NEAR(e.at(0.5), 0.4, 1e-9);  // the release starts from where the gate left it
    EXPECT_LT(e.at(0.6), 0.4);
    EXPECT_EQ(e.at(0.8), 0);
    EXPECT_EQ(e.at(5), 0);
    EXPECT_DOUBLE_EQ(e.end(), 0.8);
    // Continuous: one sample never moves the level by more than a steep attack would.
    double prev = 0, biggest = 0;
    // One second of samples covers the whole envelope and 0.2 s of the silence after it, so the
    // end of the release is checked for a jump as well.
    for (int i = 0; i < kSampleRate; ++i) {
        const double v = e.at(double(i) / kSampleRate);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 1);
        biggest = std::max(biggest, std::abs(v - prev));
        prev = v;
    }
    // A straight attack moves 1 / (0.1 * kSampleRate) per sample; three times that leaves room for
    // a curved one, while a drop from the sustain level straight to 0 would be far over it.
    EXPECT_LT(biggest, 3.0 / (0.1 * kSampleRate));
}

TEST(Envelope, GateClosingDuringTheAttackReleasesFromTheLevelReached) {
    // The gate closes at 0.05 s, a quarter of the way through the 0.2 s attack, so neither the top
    // nor the sustain level is ever reached and the release ends at 0.05 + 0.1 = 0.15 s.
    Adsr e{0.2, 0.1, 0.5, 0.1, 0.05};
    const double reached = e.at(0.05);
    EXPECT_GT(reached, 0.2);
    EXPECT_LT(reached, 1);
    // A release that started from the sustain level 0.5, or from full level, would show up here as
    // a jump just after the gate.
    EXPECT_NEAR(e.at(0.05 + 1e-6), reached, 1e-4);
    EXPECT_NEAR(e.at(0.15), 0, 1e-12);
    EXPECT_EQ(e.at(0.151), 0);
}

TEST(Envelope, RenderedToneFollowsItsEnvelope) {
    // Normalising and the highpass are switched off so that the samples keep the level given by
    // gain times envelope and can be compared with plain numbers.
    const Audio a = renderJson(R"({
        "duration": 0.7,
        "layers": [{"wave": "sine", "freq": 220, "gain": 0.5,
                    "env": {"attack": 0.05, "decay": 0.1, "sustain": 0.5, "release": 0.1, "gate": 0.3}}],
        "master": {"normalize": "none", "highpass": 0}})");
    // The window must hold at least one full cycle for its peak to show the envelope: 220 Hz has a
    // period of about 4.5 ms, so 10 ms holds two.
    EXPECT_NEAR(peakIn(a, 0.045, 0.01), 0.5, 0.01);  // full level at the end of the attack
    EXPECT_NEAR(peakIn(a, 0.2, 0.05), 0.25, 0.005);  // sustain: half of it
    EXPECT_LT(peakIn(a, 0.0, 0.005), 0.2);           // still rising at the start
    // The gate of 0.3 s and the release of 0.1 s end the tone at 0.4 s, just before this window
    // opens.
    EXPECT_LT(peakIn(a, 0.41, 0.25), 1e-4);          // silent once released
}

TEST(Limiter, IsLinearBelowTheKneeAndNeverReachesTheCeiling) {
    EXPECT_DOUBLE_EQ(softLimit(0.5, 0.7, 0.95), 0.5);
    EXPECT_DOUBLE_EQ(softLimit(-0.7, 0.7, 0.95), -0.7);
    double prev = 0;
    // The sweep goes far past full scale to show that the curve keeps rising or stays level, stays
    // strictly under the ceiling and is symmetric about zero. Equal neighbours are allowed, since
    // the curve flattens out near the ceiling.
    for (double x = 0; x < 50; x += 0.01) {
        const double y = softLimit(x, 0.7, 0.95);
        ASSERT_GE(y, prev);
        ASSERT_LT(y, 0.95);
        ASSERT_NEAR(softLimit(-x, 0.7, 0.95), -y, 1e-12);
        prev = y;
    }
    // Smooth at the knee: the slope just above it is still about 1.
    EXPECT_NEAR((softLimit(0.7001, 0.7, 0.95) - 0.7) / 0.0001, 1, 1e-3);
}

TEST(Loop, DetunedVibratoLayerStillClosesAtTheJoin) {
    // Nothing here divides the loop's length: the frequencies, the detune of three voices,
    // the vibrato and the tremolo rates all have to be closed by the synthesiser.
    const Audio a = renderJson(R"({
        "loop": true, "duration": 1.37,
        "layers": [{"wave": "saw", "freq": 97.3, "unison": 3, "detune": 13,
                    "vibrato": {"rate": 5.3, "depth": 0.3}, "tremolo": {"rate": 3.1, "depth": 0.4},
                    "filter": {"type": "lowpass", "cutoff": 900, "lfo": {"rate": 0.7, "depth": 0.5}}},
                   {"wave": "sine", "freq": 146.1, "gain": 0.5}]})");
    // Both values are ratios to the largest ordinary change near the join, so 1.2 allows the join
    // to be only slightly rougher than the sound around it.
    const Join j = measureJoin(a);
    EXPECT_LT(j.step, 1.2);
    EXPECT_LT(j.slope, 1.2);
}

TEST(Loop, JoinMeasureCatchesAToneCutMidCycle) {
    // The check the recipe table relies on: a sine cut at a third of a cycle clicks.
    Audio a;
    a.loop = true;
    // 97.3 Hz x 1.37 s is 133.3 cycles, so the wrap falls from about 0.48 to 0. Neighbouring
    // samples of this sine differ by at most about 0.007, which puts the step near 68, well over
    // the 10 asked for below.
    const int n = static_cast<int>(1.37 * kSampleRate);
    for (int i = 0; i < n; ++i)
        a.samples.push_back(float(0.5 * std::sin(2 * kPi * 97.3 * i / kSampleRate)));
    EXPECT_GT(measureJoin(a).step, 10);
}

TEST(Loop, ClosesAWholeNumberOfCyclesNearTheAskedPitch) {
    const Audio a = renderJson(R"({"loop": true, "duration": 1.37,
                                   "layers": [{"wave": "sine", "freq": 97.3}]})");
    // The count can be exact because risingZeroCrossings includes the join. Fitting 133 cycles
    // into 1.37 s moves the tone from 97.3 Hz to about 97.08 Hz.
    EXPECT_EQ(risingZeroCrossings(a), 133);  // 97.3 Hz x 1.37 s = 133.3 cycles, rounded
}

TEST(Loop, FilteredNoisePulsesAndRingingNotesWrapAround) {
    // The pulses do not fit by themselves: 1.1 / 0.23 is about 4.8 periods. Each also decays for
    // 0.3 s, longer than the period, so pulses overlap one another and the join.
    const Audio a = renderJson(R"({
        "loop": true, "duration": 1.1,
        "layers": [{"wave": "noise", "color": "pink",
                    "filter": [{"type": "bandpass", "cutoff": 500, "q": 8}, {"type": "lowpass", "cutoff": 2000, "poles": 4}]},
                   {"wave": "triangle", "freq": 300, "period": 0.23, "accents": [1, 0.5],
                    "env": {"attack": 0.01, "decay": 0.3, "sustain": 0}}],
        "tracks": [{"instrument": {"wave": "sine", "env": {"attack": 0.01, "release": 0.4}},
                    "notes": [[0.9, "A4", 0.1]]}]})");
    const Join j = measureJoin(a);
    EXPECT_LT(j.step, 1.5);
    EXPECT_LT(j.slope, 1.5);
    // The note starting 0.2 s before the end rings on into the first 0.2 s of the loop.
    const Audio alone = renderJson(R"({"loop": true, "duration": 1.1,
        "tracks": [{"instrument": {"wave": "sine", "env": {"attack": 0.01, "release": 0.4}},
                    "notes": [[0.9, "A4", 0.1]]}]})");
    // The note is held until 1.0 s and released over 0.4 s, so its tail passes the end at 1.1 s
    // and wraps to about 0.3 s. The second window, 0.5 to 0.8 s, lies between that tail and the
    // note's next start, and must be silent.
    EXPECT_GT(peakIn(alone, 0.0, 0.1), 0.1);
    EXPECT_LT(peakIn(alone, 0.5, 0.3), 1e-3);
}

TEST(Pitch, OneShotToneSitsAtItsFrequencyAndNoteNamesAreEqualTempered) {
    const Audio a = renderJson(R"({"duration": 1, "layers": [{"wave": "sine", "freq": "A4"}]})");
    // One second of the tone makes the number of cycles equal to the frequency; the margin of one
    // allows for a crossing gained or lost at the clip's edges.
    EXPECT_NEAR(risingZeroCrossings(a), 440, 1);
    EXPECT_NEAR(noteNameToHz("A4"), 440, 1e-9);
    EXPECT_NEAR(noteNameToHz("C4"), 261.626, 1e-3);
    EXPECT_NEAR(noteNameToHz("Bb2"), 116.541, 1e-3);
    EXPECT_NEAR(noteNameToHz("F#3"), 184.997, 1e-3);
    // In turn: a letter outside A to G, no octave, an unknown accidental, no letter, and an
    // accidental without an octave.
    for (const char* bad : {"H4", "C", "Cx4", "4", "C#"})
        EXPECT_THROW(noteNameToHz(bad), RecipeError) << bad;
}

TEST(Tempo, BeatsBecomeSeconds) {
    // At 120 beats a minute a beat lasts 0.5 s, so 8 beats make 4 s, and the note at beat 2 with a
    // length of 1 beat starts at 1 s and lasts 0.5 s.
    const Recipe r = parseRecipe(json::parse(R"({"tempo": 120, "beats": 8,
        "tracks": [{"instrument": {"wave": "sine"}, "notes": [[2, "C4 E4", 1]],
                    "repeat": {"count": 3, "every": 2}}]})"));
    EXPECT_DOUBLE_EQ(r.duration, 4);
    // The count of 3 includes the original note: the copies start at beats 2, 4 and 6, which are
    // 1, 2 and 3 s. This has to be an ASSERT because the lines below index into the list.
    ASSERT_EQ(r.tracks[0].notes.size(), 3u);
    EXPECT_DOUBLE_EQ(r.tracks[0].notes[0].time, 1);
    EXPECT_DOUBLE_EQ(r.tracks[0].notes[0].length, 0.5);
    EXPECT_DOUBLE_EQ(r.tracks[0].notes[2].time, 3);
    // Names separated by a space form a chord, kept as one note with several frequencies.
    EXPECT_EQ(r.tracks[0].notes[0].freqs.size(), 2u);
}

TEST(OneShot, FadesMakeItsEdgesSilentAndLimitingKeepsItOffTheRails) {
    // A sine with an rms of 0.7 would peak at about 0.99, above the limiter's ceiling, so this
    // target is sure to bring the limiter into play.
    const Audio a = renderJson(R"({"duration": 0.5, "layers": [{"wave": "sine", "freq": 150}],
                                   "master": {"normalize": {"rms": 0.7}, "fadeOut": 0.05}})");
    // The edges must be exactly 0, not merely quiet, and the first sample must be so although the
    // recipe gives no fade-in.
    EXPECT_EQ(a.samples.front(), 0);
    EXPECT_EQ(a.samples.back(), 0);
    const Stats s = measure(a);
    EXPECT_GT(s.peak, 0.85);  // pushed hard into the limiter...
    EXPECT_LT(s.peak, 0.95);  // ...which never lets it reach its ceiling
}

TEST(Stereo, PanPlacesALayerInOneChannel) {
    const Audio a = renderJson(R"({"duration": 0.3, "channels": 2,
        "layers": [{"wave": "sine", "freq": 300, "pan": -1}, {"wave": "sine", "freq": 500, "pan": 0, "gain": 0.5}]})");
    ASSERT_EQ(a.channels, 2);
    // A frame holds one sample for each channel, so stereo does not change the number of frames.
    ASSERT_EQ(a.frames(), static_cast<std::size_t>(0.3 * kSampleRate));
    // Left carries both tones, right only the centred one at half the level.
    EXPECT_GT(peakIn(a, 0.1, 0.1, 0), 0.6);
    // Comparing the channels with each other cancels any gain applied to the whole clip. The
    // margin is wide because the two tones on the left need not peak at the same moment, which
    // makes that peak less than 1.5.
    EXPECT_NEAR(peakIn(a, 0.1, 0.1, 1) / peakIn(a, 0.1, 0.1, 0), 0.5 / 1.5, 0.1);
}

TEST(Render, IsDeterministicAndTheSeedChangesTheNoise) {
    const std::string a = R"({"seed": 3, "duration": 0.2, "layers": [{"wave": "noise"}]})";
    const std::string b = R"({"seed": 4, "duration": 0.2, "layers": [{"wave": "noise"}]})";
    // Samples are compared for exact equality, so any state carried from one render into the next,
    // or a seed not taken from the recipe, would fail here.
    EXPECT_EQ(renderJson(a).samples, renderJson(a).samples);
    EXPECT_NE(renderJson(a).samples, renderJson(b).samples);
}

TEST(Analysis, HighShareSeparatesAHissFromARumble) {
    // Both clips go through the default master stage; highShare and centroidHz are ratios of
    // energies, so the level it leaves them at does not matter.
    const Stats hiss = measure(renderJson(R"({"duration": 1, "layers": [{"wave": "noise"}]})"));
    const Stats rumble = measure(renderJson(R"({"duration": 1,
        "layers": [{"wave": "noise", "filter": {"type": "lowpass", "cutoff": 400, "poles": 4}}]})"));
    EXPECT_GT(hiss.highShare, 0.6);  // white noise: 16 of 22 kHz lie above 6 kHz
    EXPECT_LT(rumble.highShare, 1e-4);
    EXPECT_LT(rumble.centroidHz, 400);
}

// The top byte is made unsigned before the shift, since a value of 128 or more moved up by 24 bits
// does not fit a signed int. The caller must make sure that four bytes exist from `at` on.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(Wav, HeaderDescribes16BitPcmAndSamplesAreLittleEndian) {
    Audio a;
    a.channels = 2;
    // Six interleaved samples in two channels are three frames, or 12 bytes at 16 bits. The last
    // value lies outside the -1 to 1 range on purpose, to exercise clamping.
    a.samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f};
    const std::vector<std::uint8_t> b = encodeWav(a);
    // Stops the test on a wrong size, because the reads below do not check their bounds.
    ASSERT_EQ(b.size(), 44u + 12u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 56 - 8 = 48.
    EXPECT_EQ(le32(b, 4), 36u + 12u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);         // fmt chunk size
    EXPECT_EQ(le16(b, 20), 1);           // PCM
    EXPECT_EQ(le16(b, 22), 2);           // channels
    EXPECT_EQ(le32(b, 24), 44100u);      // sample rate
    EXPECT_EQ(le32(b, 28), 44100u * 4);  // bytes per second
    EXPECT_EQ(le16(b, 32), 4);           // bytes per frame
    EXPECT_EQ(le16(b, 34), 16);          // bits per sample
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), 12u);
    // Full scale is 32767 on both sides, so -1 gives -32767 and not -32768. Half of it, 16383.5,
    // rounds to 16384, and 2.0 is held at 32767.
    const std::int16_t expected[] = {0, 16384, -16384, 32767, -32767, 32767};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<std::int16_t>(le16(b, 44 + 2 * i)), expected[i]) << i;
}

// One row of the error table. `what` also becomes the test's name, so it must stay unique even
// after its punctuation and spaces are replaced.
struct BrokenRecipe {
    const char* what;
    const char* json;
    const char* pointer;  // where the error must point
    const char* says;     // and what it must say
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenRecipe; without it a failure would print the row's raw bytes.
void PrintTo(const BrokenRecipe& c, std::ostream* os) {
    *os << c.what;
}

class RecipeErrors : public ::testing::TestWithParam<BrokenRecipe> {};

TEST_P(RecipeErrors, NameThePointerAndWhatWasExpected) {
    const BrokenRecipe& c = GetParam();
    try {
        // Each row must be well-formed JSON: a syntax error throws the JSON library's own
        // exception, which the handler below does not catch.
        parseRecipe(json::parse(c.json));
        FAIL() << c.what << ": no error";
    } catch (const RecipeError& e) {
        const std::string msg = e.what();
        // Searching backwards from position 0 tests for a prefix. The added ": " makes the pointer
        // match in full, so an error at "/layers/0/gain" does not pass for one at "/layers/0".
        EXPECT_EQ(msg.rfind(std::string(c.pointer) + ": ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
}

// Pointers count from 0 and name the innermost faulty value: "/tracks/0/notes/0/1" is the name
// field of the first note. A missing key is reported at the object that lacks it, and "/" stands
// for the recipe as a whole.
INSTANTIATE_TEST_SUITE_P(
    Table, RecipeErrors,
    ::testing::Values(
        BrokenRecipe{"misspelt key",
                     R"({"duration": 1, "layers": [{"wave": "sine", "freq": 1, "gian": 1}]})",
                     "/layers/0/gian", "unknown key"},
        BrokenRecipe{"unknown wave", R"({"duration": 1, "layers": [{"wave": "sqare", "freq": 1}]})",
                     "/layers/0/wave", "expected one of"},
        BrokenRecipe{"wrong type", R"({"duration": "long", "layers": [{"wave": "noise"}]})",
                     "/duration", "expected a number"},
        BrokenRecipe{"out of range",
                     R"({"duration": 1, "layers": [{"wave": "noise", "gain": -1}]})",
                     "/layers/0/gain", "expected a number from"},
        BrokenRecipe{"no length", R"({"layers": [{"wave": "noise"}]})", "/", "exactly one of"},
        BrokenRecipe{"nothing to play", R"({"duration": 1})", "/",
                     "needs \"layers\" or \"tracks\""},
        BrokenRecipe{"tone without pitch", R"({"duration": 1, "layers": [{"wave": "sine"}]})",
                     "/layers/0", "missing key \"freq\""},
        BrokenRecipe{
            "bad note",
            R"({"duration": 1, "tracks": [{"instrument": {}, "notes": [[0, "C4 Q9", 1]]}]})",
            "/tracks/0/notes/0/1", "note name"},
        BrokenRecipe{
            "loop that fades",
            R"({"loop": true, "duration": 1, "layers": [{"wave": "noise"}], "master": {"fadeOut": 0.1}})",
            "/master/fadeOut", "seamless"},
        BrokenRecipe{
            "loop sweep not closing",
            R"({"loop": true, "duration": 1, "layers": [{"wave": "sine", "freq": [[0, 100], [1, 200]]}]})",
            "/layers/0/freq", "end where it starts"},
        BrokenRecipe{
            "loop envelope without period",
            R"({"loop": true, "duration": 1, "layers": [{"wave": "noise", "env": {"attack": 0.1}}]})",
            "/layers/0/env", "period"},
        BrokenRecipe{"pan in mono", R"({"duration": 1, "layers": [{"wave": "noise", "pan": 1}]})",
                     "/layers/0/pan", "channels"},
        BrokenRecipe{
            "filter without cutoff",
            R"({"duration": 1, "layers": [{"wave": "noise", "filter": [{"type": "lowpass"}, {"q": 1}]}]})",
            "/layers/0/filter/0", "cutoff"},
        BrokenRecipe{
            "curve going back in time",
            R"({"duration": 1, "layers": [{"wave": "sine", "freq": [[0.5, 100], [0.2, 200]]}]})",
            "/layers/0/freq/1", "must not decrease"}),
    [](const auto& param) {
        // GoogleTest accepts only letters, digits and underscores in a test's name, so "pan in
        // mono" becomes "pan_in_mono". The cast in the loop is needed because std::isalnum is
        // undefined for negative char values.
        std::string n = param.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace sound_synth
