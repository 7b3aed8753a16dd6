/*
 * Turns JSON trees into live engine objects and writes live trees back as JSON. The loading entry
 * points narrow down to InstantiateJson: a name is resolved to text, text is parsed, and Build
 * then walks the nodes recursively, handing components to ApplyComponents. One TemplateContext
 * travels through the whole load, holding the object path used in messages, the warning count and
 * work put off until the tree is complete. Save walks the other way through the same registry, and
 * Clone is a Save fed straight back into InstantiateJson.
 */
#include "engine/templates/template_library.h"

#include <algorithm>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/core/object.h"

namespace engine {
namespace {

constexpr int kMaxDepth = 64;  // deeper trees are refused rather than overflowing the stack

// The root has an empty path, so its children carry no prefix: "" and "panel" give "panel", then
// "panel" and "title" give "panel/title".
std::string ChildPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

void ReadRect(RectTransform& rt, const nlohmann::json& rect, TemplateContext& ctx) {
    if (!rect.is_object()) {
        ctx.Warn("\"rect\" is not an object");
        return;
    }
    // The const operator[] of the JSON library must not be used with an absent key, hence the
    // contains check first. A value of the wrong shape costs one warning and the remaining keys
    // are still read.
    const auto vec2 = [&](const char* key, Vec2& out) {
        if (!rect.contains(key)) return;
        if (!props::ReadValue(rect[key], out))
            ctx.Warn(std::string("rect key \"") + key + "\" is not [x, y]");
    };
    const auto vec3 = [&](const char* key, Vec3& out) {
        if (!rect.contains(key)) return;
        if (!props::ReadValue(rect[key], out))
            ctx.Warn(std::string("rect key \"") + key + "\" is not [x, y, z]");
    };
    for (const auto& [key, value] : rect.items()) {
        if (key != "anchor_min" && key != "anchor_max" && key != "pivot" && key != "position" &&
            key != "size" && key != "scale" && key != "rotation") {
            ctx.Warn("unknown rect key \"" + key + "\"");
        }
    }
    // Start from the current values, so a key left out of the JSON keeps what the transform
    // already has.
    Vec2 anchor_min = rt.anchor_min, anchor_max = rt.anchor_max, pivot = rt.pivot;
    Vec2 position = rt.anchored_position, size = rt.size_delta;
    Vec3 scale = rt.local_scale, rotation = rt.local_euler;
    vec2("anchor_min", anchor_min);
    vec2("anchor_max", anchor_max);
    vec2("pivot", pivot);
    vec2("position", position);
    vec2("size", size);
    vec3("scale", scale);
    vec3("rotation", rotation);
    // All six setters run even for an empty "rect"; they then hand back the values copied above.
    rt.SetAnchors(anchor_min, anchor_max);
    rt.SetPivot(pivot);
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta(size);
    rt.SetLocalScale(scale);
    rt.SetLocalEuler(rotation);
}

}  // namespace

Object* TemplateLibrary::Instantiate(std::string_view name, Object* parent) {
    std::string text;
    std::string key(name);
    bool found = resolver_ && resolver_->FindTemplate(key, text);
    // Both spellings reach the same template: "menu.prefab" is retried as "menu" (11 characters
    // minus 7), and "menu" as "menu.prefab". The size test keeps a bare ".prefab" from being cut
    // down to an empty name.
    if (!found && key.size() > 7 && key.ends_with(".prefab")) {
        found = resolver_->FindTemplate(key.substr(0, key.size() - 7), text);
    } else if (!found && resolver_) {
        found = resolver_->FindTemplate(key + ".prefab", text);
    }
    if (!found) {
        Log::Error("Template \"" + key + "\" not found");
        return nullptr;
    }
    // Messages use the name the caller asked for, even if the other spelling was the one found.
    return InstantiateText(text, key, parent);
}

Object* TemplateLibrary::InstantiateText(std::string_view json_text, std::string_view template_name,
                                         Object* parent) {
    // ParseJsonMap logs why text that does not read is refused.
    const std::optional<JsonMap> root =
        ParseJsonMap(json_text, "Template \"" + std::string(template_name) + "\"");
    if (!root) return nullptr;
    return InstantiateJson(*root, template_name, parent);
}

Object* TemplateLibrary::InstantiateJson(const nlohmann::json& root, std::string_view template_name,
                                         Object* parent) {
    TemplateContext ctx{std::string(template_name), resolver_};
    const nlohmann::json* node = &root;
    // The tree may be wrapped as {"root": {...}} or be the top-level object itself.
    if (root.is_object() && root.contains("root")) node = &root["root"];
    if (!node->is_object()) {
        Log::Error("Template \"" + std::string(template_name) + "\" has no root object");
        last_warnings_ = 1;
        return nullptr;
    }
    Object* object = Build(*node, parent, "", ctx);
    // The order matters: deferred work runs once the whole tree exists and the context knows its
    // root, and the warnings are counted last so that those raised by deferred work are included.
    ctx.SetRoot(object);
    ctx.RunDeferred();
    last_warnings_ = ctx.WarningCount();
    return object;
}

Object* TemplateLibrary::Build(const nlohmann::json& node, Object* parent, const std::string& path,
                               TemplateContext& ctx) {
    std::string name = "object";
    if (node.contains("name")) {
        if (node["name"].is_string()) {
            name = node["name"].get<std::string>();
        } else {
            // The display path is not worked out yet, so the context is pointed at the raw path
            // before warning; the object then keeps the fallback name.
            ctx.SetObjectPath(path);
            ctx.Warn("\"name\" is not a string");
        }
    }
    // Messages name objects by their path below the template's root (the
    // root by its own name), the same path Find takes.
    const std::string shown = path.empty() ? name : path;
    ctx.SetObjectPath(shown);
    Object* object = Object::Create(name, parent);
    // This loop only reports unknown keys. The known ones are read below in a fixed order,
    // whatever their order in the JSON.
    for (const auto& [key, value] : node.items()) {
        if (key != "name" && key != "active" && key != "rect" && key != "components" &&
            key != "children") {
            ctx.Warn("unknown key \"" + key + "\"");
        }
    }
    if (node.contains("rect")) ReadRect(object->Rect(), node["rect"], ctx);
    if (node.contains("components")) ApplyComponents(*object, node["components"], ctx);
    if (node.contains("children")) {
        const auto& children = node["children"];
        if (!children.is_array()) {
            ctx.Warn("\"children\" is not an array");
        } else if (std::count(path.begin(), path.end(), '/') >= kMaxDepth) {
            // The root's child "a" has no slash in its path and "a/b" has one, so with slash-free
            // names 64 slashes mean an object 65 levels below the root. That object is kept and
            // only its children are skipped.
            ctx.Error("tree deeper than 64 levels; children dropped");
        } else {
            for (const auto& child : children) {
                if (!child.is_object()) {
                    ctx.Warn("a child is not an object");
                    continue;
                }
                // Must choose the name by the same rule as the start of Build, or the path in
                // messages would not match the object created.
                std::string child_name = child.contains("name") && child["name"].is_string()
                                             ? child["name"].get<std::string>()
                                             : "object";
                Build(child, object, ChildPath(path, child_name), ctx);
                // The recursive call left the context on a descendant's path; put it back so later
                // warnings name this object.
                ctx.SetObjectPath(shown);
            }
        }
    }
    // Applied after the components and children are in place. Without the key the object keeps the
    // state it was created with.
    if (node.contains("active")) {
        if (node["active"].is_boolean()) {
            object->SetActive(node["active"].get<bool>());
        } else {
            ctx.Warn("\"active\" is not a boolean");
        }
    }
    return object;
}

void TemplateLibrary::ApplyComponents(Object& object, const nlohmann::json& list,
                                      TemplateContext& ctx) {
    if (!list.is_array()) {
        ctx.Warn("\"components\" is not an array");
        return;
    }
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            ctx.Warn("a component without a \"type\" name");
            continue;
        }
        const std::string type = entry["type"].get<std::string>();
        // Null means the type is not registered, in which case no creation is attempted. Both that
        // and a failed creation end in the same warning, and the loop goes on to the next entry.
        const auto* properties = registry_->PropertiesOf(type);
        Component* component = properties ? registry_->Create(type, object) : nullptr;
        if (!component) {
            ctx.Warn("unknown component \"" + type + "\"");
            continue;
        }
        // The JSON library keeps object keys sorted, so properties are applied alphabetically and
        // not in file order: "color" comes before "enabled", and "enabled" before "text".
        for (const auto& [key, value] : entry.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (value.is_boolean()) {
                    component->SetEnabled(value.get<bool>());
                } else {
                    ctx.Warn(type + ".enabled is not a boolean");
                }
                continue;
            }
            auto it = properties->find(key);
            if (it == properties->end()) {
                ctx.Warn("unknown key \"" + key + "\" of component " + type);
                continue;
            }
            // The reader returns false when it rejects the value; the component stays on the
            // object and its other properties are still applied.
            if (!it->second.read(*component, value, ctx)) {
                ctx.Warn("wrong type for " + type + "." + key + ": " + value.dump());
            }
        }
    }
}

