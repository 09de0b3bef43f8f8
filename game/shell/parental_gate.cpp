/*
 * Holds back an action until someone reads three digit words and taps the matching keys in order.
 * A request stores its two callbacks and its asker, draws the digits and shows the panel; the key
 * taps then lead to a single closing step that runs one callback or neither. The panel's active
 * flag is the open state, so one question at a time can be pending.
 */
#include "game/shell/parental_gate.h"

#include <algorithm>

#include "engine/content/content.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "game/shell/stage_kit.h"
#include "game/stored_keys.h"

namespace game {

void ParentalGate::describe(engine::ScriptType<ParentalGate>& t) {
    t.field("gatePanel", &ParentalGate::gatePanel)
        .field("prompt", &ParentalGate::prompt)
        .field("progressMarks", &ParentalGate::progressMarks)
        .field("markWaiting", &ParentalGate::markWaiting)
        .field("markDone", &ParentalGate::markDone)
        .method("Key", &ParentalGate::Key)
        .method("Close", &ParentalGate::Close);
}

bool ParentalGate::enabled(const engine::Component& c) {
    return build::read(c.engine().module<engine::Content>(), build::parentalGate);
}

// With the gate switched off, `passed` runs before this returns, so it must not be empty;
// otherwise it runs later, from close. When the scene has no gate, or its gate is already open,
// neither callback is run.
void ParentalGate::ask(engine::Component& asker, std::function<void()> passed,
                       std::function<void()> refused) {
    if (!enabled(asker)) {
        passed();
        return;
    }
    ParentalGate* gate = asker.engine().findObjectOfType<ParentalGate>();
    if (!gate) {
        // Better a button that does nothing than a way out of the game without a grown-up.
        asker.engine().log().error(
            "ParentalGate: the build asks grown-ups first, but this scene has no gate; nothing "
            "was done");
        return;
    }
    gate->open(asker, std::move(passed), std::move(refused));
}

void ParentalGate::onStart() {
    // An asker is already set if another script opened the gate before this one started; hiding
    // the panel then would lose that question.
    if (!asker_) gatePanel->setActive(false);
}

bool ParentalGate::isOpen() const {
    return gatePanel->activeSelf();
}

void ParentalGate::open(engine::Component& asker, std::function<void()> passed,
                        std::function<void()> refused) {
    // A second request is dropped along with its callbacks, and the question on show stays.
    if (isOpen()) return;
    // Three different digits, so that each key is tapped at most once.
    for (int i = 0; i < kDigits; ++i) {
        int digit;
        do {
            // Only the first i entries are searched, so digits left from an earlier question don't
            // count. With 4 and 7 chosen, another 7 is found and drawn again, while a 2 is not
            // found and ends the loop.
            digit = engine().random().range(0, 10);
        } while (std::find(asked_.begin(), asked_.begin() + i, digit) != asked_.begin() + i);
        asked_[static_cast<std::size_t>(i)] = digit;
    }
    tapped_ = 0;
    asker_ = &asker;
    passed_ = std::move(passed);
    refused_ = std::move(refused);
    const std::string words = promptFor(asked_);
    prompt->text = words;
    showProgress();
    gatePanel->setActive(true);
    std::string line = words;
    std::replace(line.begin(), line.end(), '\n', ' ');
    log().info("ParentalGate: opened: " + line);
}

// One wrong tap refuses the whole question. For 4, 7, 2 the right taps raise tapped_ to 1, 2 and
// 3, and the third closes the gate as answered. Closing hides the panel, so the check at the top
// keeps tapped_ from indexing past the last digit.
void ParentalGate::Key(int digit) {
    if (!isOpen()) return;
    stage::click();
    if (digit != asked_[static_cast<std::size_t>(tapped_)]) {
        close(false);
        return;
    }
    ++tapped_;
    showProgress();
    if (tapped_ == kDigits) close(true);
}

void ParentalGate::Close() {
    if (!isOpen()) return;
    stage::click();
    close(false);
}

// Hiding the panel comes first because open refuses while it shows. The stored state is likewise
// cleared before the callback runs; clearing it afterwards would wipe a question that the callback
// had just asked.
void ParentalGate::close(bool answered) {
    gatePanel->setActive(false);
    log().info(answered ? "ParentalGate: answered" : "ParentalGate: closed unanswered");
    // Taken out first: what runs may open the gate again.
    std::function<void()> run = answered ? std::move(passed_) : std::move(refused_);
    // Has to be read before asker_ is cleared. The callbacks may use the asker, so neither runs
    // once it has been destroyed.
    const bool askerAlive = asker_.get() != nullptr;
    passed_ = nullptr;
    refused_ = nullptr;
    asker_ = nullptr;
    if (run && askerAlive) run();
}

void ParentalGate::showProgress() {
    // With two digits tapped, marks 0 and 1 show as done and mark 2 as waiting.
    for (std::size_t i = 0; i < progressMarks.size(); ++i)
        progressMarks[i]->sprite = static_cast<int>(i) < tapped_ ? markDone : markWaiting;
}

const char* ParentalGate::digitWord(int digit) {
    static constexpr const char* kWords[] = {"zero", "one", "two",   "three", "four",
                                             "five", "six", "seven", "eight", "nine"};
    // Outside 0 to 9 the word is empty, which keeps the index within the table.
    return digit >= 0 && digit <= 9 ? kWords[digit] : "";
}

// {4, 7, 2} gives "four, seven, two" on the second line.
std::string ParentalGate::promptFor(const std::array<int, kDigits>& digits) {
    std::string out = "Grown-ups, please tap\n";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0) out += ", ";
        out += digitWord(digits[i]);
    }
    return out;
}

}  // namespace game
