#include "game/ads/concent_and_policy.h"

#include "engine/core/describe.h"
#include "engine/platform/settings.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/shell_link.h"
#include "game/services.h"
#include "game/stored_keys.h"

namespace game {

void ConcentAndPolicy::describe(engine::ScriptType<ConcentAndPolicy>& t) {
    t.field("consentPanel", &ConcentAndPolicy::consentPanel)
        .field("privacyPanel", &ConcentAndPolicy::privacyPanel)
        .field("acceptChosen", &ConcentAndPolicy::acceptChosen)
        .field("declineChosen", &ConcentAndPolicy::declineChosen)
        .method("Accept", &ConcentAndPolicy::Accept)
        .method("Decline", &ConcentAndPolicy::Decline)
        .method("ShowPrivacy", &ConcentAndPolicy::ShowPrivacy)
        .method("PrivacyOkay", &ConcentAndPolicy::PrivacyOkay)
        .method("AskAgain", &ConcentAndPolicy::AskAgain);
}

bool ConcentAndPolicy::privacyConfirmed() const {
    return stored::read(settings(*this), stored::PrivacyPanelShownOnce) == 1;
}

void ConcentAndPolicy::onStart() {
    showChosen(false);
    // Any stored value is an answer, a refusal included, but only once the privacy notice has
    // been confirmed: before that the notice covers the card, so nobody can have answered it, and
    // a stored value is the menu's default. No advert is asked for under the notice.
    if (stored::has(settings(*this), stored::ConsentSet) && privacyConfirmed()) {
        MobAdsNetwork::instance->InitializeAds();
        consentPanel->setActive(false);
    } else {
        consentPanel->setActive(true);
    }
}

void ConcentAndPolicy::AskAgain() {
    // Still waiting for its first answer (or already asking again): it stays as it is.
    if (consentPanel->activeSelf()) return;
    askingAgain_ = true;
    showChosen(true);
    consentPanel->setActive(true);
}

void ConcentAndPolicy::Accept() {
    choose(1);
}

void ConcentAndPolicy::Decline() {
    choose(0);
}

void ConcentAndPolicy::choose(int consent) {
    if (!askingAgain_) {
        answer(consent);
        return;
    }
    if (consent == stored::read(settings(*this), stored::ConsentSet)) {
        // The answer stands: nothing changes, so no grown-up is needed to keep it.
        answer(consent);
        return;
    }
    askGrownUp(
        *this, [this, consent] { answer(consent); },
        [this] {
            askingAgain_ = false;
            showChosen(false);
            consentPanel->setActive(false);
        });
}

void ConcentAndPolicy::answer(int consent) {
    askingAgain_ = false;
    showChosen(false);
    stored::write(settings(*this), stored::ConsentSet, consent);
    consentPanel->setActive(false);
    if (!privacyConfirmed()) return;  // the notice's OK starts the adverts with this answer
    MobAdsNetwork& ads = *MobAdsNetwork::instance;
    // The service may have started already (the privacy notice's OK); the answer still counts
    // for the network's own consent flag from now on, not only for the requests.
    ads.applyStoredConsent();
    ads.InitializeAds();
}

void ConcentAndPolicy::showChosen(bool shown) {
    const bool given = stored::read(settings(*this), stored::ConsentSet) == 1;
    acceptChosen->setActive(shown && given);
    declineChosen->setActive(shown && !given);
}

void ConcentAndPolicy::ShowPrivacy() {
    privacyPanel->setActive(true);
}

void ConcentAndPolicy::PrivacyOkay() {
    privacyPanel->setActive(false);
}

}  // namespace game
