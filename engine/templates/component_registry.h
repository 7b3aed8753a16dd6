#pragma once
// ComponentRegistry: component types by name, each with a table of template
// keys and the handlers that read and write them.
//
// Every layer registers its own components (the engine's widgets here, the
// game's behaviours in their own layers) so templates can name any of them.
// A property is a pair of handlers: `read` applies a JSON value to a
// component and returns false when the value has the wrong type (the loader
// then warns and leaves the field as it was); `write` produces the value
// back, which is how live subtrees are cloned and templates saved.
//
// Properties that point at other objects of the same template take a path
// from the template's root and are resolved once the whole tree exists.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"

namespace engine {

class Object;

// Sprites, fonts and template texts by name: the bundle layer implements it,
// tests use a map.
class AssetResolver {
public:
    virtual ~AssetResolver() = default;
    // Null when there is no such sprite.
    virtual std::shared_ptr<const Sprite> FindSprite(std::string_view name) = 0;
    // The JSON text of a template; false when there is none.
    virtual bool FindTemplate(std::string_view name, std::string& json_text) = 0;
    // Whether a font of that name exists (a missing one is warned about; the
    // text renderer then falls back to its default font).
    virtual bool HasFont(std::string_view name) {
        (void)name;
        return true;
    }
};

// What a property handler may use while a template loads.
class TemplateContext {
public:
    TemplateContext(std::string template_name, AssetResolver* resolver)
        : template_name_(std::move(template_name)), resolver_(resolver) {}

    const std::string& TemplateName() const { return template_name_; }
    const std::string& ObjectPath() const { return object_path_; }
    void SetObjectPath(std::string path) { object_path_ = std::move(path); }
    void SetRoot(Object* root) { root_ = root; }
    AssetResolver* Resolver() const { return resolver_; }

    // One warning naming the template and the object path.
    void Warn(const std::string& message) const;
    void Error(const std::string& message) const;
    // Calls `apply` with the object at `path` (from the template root) once
    // the tree is built; a missing object is warned about.
    void ResolveLater(std::string path, std::function<void(Object*)> apply);
    void RunDeferred();
    int WarningCount() const { return warnings_; }

private:
    std::string template_name_;
    std::string object_path_;
    AssetResolver* resolver_;
    Object* root_ = nullptr;
    struct Deferred {
        std::string path;
        std::string from;
        std::function<void(Object*)> apply;
    };
    std::vector<Deferred> deferred_;
    mutable int warnings_ = 0;
};

struct Property {
    std::function<bool(Component&, const nlohmann::json&, TemplateContext&)> read;
    std::function<nlohmann::json(const Component&)> write;  // may be empty (not saved)
};

class ComponentRegistry {
public:
    using Factory = std::function<Component*(Object&)>;

    // The registry templates use unless told otherwise.
    static ComponentRegistry& Global();

