/*
 * Drives the lives of scene objects and their components, from creation through waking, starting,
 * frames and physics steps to destruction. Attaching a component registers it, and it wakes at
 * once unless its object is inactive or made during a deferral; those wake when activated or when
 * the outermost deferral ends. Script callbacks run through guard, so one that throws costs an
 * error line and not the frame. Destroy requests only mark and queue; the memory goes in the flush
 * at the end of the frame. Callbacks may re-enter nearly all of this, so flags are set before the
 * callback they stand for, and Refs and state are checked again afterwards.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/object_path.h"

namespace engine {

// An unnamed empty scene stands in until the first load, so active_ can be dereferenced without a
// null check.
Engine::Engine() : active_(std::make_unique<Scene>("")), survivors_("(survivors)") {}

Engine::~Engine() {
    tearingDown_ = true;
    pendingScene_.reset();
    destroyScene(*active_);
    destroyScene(survivors_);
    // Callbacks run by the two scene teardowns may have queued more destroys. Those are settled
    // while the modules still exist; a queued Ref whose object has already been freed yields null
    // and is skipped.
    flushDestroyed();
    // Modules go after the objects, whose last callbacks may still use them; newest first.
    while (!modules_.empty())
        modules_.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Objects

Scene& Engine::sceneForNewRoots() {
    // While a scene builder runs, new roots go to the scene under construction, not to the one
    // still being played.
    return building_ ? *building_ : *active_;
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *owned;
    structureChanged();
    // A child copies its parent's scene and activity directly. No callbacks are due for that,
    // because the new object has no components yet.
    if (parent) {
        o.parent_ = parent;
        o.transform_.parentChanged(&parent->transform_);
        o.scene_ = parent->scene_;
        o.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
    } else {
        Scene& s = sceneForNewRoots();
        o.scene_ = &s;
        s.roots.push_back(std::move(owned));
    }
    // The flag makes componentAttached leave this object's components asleep, and the list lets
    // endDeferral find the object to wake it.
    if (deferDepth_ > 0) {
        o.createdDeferred_ = true;
        deferred_.emplace_back(o);
    }
    return o;
}

void Engine::componentAttached(Component& c) {
    structureChanged();
    // The slot is the index push_back is about to fill; removeFromRegistry relies on it to find
    // the component without a search.
    c.registrySlot_ = registry_.size();
    registry_.push_back(&c);
    labelReferences(c);
    for (auto& m : modules_)
        m->componentAdded(c);
    SceneObject& o = c.object();
    // Components left asleep here get onAwake later, from wake when the deferral ends or from
    // refreshActivation when the object becomes active.
    if (o.createdDeferred_ || !o.activeInHierarchy_) return;
    // Set before the callback, so that an onAwake which switches its own object off and on does
    // not wake the component a second time.
    c.awoken_ = true;
    guard(c, "onAwake", [&] { c.onAwake(); });
    // Read afresh, since onAwake may have disabled the component, deactivated its object or
    // destroyed either.
    if (c.enabled_ && o.activeInHierarchy_ && !c.destroyMarked_) deliverEnable(c);
}

// Does nothing when onEnable has already been delivered, so callers need not track it. A component
// enabled, disabled and enabled again before the starts run gets onEnable twice but sits in the
// start queue once, thanks to startQueued_.
void Engine::deliverEnable(Component& c) {
    if (c.enableDelivered_) return;
    c.enableDelivered_ = true;
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.emplace_back(c);
    }
    guard(c, "onEnable", [&] { c.onEnable(); });
}

// Pairs with deliverEnable: a component that never got onEnable, or has had its onDisable since,
// gets nothing. Teardown can therefore call this on each component without asking about its state.
void Engine::deliverDisable(Component& c) {
    if (!c.enableDelivered_) return;
    c.enableDelivered_ = false;
    guard(c, "onDisable", [&] { c.onDisable(); });
}

void Engine::enabledChanged(Component& c) {
    if (!c.awoken_) return;  // not woken yet: the flag is read when it wakes
    if (c.enabled_ && c.object().activeInHierarchy_ && !c.destroyMarked_)
        deliverEnable(c);
    else
        deliverDisable(c);
}

void Engine::activationChanged(SceneObject& o) {
    refreshActivation(o, o.parent_ ? o.parent_->activeInHierarchy_ : true);
}

void Engine::refreshActivation(SceneObject& o, bool parentActive) {
    const bool now = o.active_ && parentActive;
    // Ends the walk where the effective state stays the same. Activating a parent whose child has
    // active_ false computes false for that child, equal to what it had, so nothing below the
    // child is visited.
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    Ref<SceneObject> self(o);
    // An object still under deferral only has its flag updated here; its callbacks wait for wake.
    // Its children are walked all the same.
    if (!o.createdDeferred_) {
        // Index loop: a callback may add components (they get their own lifecycle).
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            if (!self.valid() || o.activeInHierarchy_ != now) return;  // changed by a callback
            Component& c = *o.components_[i];
            if (now) {
                if (!c.awoken_) {
                    c.awoken_ = true;
                    guard(c, "onAwake", [&] { c.onAwake(); });
                }
                if (c.enabled_ && o.activeInHierarchy_ && !c.destroyMarked_) deliverEnable(c);
            } else {
                deliverDisable(c);
            }
        }
    }
    for (SceneObject* child : o.children()) {
        if (!self.valid() || o.activeInHierarchy_ != now) return;
        // A callback may have moved the child under another parent, whose activity then decides
        // instead of this one's.
        if (child->parent_ == &o) refreshActivation(*child, now);
    }
}

void Engine::Deferral::abandon() {
    if (engine_) engine_->endDeferral(false);
    // Cleared so that the destructor does not end the same deferral a second time.
    engine_ = nullptr;
}

Engine::Deferral::~Deferral() {
    if (engine_) engine_->endDeferral(true);
}

void Engine::endDeferral(bool wakeObjects) {
    // Deferrals nest: with two alive, ending the inner one takes the depth from 2 to 1 and wakes
    // nothing.
    if (--deferDepth_ > 0) return;
    std::vector<Ref<SceneObject>> made;
    made.swap(deferred_);
    // Flags are cleared on the whole batch before anything wakes. Otherwise a waking script that
    // adds a component to a later object of the batch would find that object still deferred.
    for (auto& r : made)
        if (SceneObject* o = r.get()) o->createdDeferred_ = false;
    if (!wakeObjects) return;
    for (auto& r : made)
        if (SceneObject* o = r.get())
            if (!o->destroyMarked_ && o->activeInHierarchy_) wake(*o);
}

// Wakes the components of one object whose activeInHierarchy_ is already true, which
// refreshActivation would skip as unchanged. Components a callback has woken meanwhile are not
// woken again, as awoken_ and enableDelivered_ are checked.
void Engine::wake(SceneObject& o) {
    Ref<SceneObject> self(o);
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        if (!self.valid() || !o.activeInHierarchy_) return;
        Component& c = *o.components_[i];
        if (!c.awoken_) {
            c.awoken_ = true;
            guard(c, "onAwake", [&] { c.onAwake(); });
        }
        if (c.enabled_ && o.activeInHierarchy_ && !c.destroyMarked_) deliverEnable(c);
    }
}

// Marks the whole subtree at once, so searches and frame callbacks pass over it for the rest of
// the frame, but queues only the top object. Destroying something below it afterwards does
// nothing, as it already carries the mark.
void Engine::destroy(SceneObject& o) {
    if (o.destroyMarked_) return;
    structureChanged();
    std::function<void(SceneObject&)> mark = [&](SceneObject& x) {
        x.destroyMarked_ = true;
        for (auto& c : x.components_)
            c->destroyMarked_ = true;
        for (auto& ch : x.children_)
            mark(*ch);
    };
    mark(o);
    destroyQueue_.emplace_back(o);
}

void Engine::destroy(Component& c) {
    if (c.destroyMarked_) return;
    c.destroyMarked_ = true;
    structureChanged();
    componentDestroyQueue_.emplace_back(c);
}

void Engine::keepAcrossScenes(SceneObject& o) {
    if (o.scene_ == &survivors_ && !o.parent_) return;
    if (o.parent_) o.setParent(nullptr, true);
    auto& roots = o.scene_->roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == &o; });
    if (it == roots.end()) return;
    // Ownership is taken out of the slot before the erase; erasing a slot that still owned the
    // object would free it.
    std::unique_ptr<SceneObject> owned = std::move(*it);
    roots.erase(it);
    survivors_.roots.push_back(std::move(owned));
    o.setSceneRecursive(&survivors_);
}

// Leaves a null in place of the component instead of erasing it, because the dispatch loops walk
// the registry by index and an erase would shift entries under them. The slot is compared first,
// so a second removal changes nothing.
void Engine::removeFromRegistry(Component& c) {
    if (c.registrySlot_ < registry_.size() && registry_[c.registrySlot_] == &c) {
        registry_[c.registrySlot_] = nullptr;
        registryHoles_ = true;
    }
}

// Tells the modules and empties the registry slots for a whole subtree, parents before children.
// It runs no script callbacks and frees nothing; that is left to the caller.
void Engine::teardown(SceneObject& o) {
    for (auto& c : o.components_) {
        for (auto& m : modules_)
            m->componentDestroyed(*c);
        removeFromRegistry(*c);
    }
    for (auto& m : modules_)
        m->objectDestroyed(o);
    for (auto& ch : o.children_)
        teardown(*ch);
}

void Engine::destroyNow(SceneObject& o) {
    // False means a callback has already freed the object, so `o` must not be touched again.
    if (!destroyCallbacks(o)) return;
    structureChanged();
    // Looked up after the callbacks, which may have moved the object to another parent or scene.
    auto& siblings = o.siblings();
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == &o; });
    if (it != siblings.end()) siblings.erase(it);  // frees the object and its subtree
}

bool Engine::destroyCallbacks(SceneObject& o) {
    Ref<SceneObject> self(o);
    // Held as Refs because any callback below may free objects of the subtree. The whole subtree
    // is disabled before the first onDestroy runs.
    std::vector<Ref<SceneObject>> subtree;
    std::function<void(SceneObject&)> collect = [&](SceneObject& x) {
        subtree.emplace_back(x);
        for (auto& ch : x.children_)
            collect(*ch);
    };
    collect(o);
    for (auto& r : subtree)
        if (SceneObject* x = r.get()) {
            // With the object inactive, a component that a callback adds to it now is registered
            // but not woken.
            x->activeInHierarchy_ = false;
            for (std::size_t i = 0; i < x->components_.size(); ++i)
                deliverDisable(*x->components_[i]);
        }
    for (auto& r : subtree)
        if (SceneObject* x = r.get())
            for (std::size_t i = 0; i < x->components_.size(); ++i) {
                Component& c = *x->components_[i];
                // A component that never woke gets no onDestroy either.
                if (c.awoken_) guard(c, "onDestroy", [&] { c.onDestroy(); });
            }
    if (!self.valid()) return false;
    // Walk again: the callbacks may have added children or components that go too.
    teardown(o);
    return true;
}

void Engine::destroyComponentNow(Component& c) {
    deliverDisable(c);
    if (c.awoken_) guard(c, "onDestroy", [&] { c.onDestroy(); });
    for (auto& m : modules_)
        m->componentDestroyed(c);
    removeFromRegistry(c);
    structureChanged();
    auto& list = c.object().components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

// Roots go here directly, without being marked or queued. If a callback queues a destroy for an
// object that this teardown then frees, the queued Ref is null by the time of the flush.
void Engine::destroyScene(Scene& scene) {
    // Root by root, first to last (and any a callback adds on the way), as destroyNow would. A
    // root that goes leaves an empty slot rather than being erased from the front, which moved
    // every later root each time; walks and lookups skip empty slots, and they are swept once.
    structureChanged();
    std::size_t i = 0;
    while (i < scene.roots.size()) {
        SceneObject* root = scene.roots[i].get();
        if (!root) {
            ++i;
            continue;
        }
        if (destroyCallbacks(*root)) {
            if (scene.roots[i].get() == root) {
                scene.roots[i].reset();  // frees the object and its subtree
                ++i;
                continue;
            }
            // A callback moved it (under another object, into the survivors, elsewhere among
            // the roots): it leaves from there.
            auto& siblings = root->siblings();
            auto it = std::find_if(siblings.begin(), siblings.end(),
                                   [&](auto& p) { return p.get() == root; });
            if (it != siblings.end()) siblings.erase(it);
        }
        // The object is gone from this slot, and what came after it may have moved into it:
        // the slot is looked at again.
    }
    std::erase_if(scene.roots, [](const auto& p) { return !p; });
}

void Engine::flushDestroyed() {
    // Repeats until both queues are empty, since an onDestroy may destroy more. Each queue is
    // swapped into a local list first, so that those additions do not disturb the list being
    // walked.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(componentDestroyQueue_);
        for (auto& r : components)
            if (Component* c = r.get()) destroyComponentNow(*c);
        std::vector<Ref<SceneObject>> objects;
        objects.swap(destroyQueue_);
        for (auto& r : objects)
            if (SceneObject* o = r.get()) destroyNow(*o);
    }
}

void Engine::compactRegistry() {
    if (!registryHoles_) return;
    registry_.erase(std::remove(registry_.begin(), registry_.end(), nullptr), registry_.end());
    // Slots must match the new positions, or removal would miss. [A, null, C] becomes [A, C], and
    // C's slot goes from 2 to 1.
    for (std::size_t i = 0; i < registry_.size(); ++i)
        registry_[i]->registrySlot_ = i;
    registryHoles_ = false;
}

// ---------------------------------------------------------------------------------------------
// Finding

std::vector<SceneObject*> Engine::roots() const {
    std::vector<SceneObject*> out;
    out.reserve(active_->roots.size() + survivors_.roots.size());
    for (auto& r : active_->roots)
        if (r) out.push_back(r.get());
    for (auto& r : survivors_.roots)
        if (r) out.push_back(r.get());
    return out;
}

SceneObject* Engine::find(std::string_view path) const {
    // Namesakes are counted over the active scene's roots and the survivors' as one list, without
    // copying the roots.
    const auto pickRoot = [this](object_path::Step first) -> SceneObject* {
        std::size_t seen = 0;
        for (const Scene* scene : {static_cast<const Scene*>(active_.get()), &survivors_})
            for (const auto& p : scene->roots) {
                SceneObject* o = p.get();
                if (!o || o->destroyMarked_ || o->name() != first.name) continue;
                // Counts from zero across both scenes: with one B among the active roots and two
                // among the survivors, nth 2 is the second survivor.
                if (seen++ == first.nth) return o;
            }
        return nullptr;
    };
    return object_path::find(path, pickRoot, object_path::Destroyed::Skip);
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    forEachObject(
        [&](SceneObject& o) {
            // The walk cannot be stopped early, so later matches are ignored to keep the first.
            if (!found && o.tag() == tag) found = &o;
        },
        false);
    return found;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    forEachObject(
        [&](SceneObject& o) {
            if (o.tag() == tag) out.push_back(&o);
        },
        false);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::loadScene(std::string_view name) {
    // An unknown name returns before pendingScene_ is touched, so an earlier valid request still
    // stands.
    if (!catalogue_.has(name)) {
        log_.error("cannot load scene '" + std::string(name) + "': no such scene");
        return;
    }
    pendingScene_ = std::string(name);
}

void Engine::applySceneChange() {
    if (!pendingScene_) return;
    std::string name = std::move(*pendingScene_);
    // Moving the string out leaves the optional engaged, so it is reset by hand. That happens
    // before the build, so a loadScene called by the builder or a waking script is kept as a new
    // request.
    pendingScene_.reset();
    const SceneBuilder* builder = catalogue_.find(name);
    if (!builder) {
        log_.error("cannot load scene '" + name + "': no such scene");
        return;
    }
    auto scene = std::make_unique<Scene>(name);
    building_ = scene.get();
    // Raised by hand rather than through a Deferral, and matched by exactly one endDeferral on
    // either the failure or the success path.
    ++deferDepth_;
    try {
        (*builder)(*this);
    } catch (const std::exception& e) {
        building_ = nullptr;
        endDeferral(false);
        // The half-built scene is freed on return, so its components must leave the registry and
        // the modules first. The old scene has not been touched and plays on.
        for (auto& root : scene->roots)
            teardown(*root);
        log_.error("scene '" + name + "' failed to load: " + e.what());
        return;
    }
    building_ = nullptr;
    // The old scene goes only once the new one is built. Nothing new wakes until the end, when
    // active_ already points to the new scene, so searches by waking scripts look there.
    destroyScene(*active_);
    active_ = std::move(scene);
    delayedCalls_.dropDead();
    sequences_.dropDead();
    // Before anything wakes, so that a script reading a UI element's world position as it
    // wakes or enables finds its canvas already on the camera.
    for (auto& m : modules_) {
        try {
            m->sceneLoaded(name);
        } catch (const std::exception& e) {
            log_.error(std::string("engine module failed after loading '") + name +
                       "': " + e.what());
        }
    }
    endDeferral(true);
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::runStarts() {
    // Components enabled by an onStart join a fresh queue and are started by this same call.
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(startQueue_);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued_ = false;
            // One disabled before its turn is passed over; since startQueued_ was cleared above,
            // its next enable queues it again.
            if (c->started_ || c->destroyMarked_ || !c->enableDelivered_) continue;
            c->started_ = true;
            guard(*c, "onStart", [&] { c->onStart(); });
        }
    }
}

std::vector<SceneObject*>& Engine::takeWalkStack() const {
    // Each stack is a separate allocation, so adding one for a nested walk does not move the
    // vectors outer walks hold references to. WalkStack's destructor hands them back in reverse
    // order.
    if (walksInProgress_ == walkStacks_.size())
        walkStacks_.push_back(std::make_unique<std::vector<SceneObject*>>());
    std::vector<SceneObject*>& stack = *walkStacks_[walksInProgress_++];
    stack.clear();
    return stack;
}

void Engine::dispatchFrame() {
    // Components added meanwhile start next frame; the registry may grow, so index it afresh.
    const std::size_t n = registry_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = registry_[i];
        // Null slots belong to components freed since the last compaction. Those destroyed by an
        // earlier callback this frame still exist but are already marked.
        if (!c || c->noFrameHook_ || !c->started_ || !c->enableDelivered_ || c->destroyMarked_)
            continue;
        guard(*c, "onFrame", [&] { c->onFrame(); });
    }
}

void Engine::dispatchPhysicsSteps() {
    const int steps = clock_.takePhysicsSteps();
    for (int s = 0; s < steps; ++s) {
        clock_.setInPhysics(true);
        // Taken anew for each step. Starts run after physics in a frame, so a component's first
        // onPhysicsStep comes in a later frame than its onStart.
        const std::size_t n = registry_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = registry_[i];
            if (!c || c->noPhysicsStepHook_ || !c->started_ || !c->enableDelivered_ ||
                c->destroyMarked_)
                continue;
            guard(*c, "onPhysicsStep", [&] { c->onPhysicsStep(); });
        }
        // Every world steps before any trigger is reported.
        for (auto& m : modules_) {
            try {
                m->stepPhysics(Clock::kFixedStep);
            } catch (const std::exception& e) {
                log_.error(std::string("engine physics step failed: ") + e.what());
            }
        }
        for (auto& m : modules_) {
            try {
                m->deliverPhysicsEvents();
            } catch (const std::exception& e) {
                log_.error(std::string("engine physics events failed: ") + e.what());
            }
        }
        clock_.setInPhysics(false);
    }
}

void Engine::runFrame(float unscaledSeconds) {
    clock_.beginFrame(unscaledSeconds);
    auto stage = [this](const char* what, auto&& f) {
        // Indexed because a module added during a call may reallocate the vector. Each module has
        // its own try, so one that throws does not keep the rest from their turn.
        for (std::size_t i = 0; i < modules_.size(); ++i) {
            try {
                f(*modules_[i]);
            } catch (const std::exception& e) {
                log_.error(std::string("engine ") + what + " failed: " + e.what());
            }
        }
    };
    // 1. A scene change asked for in the previous frame.
    applySceneChange();
    // 2. Work from other threads, then input.
    mainThread_.drain(
        [this](const char* what) { log_.error(std::string("posted work failed: ") + what); });
    stage("input", [](Module& m) { m.readInput(); });
    // 3. UI events.
    stage("UI events", [](Module& m) { m.dispatchUiEvents(); });
    // 4. Physics steps.
    dispatchPhysicsSteps();
    // 5. Starts, then every script's frame.
    runStarts();
    dispatchFrame();
    // 6. Delayed calls, then sequences.
    delayedCalls_.runDue();
    sequences_.runDue();
    // 7. Tweens.
    const float dt = clock_.deltaTime();
    stage("tweens", [dt](Module& m) { m.advanceTweens(dt); });
    // 8. Drawing.
    stage("rendering", [](Module& m) { m.render(); });
    // 9. Destruction.
    flushDestroyed();
    // Comes after the flush, which makes the holes, and after the dispatch loops, whose indexes it
    // would upset.
    compactRegistry();
}

void Engine::runFor(float seconds) {
    // Count frames rather than summing floats, so runFor(3.3f) is exactly 198 frames.
    const long frames = std::lround(static_cast<double>(seconds) / Clock::kHeadlessFrame);
    // Rounds to the nearest frame: 0.01 s is 0.6 of a frame and runs one, 0.005 s is 0.3 and runs
    // none. A negative time runs none.
    for (long i = 0; i < frames; ++i)
        runFrame(Clock::kHeadlessFrame);
}

void Engine::reportFault(const Component& c, std::string_view callback,
                         std::string_view what) noexcept {
    // Building the message allocates and may throw. Both this and guard are noexcept, so an
    // exception escaping here would end the program.
    try {
        log_.error(c.typeName() + "." + std::string(callback) + " on '" + c.object().path() +
                   "': " + std::string(what));
    } catch (...) {
        // Out of memory while reporting: nothing more can be done.
    }
}

}  // namespace engine
