/*
 * Reads scene and prefab files and turns their JSON into live objects, components and references
 * between them. Text goes through readContentFile() and parseJsonText(), and the resulting
 * document to a Build, whose object() creates objects recursively and fills their fields. A
 * reference is queued in the reader while fields are read and filled in by resolve() once its
 * target can exist, so resolve() has to follow the last object() call. Parsed prefabs are kept by
 * the loader, while key handlers and field checks are shared by all loaders of the process. Faults
 * are thrown as ContentError with the file and the JSON pointer.
 */
#include "engine/content/scene_loader.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "engine/content/asset_catalogue.h"
#include "engine/content/content_error.h"
#include "engine/content/prefab_parameters.h"
#include "engine/content/value_io.h"
#include "engine/core/describe.h"
#include "engine/core/engine.h"
#include "engine/core/object_path.h"

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Made on first use and not destroyed, so handlers can be registered from static initialisers in
// other files and the map stays usable during shutdown.
std::map<std::string, SceneLoader::KeyHandler>& keyHandlers() {
    static auto* handlers = new std::map<std::string, SceneLoader::KeyHandler>;
    return *handlers;
}

// Checks of read field values, by type name and field name.
std::map<std::pair<std::string, std::string>, SceneLoader::FieldCheck>& fieldChecks() {
    static auto* checks =
        new std::map<std::pair<std::string, std::string>, SceneLoader::FieldCheck>;
    return *checks;
}

// Keys every object may have; libraries add more (the UI's "rect") with SceneLoader::addKeyHandler.
const std::set<std::string> kObjectKeys = {
    "name",       "tag",      "layer",  "active",   "transform",
    "components", "children", "prefab", "override", kInstanceParametersKey};

// Built-in keys come first, then the registered ones; a registered key that is also built in is
// listed once.
std::string knownObjectKeys() {
    std::string s;
    for (const auto& k : kObjectKeys)
        s += (s.empty() ? "" : ", ") + k;
    for (const auto& [k, _] : keyHandlers())
        if (!kObjectKeys.count(k)) s += ", " + k;
    return s;
}

// Escapes one pointer step: "a/b~c" becomes "a~1b~0c". Working character by character keeps the
// '~' of an inserted "~1" from being escaped again.
std::string escapePointer(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace

// Accepts relative names with '/' between non-empty segments, such as "ui/button", up to 200
// bytes. Since "..", a leading '/' and backslashes are refused, a name joined to a folder does not
// climb out of it by its text.
bool isAssetName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    std::size_t pos = 0;
    // The loop runs while pos equals the size as well, so a trailing slash is caught: for "ui/"
    // the last segment starts at 3, is empty and fails. For "ui" pos ends at 3, past the size of
    // 2.
    while (pos <= name.size()) {
        std::size_t end = name.find('/', pos);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view seg = name.substr(pos, end - pos);
        if (seg.empty() || seg == "." || seg == "..") return false;
        pos = end + 1;
    }
    return name.find('\0') == std::string_view::npos && name.find('\\') == std::string_view::npos;
}

// A second handler for the same key replaces the first. Registering a key also makes object()
// accept it, so this must happen before content using it is built.
void SceneLoader::addKeyHandler(std::string key, KeyHandler handler) {
    keyHandlers()[std::move(key)] = std::move(handler);
}

// The check gets a pointer to the field after it has been read and returns a text saying what is
// wrong, or an empty text to accept it. One check is held per type and field; a later one replaces
// it.
void SceneLoader::addFieldCheck(std::string type, std::string field, FieldCheck check) {
    fieldChecks()[{std::move(type), std::move(field)}] = std::move(check);
}

json readJsonFile(const fs::path& file) {
    return parseJsonText(readContentFile(file), file.string());
}