    template <class T>
    void Register(std::string name, std::map<std::string, Property> properties) {
        Add(
            std::move(name), [](Object& o) -> Component* { return o.template AddComponent<T>(); },
            std::type_index(typeid(T)), std::move(properties));
    }
    bool Has(std::string_view name) const { return types_.count(std::string(name)) > 0; }
    // Creates the component on `object`; null for an unknown name.
    Component* Create(std::string_view name, Object& object) const;
    const std::map<std::string, Property>* PropertiesOf(std::string_view name) const;
    // The registered name of a live component (most derived match), or "".
    std::string NameOf(const Component& component) const;

private:
    struct Type {
        Factory create;
        std::type_index type;
        std::map<std::string, Property> properties;
        int order;
    };
    void Add(std::string name, Factory create, std::type_index type,
             std::map<std::string, Property> properties);
    std::map<std::string, Type> types_;
};

// ---- Building properties from fields ---------------------------------------

namespace props {

bool ReadValue(const nlohmann::json& v, bool& out);
bool ReadValue(const nlohmann::json& v, int& out);
bool ReadValue(const nlohmann::json& v, float& out);
bool ReadValue(const nlohmann::json& v, std::string& out);
bool ReadValue(const nlohmann::json& v, Vec2& out);
bool ReadValue(const nlohmann::json& v, Vec3& out);
// "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] with channels 0..1.
bool ReadValue(const nlohmann::json& v, Color& out);
nlohmann::json WriteValue(bool v);
nlohmann::json WriteValue(int v);
nlohmann::json WriteValue(float v);
nlohmann::json WriteValue(const std::string& v);
nlohmann::json WriteValue(Vec2 v);
nlohmann::json WriteValue(Vec3 v);
nlohmann::json WriteValue(Color v);

// A plain field of T.
template <class T, class F>
Property Field(F T::*member) {
    return {[member](Component& c, const nlohmann::json& v, TemplateContext&) {
                F value{};
                if (!ReadValue(v, value)) return false;
                dynamic_cast<T&>(c).*member = value;
                return true;
            },
            [member](const Component& c) { return WriteValue(dynamic_cast<const T&>(c).*member); }};
}

// A field kept behind a setter (so a change marks the scene): written
// through `set`, read through `get` (a callable taking const T&).
template <class T, class F, class G>
Property Field(void (T::*set)(F), G get) {
    return {[set](Component& c, const nlohmann::json& v, TemplateContext&) {
                std::remove_cvref_t<F> value{};
                if (!ReadValue(v, value)) return false;
                (dynamic_cast<T&>(c).*set)(value);
                return true;
            },
            [get](const Component& c) { return WriteValue(get(dynamic_cast<const T&>(c))); }};
}

// An enum field written by name.
template <class T, class E>
Property Enum(E T::*member, std::vector<std::pair<std::string, E>> names) {
    return {[member, names](Component& c, const nlohmann::json& v, TemplateContext&) {
                if (!v.is_string()) return false;
                for (const auto& [name, value] : names) {
                    if (v.get<std::string>() == name) {
                        dynamic_cast<T&>(c).*member = value;
                        return true;
                    }
                }
                return false;
            },
            [member, names](const Component& c) {
                const E value = dynamic_cast<const T&>(c).*member;
                for (const auto& [name, e] : names) {
                    if (e == value) return nlohmann::json(name);
                }
                return nlohmann::json();
            }};
}

// An enum field behind a setter, written by name.
template <class T, class E, class G>
Property Enum(void (T::*set)(E), G get, std::vector<std::pair<std::string, E>> names) {
    return {[set, names](Component& c, const nlohmann::json& v, TemplateContext&) {
                if (!v.is_string()) return false;
                for (const auto& [name, value] : names) {
                    if (v.get<std::string>() == name) {
                        (dynamic_cast<T&>(c).*set)(value);
                        return true;
                    }
                }
                return false;
            },
            [get, names](const Component& c) {
                const E value = get(dynamic_cast<const T&>(c));
                for (const auto& [name, e] : names) {
                    if (e == value) return nlohmann::json(name);
                }
                return nlohmann::json();
            }};
}

// A sprite referenced by name through the resolver; a missing sprite logs
// an error and leaves the field empty.
template <class T>
Property SpriteRef(std::shared_ptr<const Sprite> T::*member) {
    return {[member](Component& c, const nlohmann::json& v, TemplateContext& ctx) {
                if (v.is_null()) {
                    dynamic_cast<T&>(c).*member = nullptr;
                    return true;
                }
                if (!v.is_string()) return false;
                const std::string name = v.get<std::string>();
                auto sprite = ctx.Resolver() ? ctx.Resolver()->FindSprite(name) : nullptr;
                if (!sprite) ctx.Error("missing sprite \"" + name + "\"");
                dynamic_cast<T&>(c).*member = sprite;
                return true;
            },
            [member](const Component& c) {
                const auto& sprite = dynamic_cast<const T&>(c).*member;
                return sprite ? nlohmann::json(sprite->name) : nlohmann::json();
            }};
}
template <class T, class G>
Property SpriteRef(void (T::*set)(std::shared_ptr<const Sprite>), G get) {
    return {[set](Component& c, const nlohmann::json& v, TemplateContext& ctx) {
                if (v.is_null()) {
                    (dynamic_cast<T&>(c).*set)(nullptr);
                    return true;
                }
                if (!v.is_string()) return false;
                const std::string name = v.get<std::string>();
                auto sprite = ctx.Resolver() ? ctx.Resolver()->FindSprite(name) : nullptr;
                if (!sprite) ctx.Error("missing sprite \"" + name + "\"");
                (dynamic_cast<T&>(c).*set)(sprite);
                return true;
            },
            [get](const Component& c) {
                const auto& sprite = get(dynamic_cast<const T&>(c));
                return sprite ? nlohmann::json(sprite->name) : nlohmann::json();
            }};
}

}  // namespace props

}  // namespace engine
