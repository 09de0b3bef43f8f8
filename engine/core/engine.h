// The engine: scenes and their objects, the frame loop, time, delayed calls, sequences, the debug
// log and the modules (input, UI, physics, tweens, audio, rendering...) that fill in the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/module.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"

namespace engine {

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Log& log() { return log_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    SceneCatalogue& scenes() { return catalogue_; }
    DelayedCalls& delayedCalls() { return delayedCalls_; }
    Sequences& sequences() { return sequences_; }
    /// Work posted from other threads (an advertising network's events) runs in step 2.
    MainThreadQueue& mainThread() { return mainThread_; }
    /// The engine-wide random generator (seeded with 1 unless told otherwise).
    Random& random() { return random_; }

    // Scenes.
    /// Loads a scene of the catalogue after the current frame. An unknown name is an error line
    /// and the game stays where it is. A later request in the same frame wins.
    void loadScene(std::string_view name);
    bool sceneChangePending() const { return pendingScene_.has_value(); }
    /// Builds the scene asked for now rather than at the start of the next frame (the window
    /// builds its first scene while the GL driver starts). Nothing when none is asked for.
    void buildPendingScene() { applySceneChange(); }
    /// The name of the scene being played ("" before the first load).
    const std::string& activeSceneName() const { return active_->name; }
    Scene& activeScene() { return *active_; }
    /// Objects marked to survive scene changes.
    Scene& survivors() { return survivors_; }

    // Objects.
    /// A new active object at the origin: a root of the scene being built (or played), or the
    /// last child of `parent`. Outside a build it wakes at once.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// Destroys the object and everything below it at the end of the frame.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    /// Moves a root object (or makes the object a root) into the survivors.
    void keepAcrossScenes(SceneObject& object);

    /// Lifecycle deferred while it lives: objects made meanwhile wake together when the
    /// outermost deferral ends, after their fields are set (scene and prefab building).
    class Deferral {
    public:
        explicit Deferral(Engine& e) : engine_(&e) { ++e.deferDepth_; }
        Deferral(Deferral&& o) noexcept : engine_(o.engine_) { o.engine_ = nullptr; }
        Deferral& operator=(Deferral&&) = delete;
        ~Deferral();
        /// Ends the deferral without waking anything (the build failed; the objects go).
        void abandon();

    private:
        Engine* engine_;
    };
    Deferral deferLifecycle() { return Deferral(*this); }
    bool lifecycleDeferred() const { return deferDepth_ > 0; }

    // Finding objects among the loaded scenes: the active scene, then the survivors.
    /// "/A/B/C" by names from a root; "B#2" stands for the third child named B.
    SceneObject* find(std::string_view path) const;
    /// First object active in the hierarchy with the tag.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    /// Depth first over the loaded scenes; active objects only unless asked. Each object's
    /// children are taken as they stand once it has been visited.
    template <class F>
    void forEachObject(F&& visit, bool includeInactive) const;
    /// The loaded scenes' roots: the active scene's, then the survivors'.
    std::vector<SceneObject*> roots() const;

    // The frame.
    /// Runs one frame of `unscaledSeconds` real time (headless runs: 1/60 s).
    void runFrame(float unscaledSeconds = Clock::kHeadlessFrame);
    /// Runs frames for `seconds` of real time at 60 frames per second.
    void runFor(float seconds);

    // Modules.
    template <class M, class... Args>
    M& addModule(Args&&... args);
    template <class M>
    M* findModule() const;
    /// The module of that type; throws std::logic_error when it was never added.
    template <class M>
    M& module() const;
    /// Every module that also implements the interface I (for example PointerPicker).
    template <class I>
    std::vector<I*> modulesImplementing() const;

    /// Runs a script callback; a MissingReference or other exception becomes one error line
    /// naming the script, the callback and what went wrong. Returns whether it ran cleanly.
    template <class F>
    bool guard(const Component& c, std::string_view callback, F&& f) noexcept;

    /// Counts the changes to the hierarchy and to which components objects hold (an object made,
    /// moved under another or destroyed, a component added or destroyed): a lookup up the
    /// hierarchy noted at one count holds while the count stays (RectTransform's parent).
    std::uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() { ++structureVersion_; }

    /// Called by SceneObject and Component when their state changes.
    void componentAttached(Component& c);
    void activationChanged(SceneObject& root);
    void enabledChanged(Component& c);

private:
    void reportFault(const Component& c, std::string_view callback, std::string_view what) noexcept;
    void applySceneChange();
    void runStarts();
    void dispatchFrame();
    void dispatchPhysicsSteps();
    void flushDestroyed();
    void compactRegistry();
    void endDeferral(bool wake);
    void wake(SceneObject& object);
    void deliverEnable(Component& c);
    void deliverDisable(Component& c);
    void refreshActivation(SceneObject& object, bool parentActive);
    void destroyNow(SceneObject& object);
    /// destroyNow up to freeing the object: disables, onDestroy callbacks, modules told. False
    /// when a callback destroyed the object meanwhile.
    bool destroyCallbacks(SceneObject& object);
    void destroyComponentNow(Component& c);
    void teardown(SceneObject& object);
    void removeFromRegistry(Component& c);
    void destroyScene(Scene& scene);
    Scene& sceneForNewRoots();

    Log log_;
    Clock clock_;
    SceneCatalogue catalogue_;
    DelayedCalls delayedCalls_{*this};
    Sequences sequences_{*this};
    MainThreadQueue mainThread_;
    Random random_;

    std::unique_ptr<Scene> active_;
    Scene survivors_;
    Scene* building_ = nullptr;
    std::optional<std::string> pendingScene_;

    std::vector<Component*> registry_;  // every live component, in creation order
    bool registryHoles_ = false;
    std::uint64_t structureVersion_ = 0;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<Ref<SceneObject>> deferred_;  // made during a deferral, in creation order
    int deferDepth_ = 0;
    bool tearingDown_ = false;

    // forEachObject's stacks, one for each walk in progress (walks nest when a visit walks).
    struct WalkStack {
        explicit WalkStack(const Engine& e) : engine(e), stack(e.takeWalkStack()) {}
        ~WalkStack() { --engine.walksInProgress_; }
        WalkStack(const WalkStack&) = delete;
        WalkStack& operator=(const WalkStack&) = delete;
        const Engine& engine;
        std::vector<SceneObject*>& stack;
    };
    std::vector<SceneObject*>& takeWalkStack() const;
    mutable std::vector<std::unique_ptr<std::vector<SceneObject*>>> walkStacks_;
    mutable std::size_t walksInProgress_ = 0;

    std::vector<std::unique_ptr<Module>> modules_;
    std::unordered_map<std::type_index, Module*> modulesByType_;
};

template <class F>
void Engine::forEachObject(F&& visit, bool includeInactive) const {
    // An explicit stack, next object on top: no copy of every child list, no recursion. The
    // stack is kept for the next walk (a walk inside a visit takes another), so that a frame's
    // walks allocate nothing once warm.
    WalkStack borrowed(*this);
    std::vector<SceneObject*>& stack = borrowed.stack;
    stack.reserve(active_->roots.size() + survivors_.roots.size() + 16);
    // A scene being torn down has empty slots where its first roots were.
    for (auto it = survivors_.roots.rbegin(); it != survivors_.roots.rend(); ++it)
        if (*it) stack.push_back(it->get());
    for (auto it = active_->roots.rbegin(); it != active_->roots.rend(); ++it)
        if (*it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject& o = *stack.back();
        stack.pop_back();
        if (o.destroyMarked_ || (!includeInactive && !o.activeInHierarchy_)) continue;
        visit(o);
        for (auto it = o.children_.rbegin(); it != o.children_.rend(); ++it)
            stack.push_back(it->get());
    }
}

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    forEachObject(
        [&](SceneObject& o) {
            if (!found)
                if (T* t = o.find<T>()) found = t;
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    forEachObject(
        [&](SceneObject& o) {
            for (T* t : o.findAll<T>())
                out.push_back(t);
        },
        includeInactive);
    return out;
}

template <class M, class... Args>
M& Engine::addModule(Args&&... args) {
    auto m = std::make_unique<M>(*this, std::forward<Args>(args)...);
    M& ref = *m;
    modulesByType_[typeid(M)] = m.get();
    modules_.push_back(std::move(m));
    return ref;
}

template <class M>
M* Engine::findModule() const {
    auto it = modulesByType_.find(typeid(M));
    return it == modulesByType_.end() ? nullptr : static_cast<M*>(it->second);
}

template <class M>
M& Engine::module() const {
    if (M* m = findModule<M>()) return *m;
    throw std::logic_error("engine module " + detail::unqualifiedTypeName(typeid(M)) +
                           " was not added");
}

template <class I>
std::vector<I*> Engine::modulesImplementing() const {
    std::vector<I*> out;
    for (const auto& m : modules_)
        if (auto* i = dynamic_cast<I*>(m.get())) out.push_back(i);
    return out;
}

template <class F>
bool Engine::guard(const Component& c, std::string_view callback, F&& f) noexcept {
    try {
        f();
        return true;
    } catch (const MissingReference& e) {
        reportFault(c, callback, std::string("missing reference: ") + e.what());
    } catch (const std::exception& e) {
        reportFault(c, callback, e.what());
    } catch (...) {
        reportFault(c, callback, "unknown exception");
    }
    return false;
}

}  // namespace engine