std::string readContentFile(const fs::path& file) {
    std::error_code ec;
    // Some platforms open a folder as a stream and fail only when it is read, so it is told apart
    // first. The error code form does not throw; a missing file passes here and fails at the open
    // below.
    if (fs::is_directory(file, ec))
        throw ContentError(file.string(), "", "is a folder, not a file");
    // Refused before a byte is read: a file this large is no content of ours, and parsing it
    // first would keep the game from its scene for seconds.
    const std::uintmax_t size = fs::file_size(file, ec);
    // On failure file_size returns the largest possible value, so without the test of `ec` a
    // missing file would be reported as too large.
    if (!ec && size > kMaxContentFileBytes)
        throw ContentError(file.string(), "",
                           "is " + std::to_string(size) + " bytes, more than the " +
                               std::to_string(kMaxContentFileBytes) + " a content file may have");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string(), "", "cannot be read");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ContentError(file.string(), "", "cannot be read");
    return text;
}

namespace {

// Builds the document as the parser reads it, knowing where it is as a JSON pointer so that a
// fault inside a value names its place. It refuses values nested deeper than kMaxJsonDepth and
// lists of scene objects ("objects", "children") longer than a scene may hold, as they are met.
// The work is proportional to the text (the parser's own callback interface rescans a list's
// elements at the end of each of them).
class TrackingSax : public json::json_sax_t {
public:
    // Keeps a reference to the file name, which must outlive the parse.
    explicit TrackingSax(const std::string& file) : file_(file) {}

    json root;

    // Joins one step per open level. While the name of the second object in "objects" is read this
    // gives "/objects/1/name". An object whose first key has not been read yet adds no step.
    std::string pointer() const {
        std::string p;
        for (const Level& l : levels_)
            if (l.list)
                p += "/" + std::to_string(l.index);
            else if (l.keyed)
                p += "/" + escapePointer(l.key);
        return p;
    }

    // Each scalar callback wraps its value and passes it to value(). Returning true tells the
    // parser to go on; faults leave by exception instead.
    bool null() override { return value(json(nullptr)); }
    bool boolean(bool v) override { return value(json(v)); }
    bool number_integer(number_integer_t v) override { return value(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(json(v)); }
    bool string(string_t& v) override { return value(json(std::move(v))); }
    bool binary(binary_t& v) override { return value(json::binary(v)); }

    // The size hint is ignored, since JSON text does not tell the length of an object or list in
    // advance.
    bool start_object(std::size_t) override { return open(json::object(), false); }
    bool start_array(std::size_t) override { return open(json::array(), true); }
    bool key(string_t& k) override {
        Level& l = levels_.back();
        l.key = k;
        l.keyed = true;
        // Creates the member as null, or finds the one already there, so for a repeated key the
        // last value wins. The pointer stays good because the members of a json object are map
        // nodes, which do not move.
        member_ = &(*stack_.back())[k];
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // Syntax errors (with line and column) and numbers beyond double range alike.
        throw ContentError(file_, pointer(), std::string("is not valid JSON: ") + e.what());
    }

private:
    struct Level {
        bool list = false;
        std::size_t index = 0;  // lists: the element being read
        bool keyed = false;     // objects: a key was read (it may be empty)
        std::string key;
        bool objectList = false;  // a list of scene objects
    };

    // Where the next value goes.
    json* place() {
        // With nothing open, the value is the document itself.
        if (stack_.empty()) return &root;
        json& parent = *stack_.back();
        if (parent.is_array()) {
            // The null is a placeholder the caller overwrites. A pointer to it stays good while
            // that element is open, because the list gets its next element after this one has
            // closed.
            parent.push_back(nullptr);
            return &parent.back();
        }
        return member_;
    }
    void finished() {
        // Moves a list on to its next index once an element is complete. In an object the next key
        // does that work.
        if (!levels_.empty() && levels_.back().list) ++levels_.back().index;
    }
    bool value(json&& v) {
        *place() = std::move(v);
        finished();
        return true;
    }
    bool open(json&& empty, bool list) {
        // Counts open objects and lists; scalars add no level. The limit also bounds later
        // recursion over the document, such as the walk that fills in prefab parameters.
        if (stack_.size() >= kMaxJsonDepth)
            throw ContentError(
                file_, pointer(),
                "values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        // Counts objects standing directly in an object list, over the whole document and not per
        // list. Objects that prefabs bring in are not seen here; Build::object() counts those.
        if (!list && !levels_.empty() && levels_.back().objectList &&
            ++sceneObjects_ > kMaxSceneObjects)
            throw ContentError(
                file_, pointer(),
                "more than " + std::to_string(kMaxSceneObjects) + " objects in one scene");
        // A list is known by its key alone, and must be the direct value of that key: a list
        // inside a list does not count.
        const bool objectList =
            list && !levels_.empty() && !levels_.back().list &&
            (levels_.back().key == "objects" || levels_.back().key == "children");
        // The place has to be taken before the new level is pushed, because place() looks at the
        // innermost open container.
        json* at = place();
        *at = std::move(empty);
        stack_.push_back(at);
        levels_.push_back({list, 0, false, {}, objectList});
        return true;
    }
    bool close() {
        // Both stacks shrink before finished() runs, so the index that moves on is that of the
        // list around the closed value.
        stack_.pop_back();
        levels_.pop_back();
        finished();
        return true;
    }

    const std::string& file_;
    std::vector<json*> stack_;  // the open objects and lists
    std::vector<Level> levels_;
    json* member_ = nullptr;  // the member of the innermost object the last key named
    std::size_t sceneObjects_ = 0;
};

}  // namespace

json parseJsonText(std::string_view text, const std::string& file) {
    // Declared outside the try block so that the handler can still ask it where the parser was.
    TrackingSax sax(file);
    try {
        json::sax_parse(text, &sax);
    } catch (const json::exception& e) {
        // Faults reported through parse_error() are already ContentErrors and pass this handler
        // by. It turns json exceptions thrown in other ways into the same form.
        throw ContentError(file, sax.pointer(), std::string("is not valid JSON: ") + e.what());
    }
    return std::move(sax.root);
}

// One build: the objects of one file (and the prefabs it uses), their pending references.
class SceneLoader::Build {
public:
    Build(const SceneLoader& loader, Engine& engine, std::string file)
        : loader_(loader), engine_(engine) {
        reader_.file = std::move(file);
        reader_.assets = &loader.assets_;
    }

