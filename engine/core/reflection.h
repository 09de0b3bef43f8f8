// Run-time descriptions of component and script types: their public fields (statics included) and
// the methods that content, delayed calls, tween completions, buttons and scenarios reach by name.
// Each type declares its table next to the class:
//
//   void LoadingManager::describe(ScriptType<LoadingManager>& t) {
//       t.field("loadingPanel", &LoadingManager::loadingPanel)
//        .method("ScaleTruck", &LoadingManager::ScaleTruck);
//   }
//
// The builders live in describe.h; this header holds the data they produce.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

namespace engine {

class Component;
class SceneObject;
struct TypeInfo;
struct RecordInfo;
struct EnumInfo;

/// A name that is not in a table, or a value of the wrong kind for a field or method.
class ReflectionError : public std::runtime_error {
public:
    explicit ReflectionError(const std::string& what) : std::runtime_error(what) {}
};

enum class ValueKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Color,
    Enum,
    Sprite,
    Clip,
    ObjectRef,     ///< Ref<SceneObject>
    ComponentRef,  ///< Ref<SomeComponent>
    List,          ///< std::vector of any kind
    Record,        ///< a plain struct with its own field table
    Binding,       ///< a UI event binding (binding.h)
};

/// How a field's value is stored, and the type-erased operations to reach it.
struct TypeDesc {
    ValueKind kind;
    std::string name;  ///< readable: "int", "Ref<Image>", "list<SceneObject>"
    // ComponentRef: the component type (a function, so that types may refer to each other).
    const TypeInfo& (*componentType)() = nullptr;
    // List: element type and vector operations.
    const TypeDesc* element = nullptr;
    std::size_t (*size)(const void* list) = nullptr;
    void (*resize)(void* list, std::size_t n) = nullptr;
    void* (*at)(void* list, std::size_t i) = nullptr;
    // Record and Enum tables.
    const RecordInfo& (*record)() = nullptr;
    const EnumInfo& (*enumeration)() = nullptr;
    // ObjectRef / ComponentRef: the object referred to (or null), assignment from an object (false
    // when it lacks the component), and naming the reference for MissingReference messages.
    SceneObject* (*refTarget)(const void* ref) = nullptr;
    bool (*refAssign)(void* ref, SceneObject* target) = nullptr;
    void (*refLabel)(void* ref, const char* label) = nullptr;
    // Enum: read and write the value as an integer.
    int (*enumGet)(const void* value) = nullptr;
    void (*enumSet)(void* value, int v) = nullptr;
};

struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    bool isStatic = false;
    /// Address of the field. `owner` is the Component* for component types and the record's own
    /// address for records; statics ignore it.
    std::function<void*(void* owner)> address;
    /// Statics: puts back the value the field had when the type was described.
    std::function<void()> resetStatic;

    void* in(Component& c) const;
    const void* in(const Component& c) const;
};

enum class ArgKind { None, Text, Int, Float, Bool };
using MethodArg = std::variant<std::monostate, std::string, int, float, bool>;
const char* argKindName(ArgKind k);
ArgKind argKindOf(const MethodArg& a);

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    /// Calls the method; throws ReflectionError when the argument is of another kind.
    std::function<void(Component&, const MethodArg&)> invoke;
    /// The member function it calls, as bytes tagged with its type (see methodKey), so that code
    /// can name a method by its pointer and still reach the by-name table.
    std::string key;
};

/// The identity of a member function pointer: its type and its bytes.
template <class F>
requires std::is_member_function_pointer_v<F> std::string methodKey(F fn) {
    std::string key = typeid(F).name();
    key += '|';
    key.append(reinterpret_cast<const char*>(&fn), sizeof fn);
    return key;
}

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* findField(std::string_view name) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    const std::string* nameOf(int value) const;
    const int* valueOf(std::string_view name) const;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    /// Adds a new component of this type to an object; null for types that cannot be created.
    Component& (*create)(SceneObject&) = nullptr;
    /// Whether a component is of this type or derived from it.
    bool (*isInstance)(const Component&) = nullptr;

    /// Own fields first, then the base type's.
    const FieldInfo* findField(std::string_view name) const;
    const MethodInfo* findMethod(std::string_view name) const;
    /// The method described for that member function pointer (methodKey), own methods first.
    const MethodInfo* findMethodByKey(std::string_view key) const;
    /// Throws ReflectionError("no method 'ShowInts' on MainManager; known: ShowInt, ...").
    const MethodInfo& requireMethod(std::string_view name) const;
    const FieldInfo& requireField(std::string_view name) const;
    std::string knownMethods() const;
    std::string knownFields() const;
    /// Every field, the base type's first.
    std::vector<const FieldInfo*> allFields() const;
};

/// The process-wide catalogue of component and script types by name.
class TypeCatalogue {
public:
    static TypeCatalogue& global();
    /// Registers a type under its name; registering the same type again is harmless, another type
    /// under a taken name is a ReflectionError.
    void add(const TypeInfo& info);
    const TypeInfo* find(std::string_view name) const;
    /// Throws ReflectionError("unknown component type 'X'; known: ...").
    const TypeInfo& require(std::string_view name) const;
    std::vector<std::string> names() const;
    /// Puts every static field of the registered types back to the value it had when its type
    /// was described (between two runs of the game in one process).
    void resetStatics() const;

private:
    std::map<std::string, const TypeInfo*, std::less<>> types_;
};

template <class T>
const TypeInfo& typeInfo();  // defined in describe.h, which its callers include
/// The by-name table builder of a type (describe.h); scripts call it ScriptType.
template <class T>
class Type;
template <class T>
using ScriptType = Type<T>;
/// The builders of plain records and of enumerations (describe.h).
template <class R>
class RecordType;
template <class E>
class EnumType;

/// Gives every reference field of the component (and of its lists) its field name, so that a
/// MissingReference says which field was empty.
void labelReferences(Component& c);

namespace detail {
std::string unqualifiedTypeName(const std::type_info& t);
}

}  // namespace engine
