// Builders for the by-name tables of reflection.h: Type<T> (alias ScriptType<T>) for components
// and scripts, RecordType<R> for plain records kept in fields, EnumType<E> for enumerations.
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/binding.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace engine {

// Fills an EnumInfo with name and value pairs. enumInfo passes one to the enum's describeEnum, and
// value returns the builder so that calls can be chained.
template <class E>
class EnumType {
public:
    explicit EnumType(EnumInfo& info) : info_(info) {}
    EnumType& value(std::string name, E v) {
        // Values are held as int, the same form enumGet and enumSet exchange.
        info_.values.emplace_back(std::move(name), static_cast<int>(v));
        return *this;
    }

private:
    EnumInfo& info_;
};

template <class R>
class RecordType;
template <class T>
class Type;

// Declared ahead of makeDesc because the two call each other: a list's descriptor needs that of
// its element.
template <class M>
const TypeDesc& typeDesc();

namespace detail {

// Recognises a std::vector with any allocator and exposes its element type, from which makeDesc
// builds the list functions.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

// Met when a describeEnum taking EnumType<E>& can be called. Argument-dependent lookup also
// searches the enum's own namespace, so the function can sit beside the enum.
template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires(EnumType<E>& t) {
    describeEnum(t);
};

template <class R>
concept DescribedRecord = std::is_class_v<R> && requires(RecordType<R>& t) {
    R::describe(t);
};

// Tested against Type<T> exactly. A describe inherited from a base and taking Type<Base>& does not
// match, so a derived type without its own describe gets no members from it.
template <class T>
concept DescribedType = requires(Type<T>& t) {
    T::describe(t);
};

// The table is built on first use and then lives as long as the program, so its address can be
// kept.
template <class E>
const EnumInfo& enumInfo() {
    static const EnumInfo info = [] {
        EnumInfo i;
        i.name = unqualifiedTypeName(typeid(E));
        EnumType<E> t(i);
        describeEnum(t);
        return i;
    }();
    return info;
}

template <class R>
const RecordInfo& recordInfo();

// Chooses the descriptor at compile time from the field's C++ type. The stored functions take
// void* and cast it straight back to M or its Ref, so a caller must pass the address of a value of
// exactly the described type.
template <class M>
TypeDesc makeDesc() {
    TypeDesc d{};
    if constexpr (std::is_same_v<M, bool>) {
        d.kind = ValueKind::Bool, d.name = "bool";
    } else if constexpr (std::is_same_v<M, int>) {
        d.kind = ValueKind::Int, d.name = "int";
    } else if constexpr (std::is_same_v<M, float>) {
        d.kind = ValueKind::Float, d.name = "float";
    } else if constexpr (std::is_same_v<M, std::string>) {
        d.kind = ValueKind::String, d.name = "text";
    } else if constexpr (std::is_same_v<M, Vec2>) {
        d.kind = ValueKind::Vec2, d.name = "vector2";
    } else if constexpr (std::is_same_v<M, Vec3>) {
        d.kind = ValueKind::Vec3, d.name = "vector3";
    } else if constexpr (std::is_same_v<M, Color>) {
        d.kind = ValueKind::Color, d.name = "colour";
    } else if constexpr (std::is_same_v<M, Sprite>) {
        d.kind = ValueKind::Sprite, d.name = "sprite";
    } else if constexpr (std::is_same_v<M, AudioClip>) {
        d.kind = ValueKind::Clip, d.name = "clip";
    } else if constexpr (std::is_same_v<M, Binding>) {
        d.kind = ValueKind::Binding, d.name = "binding";
    } else if constexpr (IsRef<M>::value) {
        using T = typename IsRef<M>::Target;
        // Gives the scene object behind either sort of reference: the object itself, or the one a
        // component is attached to. An empty reference gives null.
        d.refTarget = [](const void* r) -> SceneObject* {
            auto* t = static_cast<const Ref<T>*>(r)->get();
            if constexpr (std::is_same_v<T, SceneObject>)
                return t;
            else
                return t ? &t->object() : nullptr;
        };
        d.refLabel = [](void* r, const char* label) {
            auto& ref = *static_cast<Ref<T>*>(r);
            // The first label stays; later ones are ignored.
            if (!ref.label()) ref.setLabel(label);
        };
        if constexpr (std::is_same_v<T, SceneObject>) {
            d.kind = ValueKind::ObjectRef, d.name = "object";
            d.refAssign = [](void* r, SceneObject* o) {
                *static_cast<Ref<T>*>(r) = o;
                return true;
            };
        } else {
            static_assert(std::is_base_of_v<Component, T>, "Ref fields hold objects or components");
            d.kind = ValueKind::ComponentRef;
            // Stores the function's address instead of calling it. Two components with Ref fields
            // to each other would otherwise re-enter a typeInfo static that is still being
            // initialised.
            d.componentType = &typeInfo<T>;
            d.name = "Ref<" + unqualifiedTypeName(typeid(T)) + ">";
            d.refAssign = [](void* r, SceneObject* o) {
                auto& ref = *static_cast<Ref<T>*>(r);
                if (!o) {
                    ref = nullptr;
                    return true;
                }
                // An object without a T gives false and leaves the reference as it was, whereas a
                // null object clears it and counts as success.
                T* c = o->find<T>();
                if (!c) return false;
                ref = c;
                return true;
            };
        }
    } else if constexpr (IsVector<M>::value) {
        using E = typename IsVector<M>::Element;
        d.kind = ValueKind::List;
        // The element's descriptor must exist first because the list's name is made from it:
        // std::vector<std::vector<float>> becomes "list<list<float>>".
        d.element = &typeDesc<E>();
        d.name = "list<" + d.element->name + ">";
        d.size = [](const void* v) { return static_cast<const M*>(v)->size(); };
        // Resizing can move the elements, so an address obtained from at earlier must be fetched
        // again.
        d.resize = [](void* v, std::size_t n) { static_cast<M*>(v)->resize(n); };
        // There is no bounds check; the index must be below size.
        d.at = [](void* v, std::size_t i) -> void* { return &(*static_cast<M*>(v))[i]; };
    } else if constexpr (DescribedEnum<M>) {
        d.kind = ValueKind::Enum;
        d.enumeration = &enumInfo<M>;
        d.name = unqualifiedTypeName(typeid(M));
        d.enumGet = [](const void* v) { return static_cast<int>(*static_cast<const M*>(v)); };
        // Casts whatever int it is given, so the caller has to take the number from the enum's
        // table.
        d.enumSet = [](void* v, int i) { *static_cast<M*>(v) = static_cast<M>(i); };
    } else if constexpr (DescribedRecord<M>) {
        d.kind = ValueKind::Record;
        // As with components, only the function's address is kept, which lets a record hold a list
        // of its own type: describing it needs recordInfo's address, not its finished table.
        d.record = &recordInfo<M>;
        d.name = unqualifiedTypeName(typeid(M));
    } else {
        // The condition depends on M, so it fails only when an unsupported type reaches this
        // branch, not whenever the template is parsed.
        static_assert(sizeof(M) == 0,
                      "field type not supported by reflection: use bool, int, float, text, "
                      "vectors, colours, sprites, clips, Ref<...>, std::vector, or a type with "
                      "describe()");
    }
    return d;
}

template <class Owner, class M, class C>
FieldInfo memberField(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = &typeDesc<M>();
    // The void* means different things for the two owners. For a component it must come from a
    // Component*, and the cast goes through Component so that any base offset is applied; for a
    // record it is the record's own address.
    if constexpr (std::is_base_of_v<Component, Owner>) {
        f.address = [member](void* owner) -> void* {
            return &(static_cast<Owner*>(static_cast<Component*>(owner))->*member);
        };
    } else {
        f.address = [member](void* owner) -> void* {
            return &(static_cast<Owner*>(owner)->*member);
        };
    }
    return f;
}

// Describes a variable shared by the whole class: address ignores the owner it is given, so null
// will do there.
template <class M>
FieldInfo staticField(std::string name, M* variable) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = &typeDesc<M>();
    f.isStatic = true;
    f.address = [variable](void*) -> void* { return variable; };
    // Types are described before the game runs: this is the field's initial value.
    static_assert(std::is_copy_assignable_v<M>, "a static field must be copyable to be reset");
    // The closure owns a copy of the initial value, so the reset can be repeated.
    f.resetStatic = [variable, initial = *variable] { *variable = initial; };
    return f;
}

void checkUnique(const std::vector<FieldInfo>& fields, const std::string& owner,
                 const std::string& name);
void checkUniqueMethod(const std::vector<MethodInfo>& methods, const std::string& owner,
                       const std::string& name);
[[noreturn]] void throwArgMismatch(const MethodInfo& m, const MethodArg& given);

}  // namespace detail

