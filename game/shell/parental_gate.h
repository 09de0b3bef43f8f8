// The grown-ups' gate in front of everything that leaves the game or changes what a grown-up
// decided: three digits written as words, to be tapped on a keypad of digit pictures. A new set is
// drawn each time it opens; a wrong key, the close button or a tap beside the panel closes it
// without a word. Whether the build has the gate at all is the build setting "parentalGate".
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/script.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class ParentalGate : public engine::Script {
public:
    /// Digits asked each time the gate opens.
    static constexpr int kDigits = 3;

    engine::Ref<engine::SceneObject> gatePanel;  ///< backdrop and panel; inactive while closed
    engine::Ref<engine::Text> prompt;            ///< shows the words of the digits to tap
    /// One mark per digit asked, in order: shows `markDone` once that digit is tapped.
    std::vector<engine::Ref<engine::Image>> progressMarks;
    engine::Sprite markWaiting;
    engine::Sprite markDone;

    static void describe(engine::ScriptType<ParentalGate>& t);

    /// Runs `passed` once a grown-up has answered the gate of the asker's scene, at once when
    /// the build has no gate. `refused` (may be empty) runs when the gate closes unanswered.
    /// With the gate on and none in the loaded scenes, nothing runs and an error line says so.
    /// Neither runs if the asker is gone by then.
    static void ask(engine::Component& asker, std::function<void()> passed,
                    std::function<void()> refused = {});
    /// Whether the build asks grown-ups first ("parentalGate" in the build settings, on unless
    /// it says false).
    static bool enabled(const engine::Component& c);

    /// Opens with a new set of digits; a gate already open keeps its question and its caller.
    void open(engine::Component& asker, std::function<void()> passed,
              std::function<void()> refused);
    bool isOpen() const;
    /// The digits asked now, in the order to tap them.
    const std::array<int, kDigits>& asked() const { return asked_; }

    /// A key of the keypad: the next digit, or a wrong one that closes the gate.
    void Key(int digit);
    /// The close button and the backdrop: closes unanswered.
    void Close();

    /// "zero" .. "nine".
    static const char* digitWord(int digit);
    /// The prompt for a set of digits: "Grown-ups, please tap\nseven, two, five".
    static std::string promptFor(const std::array<int, kDigits>& digits);

protected:
    void onStart() override;

private:
    void close(bool answered);
    void showProgress();

    std::array<int, kDigits> asked_{};
    int tapped_ = 0;
    engine::Ref<engine::Component> asker_;
    std::function<void()> passed_;
    std::function<void()> refused_;
};

}  // namespace game
