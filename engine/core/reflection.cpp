/*
 * Searches the by-name tables of types, records and enums, and rejects duplicate entries. The find
 * functions return null for an unknown name; the require functions build on them and throw with a
 * list of the known names instead. TypeInfo searches start at the type itself and follow its base
 * pointers, so a derived entry hides a base entry of the same name. TypeCatalogue keeps only
 * pointers to the registered TypeInfo objects, which must therefore outlive their use through it.
 */
#include "engine/core/reflection.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/component.h"

namespace engine {

void* FieldInfo::in(Component& c) const {
    // The owner passes through void* as a Component*, so an address function must cast it back to
    // exactly that type before going on to the derived class; any other cast could give a wrong
    // address.
    return address(static_cast<void*>(&c));
}
const void* FieldInfo::in(const Component& c) const {
    // address takes a plain void*, so const is cast off here and put back by the return type.
    return address(static_cast<void*>(const_cast<Component*>(&c)));
}

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Text:
            return "text";
        case ArgKind::Int:
            return "integer";
        case ArgKind::Float:
            return "number";
        case ArgKind::Bool:
            return "bool";
    }
    return "?";
}

ArgKind argKindOf(const MethodArg& a) {
    // The indexes follow the order of the alternatives in MethodArg, so the two must change
    // together: a std::string has index 1 and gives Text, a bool has index 4 and gives Bool. An
    // empty argument, index 0, falls through to None.
    switch (a.index()) {
        case 1:
            return ArgKind::Text;
        case 2:
            return ArgKind::Int;
        case 3:
            return ArgKind::Float;
        case 4:
            return ArgKind::Bool;
        default:
            return ArgKind::None;
    }
}

const FieldInfo* RecordInfo::findField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const std::string* EnumInfo::nameOf(int value) const {
    // When two names share a value, the earlier entry wins. The returned pointer refers into
    // values and is good only while that vector is unchanged.
    for (const auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

const int* EnumInfo::valueOf(std::string_view n) const {
    for (const auto& [key, v] : values)
        if (key == n) return &v;
    return nullptr;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

const MethodInfo* TypeInfo::findMethodByKey(std::string_view key) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.key == key) return &m;
    return nullptr;
}

std::string TypeInfo::knownMethods() const {
    std::string out;
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            out += (out.empty() ? "" : ", ") + m.name;
    return out.empty() ? "(none)" : out;
}

std::string TypeInfo::knownFields() const {
    std::string out;
    for (const FieldInfo* f : allFields())
        out += (out.empty() ? "" : ", ") + f->name;
    return out.empty() ? "(none)" : out;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    // Base fields come first: a base with a and b and a derived type with c give a, b, c. Hidden
    // base fields are kept too. The pointers refer into the tables, so growing a fields vector
    // afterwards may invalidate them.
    if (base) out = base->allFields();
    for (const auto& f : fields)
        out.push_back(&f);
    return out;
}

const MethodInfo& TypeInfo::requireMethod(std::string_view n) const {
    if (const MethodInfo* m = findMethod(n)) return *m;
    throw ReflectionError("no method '" + std::string(n) + "' on " + name +
                          "; known: " + knownMethods());
}

const FieldInfo& TypeInfo::requireField(std::string_view n) const {
    if (const FieldInfo* f = findField(n)) return *f;
    throw ReflectionError("no field '" + std::string(n) + "' on " + name +
                          "; known: " + knownFields());
}

TypeCatalogue& TypeCatalogue::global() {
    // Created on first use and never deleted, so the catalogue stays usable while other static
    // objects are destroyed at exit.
    static TypeCatalogue* c = new TypeCatalogue;
    return *c;
}

void TypeCatalogue::resetStatics() const {
    // Visits just the fields each type declares itself, so a base type's statics are reset through
    // the base's own entry. resetStatic is tested first because calling an empty std::function
    // throws.
    for (const auto& [name, info] : types_)
        for (const FieldInfo& f : info->fields)
            if (f.isStatic && f.resetStatic) f.resetStatic();
}

void TypeCatalogue::add(const TypeInfo& info) {
    // emplace leaves an existing entry in place. Comparing addresses then tells a repeat of the
    // same TypeInfo, which passes, from a different one with the same name, which throws while the
    // first stays registered.
    auto [it, inserted] = types_.emplace(info.name, &info);
    if (!inserted && it->second != &info)
        throw ReflectionError("two component types are named '" + info.name + "'");
}

const TypeInfo* TypeCatalogue::find(std::string_view n) const {
    auto it = types_.find(n);
    return it == types_.end() ? nullptr : it->second;
}

const TypeInfo& TypeCatalogue::require(std::string_view n) const {
    if (const TypeInfo* t = find(n)) return *t;
    std::string known;
    for (const auto& [name, _] : types_)
        known += (known.empty() ? "" : ", ") + name;
    throw ReflectionError("unknown component type '" + std::string(n) + "'; known: " + known);
}

std::vector<std::string> TypeCatalogue::names() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : types_)
        out.push_back(name);
    return out;
}

namespace {

void labelValue(const TypeDesc& d, void* value, const char* label) {
    switch (d.kind) {
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef:
            d.refLabel(value, label);
            break;
        case ValueKind::List: {
            // Lists are walked only when they hold references directly; lists of lists or of
            // records are left alone.
            if (d.element->kind != ValueKind::ObjectRef &&
                d.element->kind != ValueKind::ComponentRef)
                break;
            std::size_t n = d.size(value);
            for (std::size_t i = 0; i < n; ++i)
                labelValue(*d.element, d.at(value, i), label);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void labelReferences(Component& c) {
    // A list is labelled through the elements it holds at this moment, all with the field's name;
    // elements added later need another call.
    for (const FieldInfo* f : c.typeInfo().allFields())
        if (!f->isStatic) labelValue(*f->type, f->in(c), f->name.c_str());
}

namespace detail {

void checkUnique(const std::vector<FieldInfo>& fields, const std::string& owner,
                 const std::string& name) {
    // Compares only with the list passed in, so a name also used by a base type is not noticed
    // here.
    for (const auto& f : fields)
        if (f.name == name)
            throw ReflectionError("field '" + name + "' declared twice on " + owner);
}

void checkUniqueMethod(const std::vector<MethodInfo>& methods, const std::string& owner,
                       const std::string& name) {
    for (const auto& m : methods)
        if (m.name == name)
            throw ReflectionError(
                "method '" + name + "' declared twice on " + owner +
                " (one name, one method: overloads cannot be told apart by name)");
}

void throwArgMismatch(const MethodInfo& m, const MethodArg& given) {
    throw ReflectionError("method '" + m.name + "' takes " + argKindName(m.arg) + ", given " +
                          argKindName(argKindOf(given)));
}

std::string unqualifiedTypeName(const std::type_info& t) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If demangling
    // fails, the raw type_info name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : t.name();
    // Drop namespaces, but keep template arguments whole.
    std::size_t depth = 0, start = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        if (full[i] == '>') --depth;
        // Outside angle brackets the last :: wins. For engine::Ref<engine::Image>, start becomes 8
        // after the first ::, the second is ignored at depth 1, and the result is
        // Ref<engine::Image>.
        if (depth == 0 && full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':')
            start = i + 2;
    }
    return full.substr(start);
}

}  // namespace detail
}  // namespace engine
