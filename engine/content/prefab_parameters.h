// Prefab parameters: a prefab may name values its instances give ("with"), so that an instance
// changes a picture in three children or a path inside a longer one by one line. See the format
// notes at the top of scene_loader.h.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

/// The key of a prefab's root that declares its parameters, and the key of an instance that
/// gives them.
inline constexpr const char* kPrefabParametersKey = "parameters";
inline constexpr const char* kInstanceParametersKey = "with";

/// The prefab with every "${name}" replaced: a text that is exactly "${name}" becomes the value
/// (any JSON), one that holds it among other characters has the value's text spliced in (the
/// value must then be a text or a number); "$${" stands for a literal "${". The declared
/// parameters (`"parameters": {"name": default, ...}`, null for one every instance must give)
/// are dropped from the result. `given` is the instance's "with" object or null. Faults are
/// ContentErrors: an instance giving a parameter the prefab does not declare or leaving out a
/// required one (against `instanceFile` at `instancePointer`), a prefab using an undeclared
/// one or writing a parameter mark badly (against `prefabFile`, at the place in the prefab).
nlohmann::json applyPrefabParameters(const nlohmann::json& prefab, const nlohmann::json* given,
                                     const std::string& prefabFile, const std::string& instanceFile,
                                     const std::string& instancePointer);

/// Whether a prefab declares parameters (only those need a copy made per instance).
bool hasPrefabParameters(const nlohmann::json& prefab);

}  // namespace engine
