// Every sound recipe of the game, rendered and measured in place of listening: length, level,
// spectral balance, silent edges for one-shots and a seamless join for loops, at the rate the
// desktop's clips are written at and at the web page's half of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/sound_synth/analysis.h"
#include "tools/sound_synth/recipe.h"
#include "tools/sound_synth/resample.h"
#include "tools/sound_synth/synth.h"

namespace sound_synth {
namespace {

namespace fs = std::filesystem;

enum class Kind { OneShot, Loop, Music };

// The sound manager's clips (its field names) and the cheers of its cheer-up list, with how
// the game plays each: once on the effect channel, or repeated on a looping channel.
const std::map<std::string, Kind>& gameClips() {
    static const std::map<std::string, Kind> clips{
        {"buttonClick", Kind::OneShot},
        {"BGSound", Kind::Music},
        {"spraySound", Kind::Loop},
        {"cementMixerSound", Kind::Loop},
        {"craneSound", Kind::Loop},
        {"engineStartSound", Kind::OneShot},
        {"fuelFillingSound", Kind::Loop},
        {"gasTruckEngineSound", Kind::Loop},
        {"hitSound", Kind::OneShot},
        {"houseHitSound", Kind::OneShot},
        {"roadRollerSound", Kind::Loop},
        {"rockBreaker", Kind::Loop},
        {"rotatingBeltSelection", Kind::OneShot},
        {"treeCuttingMachineSound", Kind::Loop},
        {"truckEnginSound", Kind::Loop},
        {"washingMachineSound", Kind::Loop},
        {"bombSound", Kind::OneShot},
        {"spongeSound", Kind::Loop},
        {"bellSound", Kind::OneShot},
        {"cheer1", Kind::OneShot},
        {"cheer2", Kind::OneShot},
        {"cheer3", Kind::OneShot},
    };
    return clips;
}

const fs::path kRecipes = TRUCKYARD_SOUND_RECIPES;

std::vector<std::string> recipeNames() {
    std::vector<std::string> names;
    if (fs::is_directory(kRecipes))
        for (const auto& e : fs::directory_iterator(kRecipes))
            if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SoundRecipes, EveryClipTheGameNamesHasARecipe) {
    for (const auto& [name, kind] : gameClips())
        EXPECT_TRUE(fs::exists(kRecipes / (name + ".json"))) << name << " has no recipe";
}

class SoundRecipe : public ::testing::TestWithParam<std::string> {};

TEST_P(SoundRecipe, RendersWarmSoftAndTheRightLength) {
    const std::string name = GetParam();
    const Recipe recipe = loadRecipe(kRecipes / (name + ".json"));
    const auto known = gameClips().find(name);
    const Kind kind = known != gameClips().end() ? known->second
                      : recipe.loop              ? Kind::Loop
                                                 : Kind::OneShot;
    EXPECT_EQ(recipe.loop, kind != Kind::OneShot) << "played on a looping channel, so it must loop";

    // As the desktop has it, and at half the rate, as the web page has it.
    const Audio rendered = render(recipe);
    for (const Audio& audio : {rendered, halfRate(rendered)}) {
        SCOPED_TRACE(std::to_string(audio.sampleRate) + " Hz");
        const Stats s = measure(audio);
        switch (kind) {
            case Kind::OneShot:
                EXPECT_LE(s.seconds, 1.2);
                EXPECT_GE(s.seconds, 0.05);
                break;
            case Kind::Loop:
                EXPECT_GE(s.seconds, 1.0);  // shorter loops start to sound mechanical
                EXPECT_LE(s.seconds, 10.0);
                break;
            case Kind::Music:
                EXPECT_GE(s.seconds, 20.0);
                break;
        }
        // Loud enough to hear, never at the rails.
        EXPECT_LT(s.peak, 0.97);
        EXPECT_GT(s.peak, 0.3);
        EXPECT_GT(s.rms, 0.03);
        EXPECT_LT(s.rms, 0.3);
        EXPECT_LT(std::abs(s.dc), 0.01);
        // Not shrill: at most 1% of the energy above 6 kHz, and the weight in the low and middle.
        EXPECT_LT(s.highShare, 0.01);
        EXPECT_LT(s.centroidHz, 2500);

        if (recipe.loop) {
            const Join j = measureJoin(audio);
            EXPECT_LT(j.step, 1.5) << "the value jumps at the loop's join";
            EXPECT_LT(j.slope, 1.5) << "the slope jumps at the loop's join";
        } else {
            // One-shots start and end in silence, so they never click in or out.
            for (int ch = 0; ch < audio.channels; ++ch) {
                EXPECT_LT(std::abs(audio.at(0, ch)), 0.01);
                EXPECT_LT(std::abs(audio.at(audio.frames() - 1, ch)), 0.01);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, SoundRecipe, ::testing::ValuesIn(recipeNames()),
                         [](const auto& param) { return param.param; });

}  // namespace
}  // namespace sound_synth
