// Reading field values from content JSON and writing them back out, driven by the reflection
// descriptions: numbers, texts, bools, vectors, colours, enums, sprites and clips by name,
// object and component references by path (resolved once the whole file is built), lists,
// records and UI bindings.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/binding.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"

namespace engine {

class AssetCatalogue;
class Component;
class SceneObject;

/// Where a value lives, so that a reference can be filled in after every object exists even if
/// the containing list was replaced meanwhile: a component, one of its fields, then list
/// indices, record fields and binding targets.
struct ValueSite {
    struct Step {
        enum Kind { Index, RecordField, BindingTarget } kind;
        std::size_t index = 0;
        const FieldInfo* field = nullptr;
    };
    Ref<Component> component;
    const FieldInfo* field = nullptr;
    std::vector<Step> steps;

    /// The value's address now, or null when it no longer exists.
    void* locate() const;
    const TypeDesc* type() const;
};

/// What reading values needs: the file (for messages), the assets, and the references waiting
/// for the rest of the file.
struct ValueReader {
    std::string file;
    AssetCatalogue* assets = nullptr;

    struct PendingRef {
        ValueSite site;
        std::string path;
        SceneObject* from = nullptr;  ///< the object relative paths start at
        std::string pointer;
        std::string file;  ///< the file the path was written in
    };
    std::vector<PendingRef> pending;

    [[noreturn]] void fail(const std::string& pointer, const std::string& message) const;

    /// Reads `value` into the field of `site` (the site's current position), checking its type.
    void read(const ValueSite& site, const TypeDesc& type, void* address,
              const nlohmann::json& value, const std::string& pointer, SceneObject* from);
};

/// A whole number of 64 bits, or nothing (not a whole number, or beyond 64 bits).
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value);
/// A number that fits a float (finite, within float range), or nothing.
std::optional<float> floatNumber(const nlohmann::json& value);

/// A short text form of a JSON value for messages: `"abc"`, `[1,2]`, `{...}`.
std::string describeJson(const nlohmann::json& value);
/// The JSON kind of a value for messages ("a number", "text", ...).
std::string jsonKind(const nlohmann::json& value);

/// A field's value as JSON: references as the referred object's path (or null), sprites and clips
/// by name, enums by name.
nlohmann::json writeValue(const TypeDesc& type, const void* address);

}  // namespace engine
