/*
 * Passes a script's requests for delayed calls, sequences, logging and time on to the Engine's
 * services. Most calls hand over the script itself as the owner, so cancelling and stopping can be
 * limited to its own work.
 */
#include "engine/core/script.h"

#include "engine/core/engine.h"

namespace engine {

void Script::callLater(std::string_view method, float seconds) {
    // The method is resolved now, not when the delay ends, so a wrong name or a method that takes
    // an argument is logged at once and nothing is scheduled.
    const MethodInfo* m = typeInfo().findMethod(method);
    if (!m || m->arg != ArgKind::None) {
        log().error("callLater on '" + object().path() + "': no method '" + std::string(method) +
                    "' without argument on " + typeName() +
                    "; known: " + typeInfo().knownMethods());
        return;
    }
    engine().delayedCalls().schedule(*this, *m, seconds);
}

void Script::callLaterByKey(const std::string& key, float seconds) {
    // The key matches only methods listed in the type's table, so a valid member pointer that was
    // never described ends in the error below.
    const MethodInfo* m = typeInfo().findMethodByKey(key);
    if (!m || m->arg != ArgKind::None) {
        log().error("callLater on '" + object().path() + "': a method of " + typeName() +
                    " that its describe does not list without argument; known: " +
                    typeInfo().knownMethods());
        return;
    }
    engine().delayedCalls().schedule(*this, *m, seconds);
}

void Script::cancelCall(std::string_view method) {
    engine().delayedCalls().cancel(*this, method);
}
void Script::cancelAllCalls() {
    engine().delayedCalls().cancelAll(*this);
}
bool Script::isCallPending(std::string_view method) const {
    return engine().delayedCalls().pending(*this, method);
}

SequenceHandle Script::startSequence(Sequence sequence, std::string label) {
    return engine().sequences().start(*this, std::move(sequence), std::move(label));
}
void Script::stopSequence(SequenceHandle handle) {
    // The handle alone selects the sequence; the script is not passed along.
    engine().sequences().stop(handle);
}
void Script::stopAllSequences() {
    engine().sequences().stopAll(*this);
}

Log& Script::log() const {
    return engine().log();
}
const Clock& Script::time() const {
    return engine().clock();
}

}  // namespace engine
