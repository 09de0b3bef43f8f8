// The truck carousel: five slots in a ring, the trucks glide one slot forward or backward in
// 1 s; only the truck in the front slot ("Slot_1") can be pressed, and it goes to its
// assembling scene. A locked truck's lock offers a rewarded video that unlocks it for good.
#pragma once

#include <string>
#include <vector>

#include "engine/core/script.h"

namespace game {

class SelectionManager : public engine::Script {
public:
    using Object = engine::Ref<engine::SceneObject>;

    /// The truck now going through the timber loader's work scene is the drop-side truck.
    static inline bool shwoRedTruckWashingScene = false;
    /// Index of the lock whose video offer is open.
    static inline int selectedLock = 0;

    Object fowardButton;
    Object backwardButton;
    Object noInternetPanel;             ///< shown for 0.5 s when no video can be offered or shown
    Object watchVideoPanel;             ///< its buttons call showVideo and closeVideoPanel
    std::vector<Object> slotsOfTrucks;  ///< exactly five, in ring order; one named "Slot_1"
    std::vector<Object> allTrucks;      ///< each with a UI image, a button and TrucksSlots
    std::vector<Object> newSlotsList;   ///< scratch of a turn; empty between turns
    std::vector<Object> newTrucksList;  ///< scratch of a turn, parallel to newSlotsList
    std::vector<Object> loacks;         ///< lock i is a child of its truck, named "i"

    static void describe(engine::ScriptType<SelectionManager>& t);

    void changePosFoward();
    void changePosBackward();
    void enableButton();
    void showWatchVideoPanel();
    void showVideo();
    void closeVideoPanel();
    void onSucess();
    /// Makes the truck of lock `index` pressable, hides the lock and destroys it; false, with
    /// nothing touched, when that lock is not there (out of range, or already removed).
    bool removeLock(int index);
    void onFail();
    void disablePanel();
    void DiableNoInternetPanel();
    void ShowInt();
    void loadSelectedScene(const std::string& sceneName);
    void loadMiniGame();

protected:
    void onStart() override;

private:
    enum class Direction { Forward, Backward };
    void turn(Direction d);
};

}  // namespace game
