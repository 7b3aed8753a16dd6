#pragma once
// Object templates: our JSON format for object trees (see docs/templates.md).
//
// A template is one object tree: names, active flags, rect transforms and
// components with their properties. Loading never fails half-way into a
// crash: unreadable JSON gives null with an error; an unknown component,
// unknown key or value of the wrong type gives one warning naming the
// template and the object path and the rest still loads; a missing sprite
// is logged as an error and the image shows its plain colour.
//
// Instantiated objects are owned by `parent` (or the World as roots), like
// every other object.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/templates/component_registry.h"

namespace engine {

class Object;

class TemplateLibrary {
public:
    explicit TemplateLibrary(AssetResolver* resolver,
                             ComponentRegistry* registry = &ComponentRegistry::Global())
        : resolver_(resolver), registry_(registry) {}

    // The template `name` from the resolver ("x" and "x.prefab" are the same
    // template). Null (logged) when it is missing or unreadable.
    Object* Instantiate(std::string_view name, Object* parent = nullptr);
    // From JSON text; `template_name` names it in messages.
    Object* InstantiateText(std::string_view json_text, std::string_view template_name,
                            Object* parent = nullptr);
    Object* InstantiateJson(const nlohmann::json& root, std::string_view template_name,
                            Object* parent = nullptr);

    // The template form of a live subtree (registered components only).
    nlohmann::json Save(const Object* root) const;
    // A copy of a live subtree under `parent`, through its template form.
    Object* Clone(const Object* source, Object* parent = nullptr);

    // Warnings of the last load (tests and the developer panel read it).
    int LastWarningCount() const { return last_warnings_; }

private:
    Object* Build(const nlohmann::json& node, Object* parent, const std::string& path,
                  TemplateContext& ctx);
    void ApplyComponents(Object& object, const nlohmann::json& list, TemplateContext& ctx);
    AssetResolver* resolver_;
    ComponentRegistry* registry_;
    int last_warnings_ = 0;
};

// The component T on the child at `path` below `root` ("" is root itself);
// null when either is missing.
template <class T>
T* FindComponent(Object* root, std::string_view path) {
    if (!root) return nullptr;
    Object* o = path.empty() ? root : root->Find(path);
    return o ? o->GetComponent<T>() : nullptr;
}

// Registers the engine's UI components (Canvas, Image, Text, Button, ...).
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