    SceneObject& object(const json& node, SceneObject* parent, const std::string& ptr) {
        // Builds one node and everything below it. A prefab node goes to prefabInstance(), which
        // calls back here with the prefab's root, so the limits below hold for prefab content as
        // well.
        if (!node.is_object()) fail(ptr, "expected an object, found " + describeJson(node));
        if (depth_ >= kMaxObjectDepth)
            fail(ptr, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        // Counts the objects really made, including those from prefabs, so a short file that
        // repeats a large prefab is stopped too.
        if (created_.size() >= kMaxSceneObjects)
            fail(ptr, "more than " + std::to_string(kMaxSceneObjects) + " objects in one scene");

        // Checked before the object is created, so a misspelt key fails with the list of known
        // ones instead of being ignored.
        for (const auto& [key, _] : node.items())
            if (!kObjectKeys.count(key) && !keyHandlers().count(key))
                fail(ptr + "/" + escapePointer(key),
                     "unknown key '" + key + "' in an object; known: " + knownObjectKeys());
        SceneObject* o = nullptr;
        if (node.contains("prefab")) {
            o = &prefabInstance(node, parent, ptr);
        } else {
            // "with" is in the list of known keys, so the check above lets it through on a plain
            // object.
            if (node.contains(kInstanceParametersKey))
                fail(ptr + "/" + kInstanceParametersKey, "only a prefab instance takes parameters");
            if (!node.contains("name") || !node["name"].is_string())
                fail(ptr + "/name", "an object needs a \"name\" text");
            o = &engine_.createObject(node["name"].get<std::string>(), parent);
            // Recorded before its keys are applied: if one of them throws, instantiate() still
            // finds the half-built object and destroys it.
            created_.push_back(o);
            if (!parent) roots_.push_back(o);
            ++depth_;
            // Lowers the depth on leaving the block, also when apply() throws.
            struct Leave {
                std::size_t& depth;
                ~Leave() { --depth; }
            } leave{depth_};
            apply(*o, node, ptr, true);
        }
        return *o;
    }

    /// Fills in the references written since `first`; only relative ones when asked (a
    /// prefab's own parts, before overrides rename them).
    void resolve(std::size_t first = 0, bool relativeOnly = false) {
        // An index left from an earlier call would miss objects made or renamed since.
        levels_.clear();
        auto& pending = reader_.pending;
        std::vector<ValueReader::PendingRef> later;
        // Entries before `first` belong to the content around a prefab and are left alone, because
        // their targets may not exist yet.
        for (std::size_t i = first; i < pending.size(); ++i) {
            const auto& p = pending[i];
            // A path from the root has to wait until all roots of the file are built.
            if (relativeOnly && !p.path.empty() && p.path[0] == '/') {
                later.push_back(p);
                continue;
            }
            // The target is looked up before the field is located, so a path that leads nowhere is
            // a fault even if an override has replaced the value.
            SceneObject* target = find(p.path, p.from);
            if (!target)
                throw ContentError(p.file, p.pointer,
                                   "the path '" + p.path + "' leads to no object");
            void* at = p.site.locate();
            const TypeDesc* t = p.site.type();
            if (!at || !t) continue;  // the value was replaced by a later override
            if (!t->refAssign(at, target))
                throw ContentError(p.file, p.pointer,
                                   "'" + p.path + "' has no " + t->componentType().name);
        }
        // The keys are views of object names, and the overrides applied next may rename those
        // objects.
        levels_.clear();
        // Drops what was handled and puts the postponed entries back. With first = 2, five entries
        // and one absolute path among the last three, three entries remain.
        pending.resize(first);
        for (auto& p : later)
            pending.push_back(std::move(p));
        // Labelling waits for the final call, when the absolute references are filled in as well.
        if (relativeOnly) return;
        for (Component* c : touched_)
            if (c) labelReferences(*c);
    }

private:
    [[noreturn]] void fail(const std::string& ptr, const std::string& message) const {
        // The reader's file changes while a prefab is being built, so the fault names the file
        // that `ptr` belongs to.
        throw ContentError(reader_.file, ptr, message);
    }

    // Object keys other than name/prefab/override, in a fixed order: flags, transform, the extra
    // keys (rect), components, children.
    void apply(SceneObject& o, const json& node, const std::string& ptr, bool fresh) {
        // A fresh object got its name when it was created, so this is for renaming an existing
        // one.
        if (node.contains("name") && !fresh) {
            if (!node["name"].is_string()) fail(ptr + "/name", "expected a text");
            o.setName(node["name"].get<std::string>());
        }
        if (node.contains("tag")) {
            if (!node["tag"].is_string()) fail(ptr + "/tag", "expected a text");
            o.setTag(node["tag"].get<std::string>());
        }
        if (node.contains("layer")) {
            const json& l = node["layer"];
            const auto layer = wholeNumber(l);
            if (!layer || *layer < 0 || *layer > 31)
                fail(ptr + "/layer",
                     "expected a layer number from 0 to 31, found " + describeJson(l));
            o.setLayer(static_cast<int>(*layer));
        }
        if (node.contains("active")) {
            if (!node["active"].is_boolean()) fail(ptr + "/active", "expected true or false");
            o.setActive(node["active"].get<bool>());
        }
        if (node.contains("transform")) transform(o, node["transform"], ptr + "/transform");
        // Handlers run in the order of their keys, not in the order the content file writes them.
        for (const auto& [key, handler] : keyHandlers())
            if (node.contains(key)) handler(o, node[key], reader_, ptr + "/" + escapePointer(key));
        if (node.contains("components")) {
            const json& list = node["components"];
            // A list adds components; an object keyed by type changes existing ones. The second
            // form makes sense only for an object that already has components, so a fresh one must
            // give a list.
            if (fresh || list.is_array()) {
                if (!list.is_array()) fail(ptr + "/components", "expected a list of components");
                for (std::size_t i = 0; i < list.size(); ++i)
                    component(o, list[i], ptr + "/components/" + std::to_string(i));
            } else {
                overrideComponents(o, list, ptr + "/components");
            }
        }
        // In an override these objects are added beside the children the prefab already made.
        if (node.contains("children")) {
            const json& list = node["children"];
            if (!list.is_array()) fail(ptr + "/children", "expected a list of objects");
            for (std::size_t i = 0; i < list.size(); ++i)
                object(list[i], &o, ptr + "/children/" + std::to_string(i));
        }
    }

    void transform(SceneObject& o, const json& t, const std::string& ptr) {
        if (!t.is_object()) fail(ptr, "expected {\"position\", \"rotation\", \"scale\"}");
        // Reads one of the three vectors, or returns `fallback` when its key is absent. A single
        // number is accepted for scale: 2 becomes (2, 2, 2).
        auto vec = [&](const char* key, Vec3 fallback, bool scalarOk) {
            if (!t.contains(key)) return fallback;
            const json& v = t[key];
            if (scalarOk && v.is_number()) {
                const auto s = floatNumber(v);
                if (!s) fail(ptr + "/" + key, "expected a number within float range");
                return Vec3{*s, *s, *s};
            }
            Vec3 out{};
            // The vector is read into a local and then set through the transform, so there is no
            // component field for a site to name.
            ValueSite none;
            reader_.read(none, typeDesc<Vec3>(), &out, v, ptr + "/" + key, &o);
            return out;
        };
        for (const auto& [key, _] : t.items())
            if (key != "position" && key != "rotation" && key != "scale")
                fail(ptr + "/" + escapePointer(key),
                     "unknown key '" + key + "' in a transform (position, rotation, scale)");
        // The present values serve as fallbacks, so an override giving just a position keeps the
        // rotation and scale.
        o.transform().setLocalPosition(vec("position", o.transform().localPosition(), false));
        o.transform().setLocalEulerAngles(vec("rotation", o.transform().localEulerAngles(), false));
        o.transform().setLocalScale(vec("scale", o.transform().localScale(), true));
    }

    void component(SceneObject& o, const json& node, const std::string& ptr) {
        if (!node.is_object() || !node.contains("type") || !node["type"].is_string())
            fail(ptr, "a component needs a \"type\" text");
        const std::string type = node["type"].get<std::string>();
        const TypeInfo* info = TypeCatalogue::global().find(type);
        if (!info) {
            try {
                // Called for the text of its error, which is then reported at the component's
                // place. The code below relies on it throwing for a type that find() did not know.
                TypeCatalogue::global().require(type);
            } catch (const ReflectionError& e) {
                fail(ptr + "/type", e.what());
            }
        }
        // A type may be in the catalogue without a way to create it.
        if (!info->create)
            fail(ptr + "/type", "the component type '" + type + "' cannot be created from content");
        Component& c = info->create(o);
        fields(c, node, ptr, true);
    }

    void overrideComponents(SceneObject& o, const json& map, const std::string& ptr) {
        if (!map.is_object())
            fail(ptr, "expected {\"Type\": {fields}} or a list of components to add");
        for (const auto& [type, fieldsNode] : map.items()) {
            const TypeInfo* info = TypeCatalogue::global().find(type);
            if (!info)
                fail(ptr + "/" + escapePointer(type), "unknown component type '" + type + "'");
            Component* c = o.find(*info);
            if (!c)
                fail(ptr + "/" + escapePointer(type),
                     "'" + o.path() + "' has no " + type + " to override");
            // The type is the key here, so "type" inside the changes is not skipped and is looked
            // up as a field.
            fields(*c, fieldsNode, ptr + "/" + escapePointer(type), false);
        }
    }

    void fields(Component& c, const json& node, const std::string& ptr, bool withType) {
        if (!node.is_object()) fail(ptr, "expected an object of fields");
        // Remembered for labelling at the end of the final resolve(). A component set by its
        // prefab and again by an override is entered twice.
        touched_.push_back(&c);
        for (const auto& [key, value] : node.items()) {
            if (withType && key == "type") continue;
            const std::string at = ptr + "/" + escapePointer(key);
            // Handled ahead of the type's own fields, so a field of that name could not be set
            // from content.
            if (key == "enabled") {
                if (!value.is_boolean()) fail(at, "expected true or false");
                c.setEnabled(value.get<bool>());
                continue;
            }
            const FieldInfo* f = c.typeInfo().findField(key);
            if (!f)
                fail(at, "unknown field '" + key + "' of " + c.typeName() + "; known: enabled, " +
                             c.typeInfo().knownFields());
            if (f->isStatic)
                fail(at, "'" + key + "' of " + c.typeName() +
                             " is shared by the whole game and cannot be set in content");
            // Names the component and field rather than an address, so that resolve() can locate
            // the value later and notice when it has gone.
            ValueSite site{Ref<Component>(c), f, {}};
            // Writes straight into the component. References are queued with this site and are not
            // yet filled in when the check below runs.
            reader_.read(site, *f->type, f->in(c), value, at, &c.object());
            // The value is already in place when it is checked; a refusal ends the whole build, so
            // it is not put back. The test for an empty map saves building a key for every field.
            if (!fieldChecks().empty())
                if (auto check = fieldChecks().find({c.typeName(), key});
                    check != fieldChecks().end())
                    if (std::string why = check->second(f->in(c)); !why.empty()) fail(at, why);
        }
    }

    SceneObject& prefabInstance(const json& node, SceneObject* parent, const std::string& ptr) {
        if (!node["prefab"].is_string()) fail(ptr + "/prefab", "expected a prefab name");
        const std::string name = node["prefab"].get<std::string>();
        // The stack holds the prefabs whose own content is being built, so a loop through others
        // is found too: a, b, then a again. A child that the instance adds may use the same
        // prefab, since the name has been popped by then.
        if (std::find(prefabStack_.begin(), prefabStack_.end(), name) != prefabStack_.end())
            fail(ptr + "/prefab", "the prefab '" + name + "' contains itself");
        // The name has passed isAssetName() once this returns, so the path below can be put
        // together from it.
        const json& stored = loader_.prefab(name, reader_.file, ptr + "/prefab");

        // The prefab's own faults are reported against the prefab file.
        std::string outerFile = reader_.file;
        const std::string prefabFile = (loader_.prefabDir_ / (name + ".json")).string();
        json filled;
        // Without parameters the stored document is used directly and no copy is made. A "with" on
        // a prefab that declares none still goes through, so that its names are refused.
        if (hasPrefabParameters(stored) || node.contains(kInstanceParametersKey)) {
            const json* given =
                node.contains(kInstanceParametersKey) ? &node[kInstanceParametersKey] : nullptr;
            filled = applyPrefabParameters(stored, given, prefabFile, outerFile, ptr);
        }
        const json& def = filled.is_null() ? stored : filled;
        // From here pointers start at the prefab's root, so the file must change along with them.
        // It is set back before the instance's own keys are applied.
        reader_.file = prefabFile;
        prefabStack_.push_back(name);
        // Marks where this prefab's references begin in the shared queue.
        const std::size_t firstPending = reader_.pending.size();
        SceneObject& root = object(def, parent, "");
        // Relative paths are followed while the objects still bear the names the prefab gave them.
        resolve(firstPending, true);
        prefabStack_.pop_back();
        reader_.file = outerFile;

        // Takes the keys that concern the root itself. Children are left out because they are
        // added after the overrides.
        json rootKeys = json::object();
        for (const char* key : {"name", "tag", "layer", "active", "transform"})
            if (node.contains(key)) rootKeys[key] = node[key];
        for (const auto& [key, _] : keyHandlers())
            if (node.contains(key)) rootKeys[key] = node[key];
        apply(root, rootKeys, ptr, false);
        if (node.contains("override")) {
            const json& ov = node["override"];
            if (!ov.is_object())
                fail(ptr + "/override", "expected {\"path in the prefab\": {changes}}");
            // Overrides are applied in the order of their keys, and each path is walked on the
            // objects as the earlier ones left them, new names included.
            for (const auto& [path, changes] : ov.items()) {
                const std::string at = ptr + "/override/" + escapePointer(path);
                // Never above the instance: an override keyed ".." would reach outside it.
                SceneObject* target =
                    object_path::walk(&root, path, object_path::Destroyed::Include, &root);
                if (!target) fail(at, "the prefab '" + name + "' has no object at '" + path + "'");
                if (!changes.is_object()) fail(at, "expected an object of changes");
                // The object exists by now, so keys that choose or fill a prefab can no longer
                // take effect and are refused.
                for (const auto& [key, _] : changes.items())
                    if (key == "prefab" || key == "override" || key == kInstanceParametersKey ||
                        (!kObjectKeys.count(key) && !keyHandlers().count(key)))
                        fail(at + "/" + escapePointer(key), "cannot override '" + key + "'");
                apply(*target, changes, at, false);
            }
        }
        // Added last, so no override path is looked up among them, and with the outer file
        // restored, so faults name the file that wrote them.
        if (node.contains("children")) {
            const json& list = node["children"];
            if (!list.is_array()) fail(ptr + "/children", "expected a list of objects");
            for (std::size_t i = 0; i < list.size(); ++i)
                object(list[i], &root, ptr + "/children/" + std::to_string(i));
        }
        return root;
    }

    // The objects of one level (a parent's children, or the file's roots for null) by name, in
    // order. Made once per resolve, so that resolving a file's references takes time in step
    // with the file, however many namesakes a level holds.
    using Level = std::unordered_map<std::string_view, std::vector<SceneObject*>>;
    const Level& levelOf(const SceneObject* parent) const {
        // The index of a level is built the first time it is asked for. References to it stay good
        // as more levels are added, since an unordered_map does not move its elements.
        auto [it, made] = levels_.try_emplace(parent);
        if (made) {
            if (parent)
                for (std::size_t i = 0; i < parent->childCount(); ++i) {
                    SceneObject& c = parent->child(i);
                    it->second[c.name()].push_back(&c);
                }
            else
                for (SceneObject* r : roots_)
                    it->second[r->name()].push_back(r);
        }
        return it->second;
    }

    SceneObject* indexedPick(const SceneObject* parent, object_path::Step step) const {
        const Level& level = levelOf(parent);
        auto it = level.find(step.name);
        // Counting starts at 0: among three objects named "lamp", nth = 2 is the last and nth = 3
        // finds nothing.
        if (it == level.end() || step.nth >= it->second.size()) return nullptr;
        return it->second[step.nth];
    }

    SceneObject* find(const std::string& path, SceneObject* from) const {
        using object_path::Destroyed;
        // Given to walk() so that each step uses the index instead of searching the children
        // again.
        const object_path::ChildPicker indexed = [this](SceneObject& parent,
                                                        object_path::Step step) {
            return indexedPick(&parent, step);
        };
        // A path without a leading '/' starts at the object that holds the reference.
        if (path.empty() || path[0] != '/')
            return object_path::walk(from, path, Destroyed::Include, nullptr, indexed);
        // For "/room/lamp" the second slash is at 5, so the first step is "room" and the walk goes
        // on with "lamp" from 6. For "/room" end is the size, and the root itself is the answer.
        std::size_t end = path.find('/', 1);
        if (end == std::string::npos) end = path.size();
        const object_path::Step first =
            object_path::parseStep(std::string_view(path).substr(1, end - 1));
        SceneObject* root = indexedPick(nullptr, first);
        if (!root) {
            // An object that survives scene changes (never one of the scene being left) after
            // the scene's own roots.
            std::vector<SceneObject*> survivors;
            for (auto& r : engine_.survivors().roots)
                survivors.push_back(r.get());
            root = object_path::pick(survivors, first, Destroyed::Include);
        }
        if (!root || end >= path.size()) return root;
        return object_path::walk(root, std::string_view(path).substr(end + 1), Destroyed::Include,
                                 nullptr, indexed);
    }

public:
    /// Everything made so far, for discarding a build that failed.
    const std::vector<SceneObject*>& created() const { return created_; }

private:
    const SceneLoader& loader_;
    Engine& engine_;
    ValueReader reader_;
    // The objects made without a parent, in file order; levelOf() uses them as the level above all
    // others. It stays empty when a prefab is instantiated under a parent.
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> created_;
    std::vector<Component*> touched_;
    std::vector<std::string> prefabStack_;
    std::size_t depth_ = 0;  // objects being built inside each other
    mutable std::unordered_map<const SceneObject*, Level> levels_;  // while resolving
};

SceneLoader::SceneLoader(AssetCatalogue& assets, fs::path prefabDir)
    : assets_(assets), prefabDir_(std::move(prefabDir)) {}

SceneLoader::~SceneLoader() = default;

const json& SceneLoader::prefab(const std::string& name, const std::string& file,
                                const std::string& pointer) const {
    // A parsed prefab is kept, so a file changed afterwards is not read again by this loader. A
    // failed read stores nothing and is tried anew next time.
    auto it = prefabs_.find(name);
    if (it != prefabs_.end()) return *it->second;
    // Comes before any file access, so a name that climbs out of the folder is not even looked up.
    if (!isAssetName(name))
        throw ContentError(file, pointer,
                           "the prefab name '" + name +
                               "' must be a path inside the prefabs folder (\"group/name\")");
    const fs::path path = prefabDir_ / (name + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw ContentError(file, pointer, "unknown prefab '" + name + "'");
    // Held by pointer so that the document keeps its address when more prefabs are stored.
    // prefabInstance() still uses this one while nested prefabs are being loaded.
    auto parsed = std::make_unique<json>(readJsonFile(path));
    const json& ref = *parsed;
    prefabs_[name] = std::move(parsed);
    return ref;
}

void SceneLoader::buildScene(Engine& engine, const fs::path& file) const {
    buildScene(engine, readJsonFile(file), file.string());
}

void SceneLoader::buildScene(Engine& engine, const json& scene, const std::string& file) const {
    // Unlike instantiate(), this does not destroy what was made when a fault is thrown; that is
    // left to the caller.
    Build b(*this, engine, file);
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
        throw ContentError(file, "", "a scene file is {\"objects\": [...]}");
    for (const auto& [key, _] : scene.items())
        if (key != "objects")
            throw ContentError(file, "/" + escapePointer(key),
                               "unknown key '" + key + "' in a scene file");
    const json& objects = scene["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
        b.object(objects[i], nullptr, "/objects/" + std::to_string(i));
    // Runs once after the last root, so an object may refer to one that stands later in the file.
    b.resolve();
}

SceneObject& SceneLoader::instantiate(Engine& engine, const std::string& prefabName,
                                      SceneObject* parent) const {
    // Holds back waking until the references are filled in, so no component starts with one still
    // unset.
    auto defer = engine.deferLifecycle();
    // There is no file for this outer node, so a description takes its place in messages. Faults
    // inside the prefab still name the prefab's file.
    Build b(*this, engine, "instance of prefab '" + prefabName + "'");
    // A one-key node sends the request down the same path as an instance written in a scene.
    json node = {{"prefab", prefabName}};
    try {
        SceneObject& made = b.object(node, parent, "");
        b.resolve();
        return made;
    } catch (...) {
        // Nothing of a failed instance may stay: it never woke, and it goes at the frame's end.
        defer.abandon();
        for (SceneObject* o : b.created())
            engine.destroy(*o);
        throw;
    }
}

}  // namespace engine