// Recursive, and writes the same keys Build reads. A null root gives a JSON null, which
// InstantiateJson refuses as having no root object.
nlohmann::json TemplateLibrary::Save(const Object* root) const {
    nlohmann::json node;
    if (!root) return node;
    node["name"] = root->Name();
    // Only the inactive state is written; a missing key leaves the default on load.
    if (!root->ActiveSelf()) node["active"] = false;
    const RectTransform& rt = root->Rect();
    node["rect"] = {{"anchor_min", props::WriteValue(rt.anchor_min)},
                    {"anchor_max", props::WriteValue(rt.anchor_max)},
                    {"pivot", props::WriteValue(rt.pivot)},
                    {"position", props::WriteValue(rt.anchored_position)},
                    {"size", props::WriteValue(rt.size_delta)},
                    {"scale", props::WriteValue(rt.local_scale)},
                    {"rotation", props::WriteValue(rt.local_euler)}};
    nlohmann::json components = nlohmann::json::array();
    for (int i = 0; i < root->ComponentCount(); ++i) {
        const Component* c = root->ComponentAt(i);
        if (!c || c->IsDestroying()) continue;
        const std::string type = registry_->NameOf(*c);
        // A component whose type has no registered name cannot be created again from JSON, so it
        // is left out.
        if (type.empty()) continue;
        nlohmann::json entry{{"type", type}};
        if (!c->Enabled()) entry["enabled"] = false;
        for (const auto& [key, property] : *registry_->PropertiesOf(type)) {
            // A property without a writer is load-only, and a writer can return null to leave its
            // key out of the entry.
            if (!property.write) continue;
            nlohmann::json value = property.write(*c);
            if (!value.is_null()) entry[key] = std::move(value);
        }
        components.push_back(std::move(entry));
    }
    if (!components.empty()) node["components"] = std::move(components);
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < root->ChildCount(); ++i) {
        // Children already being destroyed are skipped with their whole subtree. The object passed
        // in by the caller is not tested this way.
        if (!root->Child(i)->IsDestroying()) children.push_back(Save(root->Child(i)));
    }
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}

// The copy holds just what Save writes, so unregistered components and load-only properties do not
// carry over. Save never emits a top-level "root" key, so its result is taken as the tree itself.
// The clone counts as a load and replaces the last warning count.
Object* TemplateLibrary::Clone(const Object* source, Object* parent) {
    if (!source) return nullptr;
    return InstantiateJson(Save(source), "clone of " + source->Name(), parent);
}

}  // namespace engine
