#include "game/ads/concent_and_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/scenario_host.h"
#include "engine/core/describe.h"
#include "engine/platform/settings.h"
#include "engine/platform/simulated_ads/simulated_ad_network.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/shell_link.h"
#include "game/register_game.h"
#include "game/shell/parental_gate.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

struct ConsentCardTest : testing::GameFixture {
    engine::SimulatedAdNetwork& sim() { return host->simulatedAds(); }
    SceneObject& card() { return find("/ConsentCanvas/ConsentPanel"); }
    SceneObject& policy() { return find("/ConsentCanvas/PolicyPanel"); }
    SceneObject& cardButton(const std::string& name) {
        return find("/ConsentCanvas/ConsentPanel/" + name);
    }
    std::optional<int> stored() {
        auto& s = host->settings();
        return s.hasKey("ConsentSet") ? std::optional<int>(s.read("ConsentSet")) : std::nullopt;
    }
    /// Shows the loaded interstitial and closes it, so the service loads the next one.
    void showAndCloseInterstitial() {
        seconds(1);  // whatever was asked for has loaded
        MobAdsNetwork::instance->ShowInterstitial();
        frames(2);
        ASSERT_TRUE(sim().closeAdvert()) << "no interstitial came on screen";
        seconds(0.2f);
    }
    void load0MainSceneAgain() {
        e().loadScene("0MainScene");
        frames(1);
    }
    /// Every request from index `from` on, and that there was at least one.
    void expectRequestsFrom(std::size_t from, bool nonPersonalised) {
        const auto all = sim().requests();
        ASSERT_GT(all.size(), from) << "no request since";
        for (std::size_t i = from; i < all.size(); ++i) {
            SCOPED_TRACE(std::string(engine::adKindName(all[i].kind)) + " request " +
                         std::to_string(i));
            EXPECT_EQ(all[i].request.extras.count("npa") == 1, nonPersonalised);
            if (nonPersonalised) {
                EXPECT_EQ(all[i].request.extras.at("npa"), "1");
            }
        }
    }
};

// A UI element's rectangle in world units, at its own scale 1 (the play button pulses).
struct Box {
    float left, bottom, right, top;
};
Box fullBox(const SceneObject& o) {
    const auto c = engine::worldCornersOf(o, engine::uiRectOf(o));
    const float s = o.transform().localScale().x;
    const float cx = (c[0].x + c[2].x) / 2, cy = (c[0].y + c[2].y) / 2;
    const float hw = (c[2].x - c[0].x) / 2 / s, hh = (c[2].y - c[0].y) / 2 / s;
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}
// One clear axis is enough, and boxes that just touch are apart: one ending at x = 100 and one
// starting there do not overlap.
bool apart(const Box& a, const Box& b) {
    return a.right <= b.left || b.right <= a.left || a.top <= b.bottom || b.top <= a.bottom;
}

TEST(ConsentCardType, ContentReachesItsPanelsAndButtonsByTheirNames) {
    registerGameTypes();
    const engine::TypeInfo* t = engine::TypeCatalogue::global().find("ConcentAndPolicy");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> fields, methods;
    for (const auto* f : t->allFields())
        fields.push_back(f->name);
    for (const auto& m : t->methods)
        methods.push_back(m.name);
    EXPECT_EQ(fields, (std::vector<std::string>{"consentPanel", "privacyPanel", "acceptChosen",
                                                "declineChosen"}));
    EXPECT_EQ(methods, (std::vector<std::string>{"Accept", "Decline", "ShowPrivacy", "PrivacyOkay",
                                                 "AskAgain"}));
}

TEST_F(ConsentCardTest, AFirstRunAsksUnderThePrivacyNoticeAndStartsNothing) {
    start();
    EXPECT_TRUE(card().activeSelf());
    EXPECT_FALSE(policy().activeSelf());
    // The card's start ran before the menu's, which stores 1 for a question never answered.
    EXPECT_EQ(stored(), 1);
    // Time enough for a start of the adverts to show up before the count is read.
    seconds(1);
    EXPECT_EQ(sim().initializeCalls(), 0);

    // The notice is drawn over the card and takes the press meant for its buttons.
    tap(cardButton("Decline"));
    EXPECT_TRUE(card().activeSelf());
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(sim().initializeCalls(), 0);
    // The lower order is drawn first, which is what puts the notice above the card.
    EXPECT_LT(find("/ConsentCanvas").get<engine::Canvas>().sortingOrder,
              find("/Canvas/PrivacyPanel").get<engine::Canvas>().sortingOrder);
}

