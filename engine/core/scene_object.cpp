/*
 * Keeps the object tree in order and routes work to the components on each object. Each object is
 * owned by one list, its parent's children or its scene's roots, and siblings() picks that list
 * for reparenting and reordering. Changes to the active flag, the parent or the component list are
 * passed on to the engine. Lookups by name or type, and send, skip what is marked for destruction.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    // Keeps the layer usable as a bit number in a mask: 40 becomes 31, and -1 becomes 0.
    layer_ = std::clamp(layer, 0, 31);
}

void SceneObject::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    engine_.activationChanged(*this);
}

SceneObject& SceneObject::child(std::size_t index) const {
    if (index >= children_.size())
        throw MissingReference("child " + std::to_string(index) + " of '" + path() + "' (it has " +
                               std::to_string(children_.size()) + ")");
    return *children_[index];
}

// Skips marked children, while child() and children() still include them.
SceneObject* SceneObject::findChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name && !c->destroyMarked_) return c.get();
    return nullptr;
}

std::vector<SceneObject*> SceneObject::children() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (const auto& c : children_)
        out.push_back(c.get());
    return out;
}

// Chosen by the current parent_, so a caller must fetch the list before changing parent_. A root
// needs scene_ to be set.
std::vector<std::unique_ptr<SceneObject>>& SceneObject::siblings() const {
    return parent_ ? parent_->children_ : scene_->roots;
}

bool SceneObject::isChildOf(const SceneObject& ancestor) const {
    for (SceneObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void SceneObject::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_)
        c->setSceneRecursive(scene);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // isChildOf does not count the object itself, so that case is tested apart. Either one would
    // make an ownership cycle cut off from the scene.
    if (newParent && (newParent == this || newParent->isChildOf(*this))) {
        engine_.log().error("cannot put '" + path() + "' under its own descendant '" +
                            newParent->path() + "'");
        return;
    }
    // Read before the parent changes, since these values are derived through the old parent.
    const Vec3 worldPosition = transform_.position();
    const Vec3 worldAngles = transform_.eulerAngles();
    const Vec3 worldScale = transform_.lossyScale();

    auto& from = siblings();
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    // Takes ownership first, so that erasing the emptied slot does not destroy this object.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    engine_.structureChanged();
    transform_.parentChanged(newParent ? &newParent->transform_ : nullptr);
    if (newParent) {
        newParent->children_.push_back(std::move(self));
        setSceneRecursive(newParent->scene_);
    } else {
        scene_->roots.push_back(std::move(self));
    }

    if (keepWorld) {
        transform_.setPosition(worldPosition);
        transform_.setEulerAngles(worldAngles);
        Vec3 parentScale = newParent ? newParent->transform_.lossyScale() : Vec3{1, 1, 1};
        // Divides the parent's scale out: world 6 under parent 2 gives local 3. Under a parent
        // scale of 0 the old local value stays.
        auto keep = [](float world, float parent, float old) {
            return parent != 0 ? world / parent : old;
        };
        Vec3 old = transform_.localScale();
        transform_.setLocalScale({keep(worldScale.x, parentScale.x, old.x),
                                  keep(worldScale.y, parentScale.y, old.y),
                                  keep(worldScale.z, parentScale.z, old.z)});
    }
    // The new ancestors may differ in activity even though active_ is unchanged.
    engine_.activationChanged(*this);
}

int SceneObject::siblingIndex() const {
    const auto& list = siblings();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void SceneObject::setSiblingIndex(int index) {
    auto& list = siblings();
    const int from = siblingIndex();
    // The index is the final position: moving A to 2 in A B C D leaves B C D after the erase, then
    // B C A D.
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    std::unique_ptr<SceneObject> self = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
}

void SceneObject::setAsLastSibling() {
    setSiblingIndex(static_cast<int>(siblings().size()) - 1);
}

std::string SceneObject::path() const {
    std::string p = "/" + name_;
    for (SceneObject* a = parent_; a; a = a->parent_)
        p = "/" + a->name_ + p;
    return p;
}

Component* SceneObject::find(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->destroyMarked_ && type.isInstance(*c)) return c.get();
    return nullptr;
}

Component& SceneObject::attach(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component& c = *component;
    // The owner and type are filled in before the engine is told of the component.
    c.object_ = this;
    c.type_ = &type;
    components_.push_back(std::move(component));
    engine_.componentAttached(c);
    return c;
}

int SceneObject::send(std::string_view method, const MethodArg& arg) {
    int reached = 0;
    // Goes by index and rereads the size, because a called method may attach components and
    // reallocate the vector.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyMarked_) continue;
        const MethodInfo* m = c->typeInfo().findMethod(method);
        if (!m) continue;
        ++reached;
        engine_.guard(*c, method, [&] { m->invoke(*c, arg); });
    }
    return reached;
}

}  // namespace engine