// One descriptor exists for each type, and fields and lists keep pointers to it, which is why it
// is a static and not returned by value.
template <class M>
const TypeDesc& typeDesc() {
    static const TypeDesc d = detail::makeDesc<M>();
    return d;
}

template <class R>
class RecordType {
public:
    explicit RecordType(RecordInfo& info) : info_(info) {}
    // C is deduced from the member pointer and may be a base of R, since the address of an
    // inherited member has the base's type.
    template <class M, class C>
    requires std::is_base_of_v<C, R> RecordType& field(std::string name, M C::*member) {
        // Has to come before the push, which moves the name away.
        detail::checkUnique(info_.fields, info_.name, name);
        info_.fields.push_back(detail::memberField<R>(std::move(name), member));
        return *this;
    }

private:
    RecordInfo& info_;
};

namespace detail {
template <class R>
const RecordInfo& recordInfo() {
    static const RecordInfo info = [] {
        RecordInfo i;
        // Set before describe runs, because each field call passes this name to checkUnique.
        i.name = unqualifiedTypeName(typeid(R));
        RecordType<R> t(i);
        R::describe(t);
        return i;
    }();
    return info;
}
}  // namespace detail

/// The by-name table of a component or script type T.
template <class T>
class Type {
public:
    // Refers to a table that typeInfo is still filling, so the builder must not be kept after
    // describe returns.
    explicit Type(TypeInfo& info) : info_(info) {}