TEST_F(ConsentCardTest, AnAnswerIsStoredAndCountsForTheFlagAndEveryLaterRequest) {
    struct Case {
        const char* button;
        bool settled;  // the adverts had finished initialising when the parent answered
        int stored;
        // The notice's OK accounts for one call. An answer given while the adverts are still
        // initialising adds a second, and one given afterwards adds none.
        int initializeCalls;
    };
    for (const Case& c : {Case{"Decline", false, 0, 2}, Case{"Decline", true, 0, 1},
                          Case{"Accept", false, 1, 2}, Case{"Accept", true, 1, 1}}) {
        SCOPED_TRACE(std::string(c.button) + (c.settled ? " once initialised" : " meanwhile"));
        // Without this the answer stored by the case before would hide the card at the start.
        wipeData();
        start();
        confirmPrivacy();  // the notice's OK starts the adverts with the menu's 1
        EXPECT_TRUE(sim().mediationConsent());
        if (c.settled) seconds(1.5f);
        ASSERT_EQ(MobAdsNetwork::instance->initialized, c.settled);
        // Requests up to here went out under the menu's 1, so only those after this index are held
        // to the answer.
        const std::size_t before = sim().requests().size();

        tap(cardButton(c.button));
        EXPECT_FALSE(card().activeSelf());
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(sim().mediationConsent(), c.stored == 1) << "at once, before any restart";
        EXPECT_EQ(sim().initializeCalls(), c.initializeCalls);

        // Once the adverts are loaded nothing more is asked for by itself, so closing an
        // interstitial forces a request made after the answer.
        showAndCloseInterstitial();
        expectRequestsFrom(before, c.stored == 0);
        EXPECT_EQ(stored(), c.stored) << "the menu leaves an answer alone";
    }
}

TEST_F(ConsentCardTest, ALaterStartWithAStoredAnswerHidesTheCardAndStartsTheAdvertsAtOnce) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        wipeData();
        start();
        confirmPrivacy();
        host->settings().write("ConsentSet", answer);
        restart();
        EXPECT_FALSE(card().activeSelf());
        EXPECT_FALSE(find("/Canvas/PrivacyPanel").activeSelf());
        // The card's start and the menu's both ask, in the same frame.
        EXPECT_EQ(sim().initializeCalls(), 2);
        EXPECT_EQ(sim().mediationConsent(), answer == 1);
        seconds(1.5f);
        ASSERT_TRUE(MobAdsNetwork::instance->initialized);
        expectRequestsFrom(0, answer == 0);
        EXPECT_EQ(stored(), answer);
    }
}

// Whatever is stored, nothing asks for an advert while the privacy notice waits for its OK: not
// on a first start, not on a later one after a first run that left it unconfirmed (the menu has
// stored its 1 by then), not after an answer stored by an earlier build. Nobody can have answered
// the card under the notice, so it asks again; the notice's OK starts the adverts with what is
// stored.
TEST_F(ConsentCardTest, NoAdvertIsAskedForWhileThePrivacyNoticeIsUnconfirmed) {
    struct Case {
        const char* what;
        std::optional<int> storedBefore;  // nothing: the first start
        bool consent;                     // the flag once the notice is confirmed
    };
    for (const Case& c : {Case{"first start", std::nullopt, true},
                          Case{"after a first run left unconfirmed", 1, true},
                          Case{"with a refusal stored", 0, false}}) {
        SCOPED_TRACE(c.what);
        wipeData();
        start();
        if (c.storedBefore) {
            host->settings().write("ConsentSet", *c.storedBefore);
            restart();
        }
        EXPECT_TRUE(find("/Canvas/PrivacyPanel").activeSelf());
        EXPECT_TRUE(card().activeSelf()) << "the question is still open";
        seconds(5);
        EXPECT_EQ(sim().initializeCalls(), 0);
        EXPECT_TRUE(sim().requests().empty());
        EXPECT_FALSE(sim().onScreen().has_value());

        load0MainSceneAgain();
        seconds(2);
        EXPECT_EQ(sim().initializeCalls(), 0) << "a return to the menu starts nothing either";

        confirmPrivacy();
        EXPECT_EQ(sim().initializeCalls(), 1);
        EXPECT_EQ(sim().mediationConsent(), c.consent);
        seconds(1.5f);
        expectRequestsFrom(0, !c.consent);
        EXPECT_TRUE(card().activeSelf()) << "and the card waits for its answer";
    }
}

// The first answer is the card's own, as it always was: the menu's shield pressed meanwhile marks
// nothing and puts no gate in front of it.
TEST_F(ConsentCardTest, TheFirstAnswerNeedsNoGateEvenAfterTheMenusShield) {
    for (const char* button : {"Decline", "Accept"}) {
        SCOPED_TRACE(button);
        wipeData();
        start();
        confirmPrivacy();
        seconds(3.5f);
        tap(find("/Canvas/CanvasButtons/PrivacyButton"));
        confirmPrivacy();
        EXPECT_TRUE(card().activeSelf());
        EXPECT_FALSE(cardButton("AcceptChosen").activeSelf());
        EXPECT_FALSE(cardButton("DeclineChosen").activeSelf());
        tap(cardButton(button));
        EXPECT_FALSE(find("/ParentalGate/Gate").activeSelf());
        EXPECT_FALSE(card().activeSelf());
        EXPECT_EQ(stored(), std::string(button) == "Accept" ? 1 : 0);
    }
}

