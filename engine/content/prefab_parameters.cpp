/*
 * Turns a prefab's JSON into the copy one instance is built from, with its parameter marks
 * replaced by values. applyPrefabParameters() first gathers the declared defaults, lays the
 * instance's values over them and refuses a null that is left. It then hands the finished table to
 * Substitution, which copies the tree and rewrites its texts. Faults in the instance are thrown
 * against the instance's file and pointer, faults in the prefab against the prefab's. The prefab
 * passed in is left unchanged, so one stored document can serve many instances.
 */
#include "engine/content/prefab_parameters.h"

#include <cctype>
#include <map>

#include "engine/content/content_error.h"

namespace engine {

using nlohmann::json;

namespace {

// "/key" with the key escaped as a JSON pointer step.
std::string step(const std::string& key) {
    return (json::json_pointer() / key).to_string();
}

// Refusing the empty name matters to text(), which passes an empty name for a mark that is not
// closed. The cast is needed because isalnum is undefined for negative char values.
bool isParameterName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

class Substitution {
public:
    Substitution(const std::map<std::string, json>& values, const std::string& file)
        : values_(values), file_(file) {}

    // Copies depth first, growing `ptr` with each step so that a fault names its place. Texts that
    // are values are rewritten, object keys are copied as they stand. An inner instance's "with"
    // is rewritten too, which is how an outer parameter reaches a nested prefab.
    json walk(const json& node, const std::string& ptr) const {
        if (node.is_object()) {
            json out = json::object();
            for (const auto& [key, value] : node.items())
                out[key] = walk(value, ptr + step(key));
            return out;
        }
        if (node.is_array()) {
            json out = json::array();
            for (std::size_t i = 0; i < node.size(); ++i)
                out.push_back(walk(node[i], ptr + "/" + std::to_string(i)));
            return out;
        }
        if (node.is_string()) return text(node.get_ref<const std::string&>(), ptr);
        return node;
    }

private:
    const json& value(const std::string& name, const std::string& ptr) const {
        auto it = values_.find(name);
        if (it == values_.end())
            throw ContentError(file_, ptr,
                               "'${" + name +
                                   "}' names no parameter of this prefab (declare it in \"" +
                                   kPrefabParametersKey + "\")");
        return it->second;
    }

    json text(const std::string& s, const std::string& ptr) const {
        if (s.find('$') == std::string::npos) return s;
        // A whole text that is one mark takes the value as it is, whatever its kind.
        if (s.size() > 3 && s.compare(0, 2, "${") == 0 && s.back() == '}' &&
            s.find('}') == s.size() - 1) {
            // For "${art}" the size is 6, so substr(2, 3) gives "art". A name that fails the check
            // falls through to the loop below, which throws.
            const std::string name = s.substr(2, s.size() - 3);
            if (isParameterName(name)) return value(name, ptr);
        }
        std::string out;
        for (std::size_t i = 0; i < s.size();) {
            // "$${a}" comes out as "${a}". Without this case the first '$' would be copied and the
            // rest read as a mark.
            if (s.compare(i, 3, "$${") == 0) {
                out += "${";
                i += 3;
            } else if (s.compare(i, 2, "${") == 0) {
                const std::size_t close = s.find('}', i + 2);
                const std::string name =
                    close == std::string::npos ? std::string() : s.substr(i + 2, close - i - 2);
                // Passing this check also proves that `close` is a real position, which the step
                // past the mark relies on.
                if (!isParameterName(name))
                    throw ContentError(file_, ptr,
                                       "a parameter mark is written \"${name}\" (letters, digits, "
                                       "'_'); \"$${\" is a plain \"${\"");
                // With n = 3, "ui/${n}.png" becomes "ui/3.png". The inserted text is not scanned
                // again, so a "${" inside a value stays as it is.
                const json& v = value(name, ptr);
                if (v.is_string())
                    out += v.get<std::string>();
                else if (v.is_number())
                    out += v.dump();
                else
                    throw ContentError(file_, ptr,
                                       "the parameter '" + name +
                                           "' is spliced into a text, so it must be a text or a "
                                           "number");
                i = close + 1;
            } else {
                out += s[i++];
            }
        }
        return out;
    }

    // Both members are references, so the table and the file name must outlive the object.
    const std::map<std::string, json>& values_;
    const std::string& file_;
};

}  // namespace

bool hasPrefabParameters(const json& prefab) {
    return prefab.is_object() && prefab.contains(kPrefabParametersKey);
}

json applyPrefabParameters(const json& prefab, const json* given, const std::string& prefabFile,
                           const std::string& instanceFile, const std::string& instancePointer) {
    const std::string withPtr = instancePointer + "/" + kInstanceParametersKey;
    std::map<std::string, json> values;
    const json* declared = nullptr;
    if (hasPrefabParameters(prefab)) {
        declared = &prefab[kPrefabParametersKey];
        if (!declared->is_object())
            throw ContentError(prefabFile, std::string("/") + kPrefabParametersKey,
                               "expected {\"name\": default value, or null when every instance "
                               "must give it}");
        for (const auto& [name, fallback] : declared->items()) {
            if (!isParameterName(name))
                throw ContentError(prefabFile, std::string("/") + kPrefabParametersKey + step(name),
                                   "a parameter name is letters, digits and '_'");
            // A null default is stored as well: the key marks the name as declared, the null marks
            // it as still to be given.
            values[name] = fallback;
        }
    }
    if (given) {
        if (!given->is_object())
            throw ContentError(instanceFile, withPtr, "expected {\"parameter\": value}");
        for (const auto& [name, v] : given->items()) {
            if (!values.count(name)) {
                std::string known;
                for (const auto& [k, _] : values)
                    known += (known.empty() ? "" : ", ") + k;
                throw ContentError(instanceFile, withPtr + step(name),
                                   "the prefab has no parameter '" + name +
                                       "'; it has: " + (known.empty() ? "none" : known));
            }
            // Null means "not given" in the table, so it cannot also be a value.
            if (v.is_null())
                throw ContentError(instanceFile, withPtr + step(name),
                                   "expected a value for the parameter '" + name + "'");
            values[name] = v;
        }
    }
    // Runs without a "with" too; the fault then points at the instance itself.
    for (const auto& [name, v] : values)
        if (v.is_null())
            throw ContentError(instanceFile, given ? withPtr : instancePointer,
                               "the prefab needs a value for its parameter '" + name +
                                   "' (give it in \"" + kInstanceParametersKey + "\")");
    // The declaration goes before the walk, so marks inside the defaults are not replaced and the
    // builder does not meet the key.
    json body = prefab;
    if (body.is_object()) body.erase(kPrefabParametersKey);
    return Substitution(values, prefabFile).walk(body, "");
}

}  // namespace engine
