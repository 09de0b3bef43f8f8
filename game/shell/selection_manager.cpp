/*
 * Runs the ring of trucks from which a trip or the mini game starts, and the rewarded video that
 * opens a locked truck. Each truck's TrucksSlots record holds its current, forward and back slot;
 * a turn starts the glide, rewrites those records at once and keeps both arrow buttons off until
 * enableButton. A pressed lock leaves its index in the static selectedLock, showVideo asks for the
 * ad, and onSucess reads that index back to remove the lock and store the unlock. onStart removes
 * the locks whose unlock is already stored.
 */
#include "game/shell/selection_manager.h"

#include <charconv>

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/shell_link.h"
#include "game/services.h"
#include "game/shell/main_manager.h"
#include "game/shell/scene_flow.h"
#include "game/shell/sound_manager.h"
#include "game/shell/stage_kit.h"
#include "game/shell/trucks_slots.h"
#include "game/stored_keys.h"

namespace game {

using engine::SceneObject;

namespace {

// The carousel has exactly five slots: the wrap values are fixed.
constexpr std::size_t kSlots = 5;

void setInteractable(SceneObject& o, bool on) {
    o.get<engine::Button>().interactable = on;
}

// What the older rewarded-video path reaches of the carousel.
constexpr CarouselLink kAdsLink{
    [] { return SelectionManager::selectedLock; },
    [](engine::Engine& e, int index) {
        // The carousel is looked up on each call instead of being kept as a pointer, so with none
        // loaded the link answers false or null. removeLock writes no stored status; onSucess does
        // that separately.
        SelectionManager* carousel = e.findObjectOfType<SelectionManager>();
        return carousel && carousel->removeLock(index);
    },
    [](engine::Engine& e) -> SceneObject* {
        SelectionManager* carousel = e.findObjectOfType<SelectionManager>();
        return carousel ? carousel->noInternetPanel.get() : nullptr;
    }};

}  // namespace

// The strings repeat the member names letter for letter, odd spellings included; showVideo passes
// "onSucess" and "onFail" in the same spelling, so rename them together.
void SelectionManager::describe(engine::ScriptType<SelectionManager>& t) {
    t.field("shwoRedTruckWashingScene", &SelectionManager::shwoRedTruckWashingScene)
        .field("selectedLock", &SelectionManager::selectedLock)
        .field("fowardButton", &SelectionManager::fowardButton)
        .field("backwardButton", &SelectionManager::backwardButton)
        .field("noInternetPanel", &SelectionManager::noInternetPanel)
        .field("watchVideoPanel", &SelectionManager::watchVideoPanel)
        .field("slotsOfTrucks", &SelectionManager::slotsOfTrucks)
        .field("allTrucks", &SelectionManager::allTrucks)
        .field("newSlotsList", &SelectionManager::newSlotsList)
        .field("newTrucksList", &SelectionManager::newTrucksList)
        .field("loacks", &SelectionManager::loacks)
        .method("changePosFoward", &SelectionManager::changePosFoward)
        .method("changePosBackward", &SelectionManager::changePosBackward)
        .method("enableButton", &SelectionManager::enableButton)
        .method("showWatchVideoPanel", &SelectionManager::showWatchVideoPanel)
        .method("showVideo", &SelectionManager::showVideo)
        .method("closeVideoPanel", &SelectionManager::closeVideoPanel)
        .method("onSucess", &SelectionManager::onSucess)
        .method("onFail", &SelectionManager::onFail)
        .method("disablePanel", &SelectionManager::disablePanel)
        .method("DiableNoInternetPanel", &SelectionManager::DiableNoInternetPanel)
        .method("ShowInt", &SelectionManager::ShowInt)
        .method("loadSelectedScene", &SelectionManager::loadSelectedScene)
        .method("loadMiniGame", &SelectionManager::loadMiniGame);
}

void SelectionManager::onStart() {
    linkCarousel(kAdsLink);
    stage::consumeInterstitial(*this);
    engine::Settings& store = settings(*this);
    // A stored 1 means unlocked. The key is built from the position in loacks, so reordering that
    // list would hand a stored unlock to a different truck.
    for (std::size_t i = 0; i < loacks.size(); ++i)
        if (stored::read(store, stored::lockStatus(static_cast<int>(i))) == 1)
            if (SceneObject* lock = loacks[i].get()) engine().destroy(*lock);  // its entry stays
}

void SelectionManager::changePosFoward() {
    turn(Direction::Forward);
}
void SelectionManager::changePosBackward() {
    turn(Direction::Backward);
}

// Forward runs down slotsOfTrucks and backward runs up it. A truck at index 1 turning forward
// moves to index 0; its record then reads current 0, back 1, forward 4.
void SelectionManager::turn(Direction d) {
    const bool forward = d == Direction::Forward;
    // Off for the whole glide: the records below already name the new slots while the trucks are
    // still moving, so a second turn must wait for enableButton.
    setInteractable(*fowardButton, false);
    setInteractable(*backwardButton, false);
    auto& t = tweens(*this);
    for (const Object& truckRef : allTrucks) {
        SceneObject& truck = *truckRef;
        TrucksSlots& record = truck.get<TrucksSlots>();
        // Both links of a truck's record must be set before the first turn, since they are
        // followed without a check.
        SceneObject& target = forward ? *record.fowardSlot : *record.backSlot;
        const engine::Sprite& face = truck.get<engine::Image>().sprite;
        // A slot holds one place per truck picture, and the truck takes position and scale from
        // the place showing its own sprite. The sprites must therefore match exactly; without a
        // match the truck stays put while its record still advances.
        for (SceneObject* place : target.children()) {
            const auto* image = place->find<engine::Image>();
            if (!image || image->sprite != face) continue;
            t.moveTo(truck, {.to = place->transform().position(), .time = 1, .ease = "linear"});
            // The end of this tween switches the arrows back on, so at least one truck has to find
            // its place in each turn.
            t.scaleTo(truck, {.to = place->transform().localScale(),
                              .time = 1,
                              .ease = "linear",
                              .onComplete = engine::methodName(&SelectionManager::enableButton),
                              .onCompleteTarget = &object()});
            if (target.name() == "Slot_1") {
                // The front truck is drawn above the others and becomes pressable at once.
                truck.setAsLastSibling();
                if (truck.childCount() > 0) {
                    // A remaining child is the lock: it takes the press in front of its truck and
                    // leads to the video offer.
                    setInteractable(truck, false);
                    setInteractable(truck.child(0), true);
                } else {
                    setInteractable(truck, true);
                }
            } else {
                setInteractable(truck, false);
                if (truck.childCount() > 0) setInteractable(truck.child(0), false);
            }
        }
        // Slots are matched by name, so the names must be unique; a duplicate would queue the
        // truck twice.
        for (std::size_t k = 0; k < slotsOfTrucks.size(); ++k) {
            if (target.name() != slotsOfTrucks[k]->name()) continue;
            // The slot one step beyond the target, wrapping at the ends: forward from index 0
            // gives 4, backward from 4 gives 0.
            const std::size_t next =
                forward ? (k == 0 ? kSlots - 1 : k - 1) : (k == kSlots - 1 ? 0 : k + 1);
            newSlotsList.push_back(slotsOfTrucks.at(next));
            newTrucksList.push_back(truckRef);
        }
        if (forward) {
            // currentSlot has to be copied before it is overwritten, or the way back would point
            // at the slot the truck is entering.
            record.backSlot = record.currentSlot;
            record.currentSlot = &target;
        } else {
            record.fowardSlot = record.currentSlot;
            record.currentSlot = &target;
        }
    }
    // Entry j of both lists belongs to the same truck. Only the link in the direction of travel is
    // filled here; the opposite one was set in the loop above.
    for (std::size_t j = 0; j < newTrucksList.size(); ++j) {
        TrucksSlots& record = newTrucksList[j]->get<TrucksSlots>();
        (forward ? record.fowardSlot : record.backSlot) = newSlotsList[j];
    }
    newSlotsList.clear();
    newTrucksList.clear();
}

// Called once for each scale tween that finishes, so several times per turn; each call sets the
// same values.
void SelectionManager::enableButton() {
    stage::stop(stage::Channel::Effect);
    setInteractable(*fowardButton, true);
    setInteractable(*backwardButton, true);
}

void SelectionManager::showWatchVideoPanel() {
    // Offline, the method returns before reading the selection, so selectedLock keeps its earlier
    // value.
    if (!online(*this)) {
        noInternetPanel->setActive(true);
        callLater(&SelectionManager::disablePanel, 0.5f);
        return;
    }
    watchVideoPanel->setActive(true);
    // The lock that was pressed is named with its index; any other name leaves the index alone.
    if (SceneObject* pressed = ui(*this).selection()) {
        const std::string& name = pressed->name();
        int index = 0;
        // The whole name has to be a number: "3" selects lock 3, while "3a" or an empty name
        // changes nothing. The range is not checked until removeLock.
        auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
        if (ec == std::errc() && end == name.data() + name.size()) selectedLock = index;
    }
}

void SelectionManager::closeVideoPanel() {
    watchVideoPanel->setActive(false);
}

void SelectionManager::showVideo() {
    // The callbacks may come after this script's scene is gone: they check it is still here.
    MobAdsNetwork::instance->ShowRewardedAd(
        rewardCallback(*this, "onSucess", &SelectionManager::onSucess),
        rewardCallback(*this, "onFail", &SelectionManager::onFail));
    // The offer closes as soon as the ad is requested; the outcome arrives later through one of
    // the callbacks.
    watchVideoPanel->setActive(false);
}

bool SelectionManager::removeLock(int index) {
    SceneObject* lock = index >= 0 && static_cast<std::size_t>(index) < loacks.size()
                            ? loacks[static_cast<std::size_t>(index)].get()
                            : nullptr;
    // A destroyed lock can still be found for a while, so the mark is tested too; a second call
    // for the same lock then returns false.
    if (!lock || lock->markedForDestroy()) return false;
    if (SceneObject* truck = lock->parent()) setInteractable(*truck, true);
    lock->setActive(false);
    engine().destroy(*lock);
    return true;
}

// The status is stored only after a lock was really removed, so a repeated reward or a bad index
// logs an error and leaves the settings alone.
void SelectionManager::onSucess() {
    const int index = selectedLock;
    if (!removeLock(index)) {
        log().error("SelectionManager: lock " + std::to_string(index) + " is not there to unlock");
        return;
    }
    stored::write(settings(*this), stored::lockStatus(index), 1);
}

// selectedLock is left as it is, and the lock stays in place for another try.
void SelectionManager::onFail() {
    noInternetPanel->setActive(true);
    callLater(&SelectionManager::DiableNoInternetPanel, 0.5f);
}

void SelectionManager::disablePanel() {
    noInternetPanel->setActive(false);
}
void SelectionManager::DiableNoInternetPanel() {
    noInternetPanel->setActive(false);
}

void SelectionManager::ShowInt() {
    stage::showInterstitial();
}

void SelectionManager::loadSelectedScene(const std::string& sceneName) {
    if (scenes::isAssembling(sceneName)) stage::raiseInterstitialFlag();
    // The timber loader's work scene serves both trucks, so this static flag carries the choice
    // across scene changes. Other scene names leave it unchanged.
    if (sceneName == scenes::kAssemblingDropSide) shwoRedTruckWashingScene = true;
    if (sceneName == scenes::kAssemblingTimberLoader) shwoRedTruckWashingScene = false;
    stage::leaveTo(engine(), sceneName);
}

void SelectionManager::loadMiniGame() {
    stage::loadMiniGame(engine());
}

}  // namespace game