// The card reaches the grown-ups' gate only through what the shell linked in. With nothing linked,
// a changed answer is not taken: the stored one stays and one error line says why; with the gate
// linked again the same press opens it.
TEST_F(ConsentCardTest, AChangedAnswerWithNoGrownUpCheckLinkedChangesNothing) {
    start();
    confirmPrivacy();
    host->settings().write("ConsentSet", 1);
    restart();
    seconds(3.5f);
    tap(find("/Canvas/CanvasButtons/PrivacyButton"));
    confirmPrivacy();
    ASSERT_TRUE(card().activeSelf());
    ASSERT_TRUE(cardButton("AcceptChosen").activeSelf()) << "the card asks again";

    const auto mark = e().log().nextSequence();
    linkGrownUpCheck(nullptr);
    tap(cardButton("Decline"));
    linkGrownUpCheck(&ParentalGate::ask);
    EXPECT_EQ(stored(), 1);
    EXPECT_FALSE(find("/ParentalGate/Gate").activeSelf());
    EXPECT_EQ(e().log().count(engine::LogLevel::Error, mark), 1u);
    EXPECT_EQ(logCount("no grown-ups' check is linked", mark), 1);

    tap(cardButton("Decline"));
    EXPECT_TRUE(find("/ParentalGate/Gate").activeSelf());
    EXPECT_EQ(stored(), 1);
}

TEST_F(ConsentCardTest, TheShieldOpensThePolicyWithTheNoticesWordsAndOkClosesIt) {
    start();
    confirmPrivacy();
    seconds(1.5f);
    tap(cardButton("ShowPrivacy"));
    EXPECT_TRUE(policy().activeSelf());
    const std::string& words =
        find("/ConsentCanvas/PolicyPanel/Panel/PolicyText").get<engine::Text>().text;
    EXPECT_FALSE(words.empty());
    // The two texts are separate objects holding the same words, so a change to one has to be made
    // to the other.
    EXPECT_EQ(words, find("/Canvas/PrivacyPanel/Panel/Notice").get<engine::Text>().text);

    // The policy covers the card: a press on the card's accept goes to the policy's backdrop.
    tap(cardButton("Accept"));
    EXPECT_TRUE(card().activeSelf());
    tap(find("/ConsentCanvas/PolicyPanel/Panel/PrivacyOkay"));
    EXPECT_FALSE(policy().activeSelf());
    EXPECT_TRUE(card().activeSelf()) << "still waiting for an answer";
    EXPECT_EQ(stored(), 1) << "the menu's, untouched";
    // Still the one call from the notice's OK: reading the policy neither answers nor starts
    // anything.
    EXPECT_EQ(sim().initializeCalls(), 1);
}

TEST_F(ConsentCardTest, TheCardCoversNoneOfTheMenusButtonsAndPlayStillGoesOn) {
    start();
    confirmPrivacy();
    seconds(3.5f);  // the menu's buttons are out
    // Checked first, as a hidden card would take no press and the hit tests below would prove
    // nothing.
    ASSERT_TRUE(card().activeInHierarchy());
    const Box cardBox = fullBox(card());
    for (const char* path :
         {"/Canvas/PlayButton", "/Canvas/CanvasButtons/StoreButton",
          "/Canvas/CanvasButtons/WebButton", "/Canvas/CanvasButtons/PrivacyButton",
          "/Canvas/CanvasButtons/MiniGameButton", "/SettingsPanel/SettingsButton"}) {
        SCOPED_TRACE(path);
        SceneObject& button = find(path);
        EXPECT_TRUE(apart(fullBox(button), cardBox));
        // Boxes that lie apart do not rule out some other graphic on top, so the press itself is
        // tried too. The graphic hit may be a child of the button, which is why its press handler
        // is compared and not the graphic.
        engine::Graphic* hit =
            e().module<engine::UiSystem>().hitTest(app::screenPointOf(e(), button));
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(engine::UiSystem::pressHandler(*hit), &button);
    }
    tap(find("/Canvas/PlayButton"));
    frames(1);
    EXPECT_EQ(e().activeSceneName(), "1LoadingScene");
    EXPECT_EQ(stored(), 1) << "no answer, so the menu's 1 stays";
}

}  // namespace
}  // namespace game
