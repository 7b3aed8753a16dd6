/*
 * Turns names and JSON values from templates into components and field values, and back again. A
 * type is registered with a factory and a property table, then created by name; its read handlers
 * convert values with ReadValue and its write handlers reverse that with WriteValue. A
 * TemplateContext accompanies the load: handlers report problems through it and queue references
 * to other objects. SetRoot has to come before RunDeferred, because queued paths are looked up
 * from that root.
 */
#include "engine/templates/component_registry.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/core/object.h"

namespace engine {

void TemplateContext::Warn(const std::string& message) const {
    // Error raises the same counter, so WarningCount covers both kinds of report.
    ++warnings_;
    Log::Warning("Template \"" + template_name_ + "\", object \"" + object_path_ +
                 "\": " + message);
}

void TemplateContext::Error(const std::string& message) const {
    ++warnings_;
    Log::Error("Template \"" + template_name_ + "\", object \"" + object_path_ + "\": " + message);
}

void TemplateContext::ResolveLater(std::string path, std::function<void(Object*)> apply) {
    deferred_.push_back({std::move(path), object_path_, std::move(apply)});
}

void TemplateContext::RunDeferred() {
    for (auto& d : deferred_) {
        // An empty path means the root itself; with no root set, each entry ends in the warning
        // below.
        Object* target = !root_ ? nullptr : d.path.empty() ? root_ : root_->Find(d.path);
        if (!target) {
            const std::string saved = object_path_;
            // The warning must name the object that asked for the reference, so its stored path
            // stands in for this one call.
            object_path_ = d.from;
            Warn("no object \"" + d.path + "\" for a reference");
            object_path_ = saved;
            continue;
        }
        d.apply(target);
    }
    deferred_.clear();
}

ComponentRegistry& ComponentRegistry::Global() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static ComponentRegistry* registry = new ComponentRegistry();
    return *registry;
}

void ComponentRegistry::Add(std::string name, Factory create, std::type_index type,
                            std::map<std::string, Property> properties) {
    const int order = static_cast<int>(types_.size());
    // Registering a name again replaces its former entry.
    types_.insert_or_assign(std::move(name),
                            Type{std::move(create), type, std::move(properties), order});
}

Component* ComponentRegistry::Create(std::string_view name, Object& object) const {
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : it->second.create(object);
}

const std::map<std::string, Property>* ComponentRegistry::PropertiesOf(
    std::string_view name) const {
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : &it->second.properties;
}

std::string ComponentRegistry::NameOf(const Component& component) const {
    // The dynamic type is compared exactly: a subclass that is not registered itself yields "",
    // not its base's name.
    const std::type_index type(typeid(component));
    for (const auto& [name, entry] : types_) {
        if (entry.type == type) return name;
    }
    return {};
}

namespace props {

bool ReadValue(const nlohmann::json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}
bool ReadValue(const nlohmann::json& v, int& out) {
    // 3.0 is refused here, since the parser stores it as a floating-point number.
    if (!v.is_number_integer()) return false;
    const auto n = v.get<long long>();
    if (n < INT32_MIN || n > INT32_MAX) return false;
    out = static_cast<int>(n);
    return true;
}
bool ReadValue(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    // 1e39 is valid JSON but becomes infinity as a float; out is already overwritten by then, so a
    // caller that must keep the old value passes a temporary.
    out = v.get<float>();
    return std::isfinite(out);
}
bool ReadValue(const nlohmann::json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}
bool ReadValue(const nlohmann::json& v, Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return std::isfinite(out.x) && std::isfinite(out.y);
}
bool ReadValue(const nlohmann::json& v, Vec3& out) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 2)) return false;
    for (const auto& e : v) {
        if (!e.is_number()) return false;
    }
    out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.0f};
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}
bool ReadValue(const nlohmann::json& v, Color& out) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha stays 1 when the array has three channels.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return false;
            c[i] = v[i].get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // strtol alone would accept a sign or a blank, or stop early at a bad digit.
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    const auto hex = [&](std::size_t at) {
        return static_cast<int>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16));
    };
    // "#FF8000" gives 255, 128, 0 and, with no fourth pair, alpha 255.
    out = Color::FromBytes(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 255);
    return true;
}
nlohmann::json WriteValue(bool v) {
    return v;
}
nlohmann::json WriteValue(int v) {
    return v;
}
nlohmann::json WriteValue(float v) {
    return v;
}
nlohmann::json WriteValue(const std::string& v) {
    return v;
}
nlohmann::json WriteValue(Vec2 v) {
    return nlohmann::json::array({v.x, v.y});
}
nlohmann::json WriteValue(Vec3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}
nlohmann::json WriteValue(Color v) {
    // An array keeps channel values that fall between two byte steps, which the "#" form would
    // round.
    return nlohmann::json::array({v.r, v.g, v.b, v.a});
}

}  // namespace props
}  // namespace engine
