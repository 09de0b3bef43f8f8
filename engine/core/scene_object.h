// An object placed in a scene: name, tag, layer, active flag, transform, components and children.
// Objects own their children; everything else refers to objects through Ref.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"

namespace engine {

class Engine;
struct Scene;

class SceneObject : public Trackable {
public:
    /// Objects are made by Engine::createObject.
    SceneObject(Engine& engine, std::string name);
    ~SceneObject() override;

    Engine& engine() const { return engine_; }
    /// The scene that holds this object's root.
    Scene* scene() const { return scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    /// Layer number 0..31; layer masks have bit (1 << layer) set.
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating wakes and enables components; deactivating disables them, also below.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    /// Child by index; throws MissingReference when there is no such child.
    SceneObject& child(std::size_t index) const;
    /// First direct child with that name, or null.
    SceneObject* findChild(std::string_view name) const;
    /// Snapshot of the children in sibling order.
    std::vector<SceneObject*> children() const;
    /// Moves under a new parent (null: a root of the same scene) at the end of its children.
    /// keepWorld keeps the world position, rotation and (as far as it can) scale.
    void setParent(SceneObject* parent, bool keepWorld = true);
    bool isChildOf(const SceneObject& ancestor) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    /// Makes this the last child of its parent, drawn above its siblings.
    void setAsLastSibling();
    /// "/Root/Child/Grandchild".
    std::string path() const;

    // Components.
    /// Adds a component of type T; the file that calls it includes describe.h, which builds T's
    /// by-name table.
    template <class T>
    T& add();
    Component& add(const TypeInfo& type) { return type.create(*this); }
    /// First component of that type (or derived), or null.
    template <class T>
    T* find() const;
    Component* find(const TypeInfo& type) const;
    /// First component of that type; throws MissingReference when there is none.
    template <class T>
    T& get() const;
    template <class T>
    std::vector<T*> findAll() const;
    /// This object's and its descendants' components of that type, depth first.
    template <class T>
    std::vector<T*> findInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls the named method on every script of this object that has one; returns how many.
    int send(std::string_view method, const MethodArg& arg = {});

    bool markedForDestroy() const { return destroyMarked_; }

    /// Adds a component made elsewhere (the typed add<T> is the usual way).
    Component& attach(std::unique_ptr<Component> component, const TypeInfo& type);

private:
    friend class Engine;
    friend class Transform;  // marks the world matrices below a moved object stale

    std::vector<std::unique_ptr<SceneObject>>& siblings() const;
    void setSceneRecursive(Scene* scene);

    Engine& engine_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroyMarked_ = false;
    bool createdDeferred_ = false;  // made while lifecycle was deferred; woken when it ends
    Transform transform_{*this};
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T& SceneObject::add() {
    auto c = std::make_unique<T>();
    T& ref = *c;
    attach(std::move(c), typeInfo<T>());
    return ref;
}

template <class T>
T* SceneObject::find() const {
    for (const auto& c : components_)
        if (!c->destroyMarked_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T& SceneObject::get() const {
    if (T* t = find<T>()) return *t;
    throw MissingReference("no " + detail::unqualifiedTypeName(typeid(T)) + " on '" + path() + "'");
}

template <class T>
std::vector<T*> SceneObject::findAll() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroyMarked_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
std::vector<T*> SceneObject::findInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : findAll<T>())
        out.push_back(t);
    for (const auto& ch : children_)
        for (T* t : ch->findInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

}  // namespace engine
