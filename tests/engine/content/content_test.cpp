/*
 * Writes a settings.json into a temporary folder, adds the content module on that folder and
 * checks the values read back and the number of error lines logged. The module reads the file when
 * it is added, and the getters then answer from the file, from an override or from the fallback
 * the caller passes in. One test skips the module and parses a text directly to compare the whole
 * table of settings. Every case uses a new folder and engine, so error counts start from zero.
 */
#include "engine/content/content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine {
namespace {

// The game starts whatever its build settings file holds: a faulty one is one error line naming
// the file and the place, and the defaults stay.
TEST(ContentBuildSettings, AFaultyFileIsOneErrorLineAndTheDefaultsStay) {
    struct Case {
        std::string text;
        std::string where;  // after the file's path
    };
    const std::vector<Case> cases = {
        {R"({"packageIdentifier": "com.truckyard.game", "storeLink": 1e400})",
         ": /storeLink: is not valid JSON: "},
        {R"({"adTestUnits": ["a", -1e400]})", ": /adTestUnits/1: is not valid JSON: "},
        {std::string(300, '[') + std::string(300, ']'),
         ": /0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0"},
        {"[1, 2]", ": /: the build settings are an object of texts and lists"},
        {R"({"storeLink": )", ": /storeLink: is not valid JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        testing::TempFolder dir;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the module reads it.
        std::ofstream(dir / "settings.json") << c.text;
        Engine e;
        e.log().setEcho(false);
        Content& content = e.addModule<Content>(dir.path);
        ASSERT_EQ(e.log().count(LogLevel::Error), 1u);
        // Takes the last line of the log, so the error must also be the latest thing logged while
        // the module was added.
        const std::string& line = e.log().lines().back().text;
        EXPECT_NE(line.find((dir / "settings.json").string() + c.where), std::string::npos) << line;
        EXPECT_EQ(content.buildSetting("storeLink", "market://details?id="),
                  "market://details?id=");
        EXPECT_TRUE(content.buildSettingList("adTestUnits").empty());
    }
}

// A single text is stored as a list of one. The number 2 inside the list is dropped without losing
// "a" and "b", and the entries "n" and "o", being neither text nor list, leave no key behind.
TEST(ContentBuildSettings, TextsAndListsOfTextsAreRead) {
    const BuildSettings s = parseBuildSettings(
        R"({"storeLink": "market://x", "adTestUnits": ["a", 2, "b"], "n": 1, "o": {"p": "q"}})",
        "settings.json");
    EXPECT_EQ(s, (BuildSettings{{"storeLink", {"market://x"}}, {"adTestUnits", {"a", "b"}}}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A switch of the build: true or false in the file. Anything else there is one error line naming
// the key, and the caller's default holds (for the grown-ups' gate that is "on").
TEST(ContentBuildSettings, ASwitchIsTrueOrFalseAndAnythingElseKeepsTheDefault) {
    struct Case {
        const char* text;
        bool fallback;
        bool read;
        std::size_t errors;
    };
    // The text "false" and a list holding only that text read like the bare switch; two entries or
    // another word do not. In most rows the fallback is the opposite of the expected value, so a
    // fallback returned by mistake would show.
    for (const Case& c :
         {Case{R"({"gate": true})", false, true, 0}, Case{R"({"gate": false})", true, false, 0},
          Case{R"({})", true, true, 0}, Case{R"({})", false, false, 0},
          Case{R"({"gate": "false"})", true, false, 0}, Case{R"({"gate": "no"})", true, true, 1},
          Case{R"({"gate": ["false"]})", true, false, 0},
          Case{R"({"gate": ["false", "true"]})", true, true, 1}}) {
        SCOPED_TRACE(c.text);
        testing::TempFolder dir;
        std::ofstream(dir / "settings.json") << c.text;
        Engine e;
        e.log().setEcho(false);
        Content& content = e.addModule<Content>(dir.path);
        EXPECT_EQ(content.buildFlag("gate", c.fallback), c.read);
        // Counted after buildFlag(), so that it covers errors from loading the file as well as
        // those from reading the switch.
        EXPECT_EQ(e.log().count(LogLevel::Error), c.errors);
        if (c.errors) {
            EXPECT_NE(e.log().lines().back().text.find("'gate'"), std::string::npos);
        }
    }
}

TEST(ContentBuildSettings, AnOverrideReadsAsTheFileWouldHave) {
    testing::TempFolder dir;
    std::ofstream(dir / "settings.json") << R"({"gate": true, "website": "https://a.example"})";
    Engine e;
    Content& content = e.addModule<Content>(dir.path);
    content.overrideBuildSetting("gate", "false");
    content.overrideBuildSetting("website", "https://b.example");
    // Both the file and the fallback say true, so false can come only from the override.
    EXPECT_FALSE(content.buildFlag("gate", true));
    EXPECT_EQ(content.buildSetting("website"), "https://b.example");
}

}  // namespace
}  // namespace engine
