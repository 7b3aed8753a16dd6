// Screen templates (".prefab" JSON) with the engine's components: a broken
// template loads what it can or nothing, and never crashes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/world.h"
#include "engine/templates/template_library.h"
#include "fuzz_support.h"

namespace {

// The input is also the template "self", so templates that include
// themselves are tried.
class Resolver : public engine::AssetResolver {
public:
    std::string self;
    std::shared_ptr<const engine::Sprite> FindSprite(std::string_view) override { return nullptr; }
    bool FindTemplate(std::string_view name, std::string& json_text) override {
        if (name != "self" && name != "self.prefab") return false;
        json_text = self;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    static engine::ComponentRegistry* registry = [] {
        auto* made = new engine::ComponentRegistry();
        engine::RegisterEngineComponents(*made);
        return made;
    }();
    engine::World world;
    Resolver resolver;
    resolver.self = std::string(fuzz::Text(data, size));
    engine::TemplateLibrary library(&resolver, registry);
    if (engine::Object* root = library.InstantiateText(resolver.self, "fuzz.prefab")) {
        (void)library.Save(root);
        (void)library.Clone(root);
    }
    return 0;
}