    /// A public field of T (or of a base of T).
    template <class M, class C>
    requires std::is_base_of_v<C, T> Type& field(std::string name, M C::*member) {
        detail::checkUnique(info_.fields, info_.name, name);
        info_.fields.push_back(detail::memberField<T>(std::move(name), member));
        return *this;
    }
    /// A static field of the class.
    template <class M>
    Type& field(std::string name, M* variable) {
        // This overload takes a plain pointer, which is what the address of a static member is;
        // non-static members arrive as member pointers and use the one above.
        detail::checkUnique(info_.fields, info_.name, name);
        info_.fields.push_back(detail::staticField(std::move(name), variable));
        return *this;
    }

    // The signature of fn selects the overload and with it the ArgKind. Each wrapper casts the
    // component to T unchecked, so invoke must be given a component that really is a T.
    template <class C>
    requires std::is_base_of_v<C, T> Type& method(std::string name, void (C::*fn)()) {
        return add(std::move(name), methodKey(fn), ArgKind::None,
                   [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> Type& method(std::string name, void (C::*fn)(std::string)) {
        return add(std::move(name), methodKey(fn), ArgKind::Text,
                   [fn](Component& c, const MethodArg& a) {
                       (static_cast<T&>(c).*fn)(std::get<std::string>(a));
                   });
    }
    // Needed beside the by-value form because the two member pointer types do not convert into
    // each other; content sees both as Text.
    template <class C>
    requires std::is_base_of_v<C, T> Type& method(std::string name,
                                                  void (C::*fn)(const std::string&)) {
        return add(std::move(name), methodKey(fn), ArgKind::Text,
                   [fn](Component& c, const MethodArg& a) {
                       (static_cast<T&>(c).*fn)(std::get<std::string>(a));
                   });
    }
    template <class C>
    requires std::is_base_of_v<C, T> Type& method(std::string name, void (C::*fn)(int)) {
        return add(
            std::move(name), methodKey(fn), ArgKind::Int,
            [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> Type& method(std::string name, void (C::*fn)(float)) {
        return add(std::move(name), methodKey(fn), ArgKind::Float,
                   [fn](Component& c, const MethodArg& a) {
                       (static_cast<T&>(c).*fn)(std::get<float>(a));
                   });
    }
    template <class C>
    requires std::is_base_of_v<C, T> Type& method(std::string name, void (C::*fn)(bool)) {
        return add(std::move(name), methodKey(fn), ArgKind::Bool,
                   [fn](Component& c, const MethodArg& a) {
                       (static_cast<T&>(c).*fn)(std::get<bool>(a));
                   });
    }

    /// T derives from B: B's fields and methods are found on T too.
    template <class B>
    requires std::is_base_of_v<B, T> Type& base() {
        // Calling typeInfo<B> here builds the base's table first if needed. B must be a true base:
        // naming T itself would re-enter the table under construction.
        info_.base = &typeInfo<B>();
        return *this;
    }

private:
    // Shared end of the method overloads: checks the name, then wraps the call in a test of the
    // argument's kind.
    Type& add(std::string name, std::string key, ArgKind kind,
              std::function<void(Component&, const MethodArg&)> f) {
        detail::checkUniqueMethod(info_.methods, info_.name, name);
        MethodInfo m;
        m.name = std::move(name);
        m.arg = kind;
        m.key = std::move(key);
        // Captures copies, not m, since m is moved into the table below while the closure lives on
        // inside it.
        m.invoke = [kind, f = std::move(f), self = m.name](Component& c, const MethodArg& a) {
            // The kinds must be equal, with no conversion: an int 3 given to a float method
            // throws. This also means std::get in the wrappers finds the alternative it asks for.
            if (argKindOf(a) != kind) {
                MethodInfo shown;
                shown.name = self;
                shown.arg = kind;
                detail::throwArgMismatch(shown, a);
            }
            f(c, a);
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    TypeInfo& info_;
};

// Builds T's table once, on first use. Its address serves as the type's identity, which exactly in
// component_cast.h compares.
template <class T>
const TypeInfo& typeInfo() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.name = detail::unqualifiedTypeName(typeid(T));
        i.type = typeid(T);
        // Accepts types derived from T as well, unlike that address comparison.
        i.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        // Abstract types and those without a default constructor get no create function, so code
        // must test for one before making a component by name.
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            i.create = [](SceneObject& o) -> Component& { return o.add<T>(); };
        // A type without a matching describe still gets a table, with its name but no fields or
        // methods.
        if constexpr (detail::DescribedType<T>) {
            Type<T> t(i);
            T::describe(t);
        }
        return i;
    }();
    return info;
}

/// The name under which the `describe` of T (by default the class of `fn`) lists the method, for
/// the by-name forms (a tween's onComplete): `.onComplete = methodName(&Crane::Done)`. A
/// misspelt method does not compile; one that `describe` does not list is a ReflectionError.
template <class T = void, class C>
const std::string& methodName(void (C::*fn)()) {
    using Owner = std::conditional_t<std::is_void_v<T>, C, T>;
    // Naming T matters for inherited methods: if Done is declared in a base of Crane, &Crane::Done
    // deduces C as that base, and only methodName<Crane> starts the search at Crane's table.
    static_assert(std::is_base_of_v<C, Owner>);
    const TypeInfo& info = typeInfo<Owner>();
    if (const MethodInfo* m = info.findMethodByKey(methodKey(fn))) return m->name;
    throw ReflectionError("a method of " + info.name +
                          " that its describe does not list; known: " + info.knownMethods());
}

/// Registers T in the global catalogue, so content can name it.
template <class T>
const TypeInfo& registerType() {
    // Makes the table if this is its first use, so T's describe may run here.
    const TypeInfo& info = typeInfo<T>();
    TypeCatalogue::global().add(info);
    return info;
}

}  // namespace engine
