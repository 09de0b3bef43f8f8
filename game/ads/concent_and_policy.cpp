#include "game/ads/concent_and_policy.h"

#include "engine/core/describe.h"
#include "engine/platform/settings.h"
#include "game/ads/mob_ads_network.h"
#include "game/services.h"

namespace game {

void ConcentAndPolicy::describe(engine::ScriptType<ConcentAndPolicy>& t) {
    t.field("consentPanel", &ConcentAndPolicy::consentPanel)
        .field("privacyPanel", &ConcentAndPolicy::privacyPanel)
        .method("Accept", &ConcentAndPolicy::Accept)
        .method("Decline", &ConcentAndPolicy::Decline)
        .method("ShowPrivacy", &ConcentAndPolicy::ShowPrivacy)
        .method("PrivacyOkay", &ConcentAndPolicy::PrivacyOkay);
}

void ConcentAndPolicy::onStart() {
    // Any stored value is an answer, a refusal included.
    if (settings(*this).hasKey("ConsentSet")) {
        MobAdsNetwork::instance->InitializeAds();
        consentPanel->setActive(false);
    } else {
        consentPanel->setActive(true);
    }
}

void ConcentAndPolicy::Accept() {
    answer(1);
}

void ConcentAndPolicy::Decline() {
    answer(0);
}

void ConcentAndPolicy::answer(int consent) {
    settings(*this).write("ConsentSet", consent);
    consentPanel->setActive(false);
    MobAdsNetwork& ads = *MobAdsNetwork::instance;
    // The service may have started already (the privacy notice's OK); the answer still counts
    // for the network's own consent flag from now on, not only for the requests.
    ads.applyStoredConsent();
    ads.InitializeAds();
}

void ConcentAndPolicy::ShowPrivacy() {
    privacyPanel->setActive(true);
}

void ConcentAndPolicy::PrivacyOkay() {
    privacyPanel->setActive(false);
}

}  // namespace game
