/*
 * Ties the game's scripts to the engine: it registers their types, describes the game to the
 * scenario runner and returns process-wide state to its launch values. Registration also hands the
 * adverts their grown-up check, so it belongs before any scene runs. The reset goes through the
 * same type catalogue for described statics and calls the advert classes directly for the rest.
 */
#include "game/register_game.h"

#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "game/ads/admob_mediation.h"
#include "game/ads/ads_calling_script.h"
#include "game/ads/concent_and_policy.h"
#include "game/ads/mob_ads_network.h"
#include "game/ads/rewarded_video.h"
#include "game/ads/shell_link.h"
#include "game/effects/indicator_manager.h"
#include "game/effects/scroll_background.h"
#include "game/effects/sprite_changer.h"
#include "game/effects/tyres_rotater.h"
#include "game/effects/ui_animator.h"
#include "game/effects/viberator.h"
#include "game/minigames/ball_trigger_enter.h"
#include "game/minigames/mini_game1_manager.h"
#include "game/minigames/mini_game2_manager.h"
#include "game/minigames/tile_hit_sound.h"
#include "game/minigames/trigger_enter_house.h"
#include "game/preparation/assembling_manager.h"
#include "game/preparation/bubbles_spray_controller.h"
#include "game/preparation/drag1.h"
#include "game/preparation/fuel_refilling_manager.h"
#include "game/preparation/parts_placer_controller.h"
#include "game/preparation/washing_manager.h"
#include "game/preparation/water_pipe_controller.h"
#include "game/shell/exit_pop_up.h"
#include "game/shell/loading_manager.h"
#include "game/shell/main_manager.h"
#include "game/shell/parental_gate.h"
#include "game/shell/scene_flow.h"
#include "game/shell/selection_manager.h"
#include "game/shell/setting_panel_gernal_script.h"
#include "game/shell/sound_manager.h"
#include "game/shell/trucks_slots.h"
#include "game/work/cement_filer_manager.h"
#include "game/work/hydrolic_hammer_manager.h"
#include "game/work/hydrolic_hammer_trigger.h"
#include "game/work/road_roller_manager.h"
#include "game/work/roller_trigger_enter.h"
#include "game/work/timber_loader_manager.h"
#include "game/work/tree_cutting_machine_controller.h"
#include "game/work/truck_trigger.h"

namespace game {

// Each script type that content names needs its own line here, since nothing collects the types
// automatically. A new script therefore takes an include above, a describe of its own and a
// registerType call.
void registerGameTypes() {
    // The adverts sit below the shell: the shell's gate answers their questions to grown-ups.
    linkGrownUpCheck(&ParentalGate::ask);
    engine::registerType<MainManager>();
    engine::registerType<SoundManager>();
    engine::registerType<LoadingManager>();
    engine::registerType<SettingPanelGernalScript>();
    engine::registerType<ExitPopUp>();
    engine::registerType<ParentalGate>();
    engine::registerType<MobAdsNetwork>();
    engine::registerType<AdmobMediation>();
    engine::registerType<RewardedVideo>();
    engine::registerType<AdsCallingScript>();
    engine::registerType<ConcentAndPolicy>();
    engine::registerType<UIAnimator>();
    engine::registerType<IndicatorManager>();
    engine::registerType<SpriteChanger>();
    engine::registerType<Viberator>();
    engine::registerType<ViberateObj>();
    engine::registerType<ScrollBackGround>();
    engine::registerType<TyresRotater>();
    engine::registerType<SelectionManager>();
    engine::registerType<TrucksSlots>();
    engine::registerType<AssemblingManager>();
    engine::registerType<PartsPlacerController>();
    engine::registerType<MiniGame1Manager>();
    engine::registerType<TriggerEnterHouse>();
    engine::registerType<TileHitSound>();
    engine::registerType<FuelRefillingManager>();
    engine::registerType<MiniGame2Manager>();
    engine::registerType<BallTriggerEnter>();
    engine::registerType<CementFilerManager>();
    engine::registerType<HydrolicHammerManager>();
    engine::registerType<HydrolicHammerTrigger>();
    engine::registerType<RoadRollerManager>();
    engine::registerType<RollerTriggerEnter>();
    engine::registerType<TimberLoaderManager>();
    engine::registerType<TreeCuttingMachineController>();
    engine::registerType<TruckTrigger>();
    engine::registerType<WashingManager>();
    engine::registerType<BubblesSprayController>();
    engine::registerType<Drag1>();
    engine::registerType<WaterPipeController>();
}

// The returned value holds no engine: loadScene is handed one at each call and captures nothing,
// so the same description can serve several runs.
engine::ScenarioGame scenarioGame() {
    engine::ScenarioGame g;
    // These are plain strings that the compiler can't check against the sound manager, so a rename
    // there has to be repeated here by hand.
    g.soundService = "SoundManager";
    g.soundInstance = "instance";
    // The returned text is the outcome: empty means the scene was opened, anything else is the
    // message for the scenario's author.
    g.loadScene = [](engine::Engine& e, const std::string& scene) -> std::string {
        // A scene must be both in the game's own list and present in the engine's scenes. A name
        // that fails either test gives the message and leaves the current scene, its sounds and
        // the stored next scene untouched.
        if (!scenes::isKnown(scene) || !e.scenes().has(scene))
            return "'" + scene + "' is not a scene of the game";
        // Going through openScene leaves the same state as a real passage between scenes, with the
        // machine loops stopped and the time scale at 1, where a bare load would carry over what
        // the last scene had set.
        LoadingManager::openScene(e, scene);
        return "";
    };
    return g;
}

// Covers statics only; objects in a loaded scene keep their fields. MainManager's three shared
// statics are described, so they are reset by the catalogue: no next scene, no advert due and the
// music marked as not started, which lets the next menu start it again.
void resetStatics() {
    // Every static a describe lists, back to its initial value.
    engine::TypeCatalogue::global().resetStatics();
    // The advert objects are not fields content can name.
    MobAdsNetwork::resetStatics();
    // Like the call before it, this is a separate step because the catalogue can't reach these
    // statics; another class with undescribed statics would need its own line here.
    RewardedVideo::resetStatics();
}

}  // namespace game
