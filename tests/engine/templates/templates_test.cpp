// Templates: load, instantiate, find by path, clone, and the error cases.
#include <gtest/gtest.h>

#include <map>

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "engine/templates/template_library.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// Serves sprites and template texts from memory, so a test decides exactly which names exist.
// Unknown names give null or false, which is how the missing sprite and absent template cases
// arise.
class MapResolver : public AssetResolver {
public:
    // The transparent comparator std::less<> lets find take a string_view without building a
    // temporary string.
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites;
    std::map<std::string, std::string, std::less<>> templates;
    std::shared_ptr<const Sprite> FindSprite(std::string_view name) override {
        auto it = sprites.find(name);
        return it == sprites.end() ? nullptr : it->second;
    }
    // On a miss the caller's text is left untouched, so only the return value tells whether it was
    // filled.
    bool FindTemplate(std::string_view name, std::string& text) override {
        auto it = templates.find(name);
        if (it == templates.end()) return false;
        text = it->second;
        return true;
    }
};

class TemplatesTest : public ::testing::Test {
protected:
    // The library was constructed with pointers to the registry and resolver before this runs;
    // both are filled here, ahead of the first Instantiate.
    void SetUp() override {
        RegisterEngineComponents(registry);
        resolver.sprites["panel"] =
            Sprite::FromImage("panel", ImagePixels::Solid(8, 8, 255, 0, 0, 255));
        resolver.templates["dialog"] = kDialog;
        // Info lines are dropped because tests count messages: one stray line would break the
        // checks for none or exactly one.
        hook = Log::AddHook([this](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info) messages.emplace_back(line);
        });
    }
    // The hook captures this fixture, so it has to go before messages is destroyed, or later log
    // lines would write into a dead object.
    void TearDown() override { Log::RemoveHook(hook); }

    // The button's target path is written from the dialog root, not from the button, and here it
    // leads back to the object the button sits on.
    static constexpr const char* kDialog = R"({
      "root": {"name": "dialog", "rect": {"size": [600, 400]},
        "components": [{"type": "Image", "sprite": "panel", "image_type": "sliced", "color": "#FF000080"}],
        "children": [
          {"name": "title", "rect": {"anchor_min": [0, 1], "anchor_max": [1, 1], "pivot": [0.5, 1], "size": [0, 80]},
           "components": [{"type": "Text", "text": "Hello", "font_size": 40, "alignment": "middle_center",
                           "outline": true, "localization_key": "title_hello"}]},
          {"name": "buttons", "children": [
            {"name": "ok", "active": false,
             "components": [{"type": "Image"}, {"type": "Button", "target_graphic": "buttons/ok"}]}]}
        ]}})";

    // Order matters: library takes the addresses of resolver and registry, so it is declared after
    // them and destroyed before them.
    World world;
    ComponentRegistry registry;
    MapResolver resolver;
    TemplateLibrary library{&resolver, &registry};
    std::vector<std::string> messages;
    Log::HookToken hook = 0;
};

TEST_F(TemplatesTest, InstantiateAndFindByPath) {
    // The resolver knows only "dialog", so the second round passes only if the ".prefab" ending is
    // ignored in the lookup.
    for (const char* name : {"dialog", "dialog.prefab"}) {
        Object* root = library.Instantiate(name);
        ASSERT_NE(root, nullptr) << name;
        EXPECT_EQ(library.LastWarningCount(), 0);
        // An empty path means the root object itself.
        auto* image = FindComponent<Image>(root, "");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->type, ImageType::Sliced);
        EXPECT_EQ(image->sprite, resolver.sprites["panel"]);
        // The last two hex digits of #FF000080 are the alpha: 80 is 128, and 128 / 255 is about
        // 0.502.
        EXPECT_NEAR(image->color.a, 128 / 255.0f, 1e-6f);
        auto* title = FindComponent<Text>(root, "title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text, "Hello");
        EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
        EXPECT_EQ(title->localization_key, "title_hello");
        Object* ok = root->Find("buttons/ok");
        // Find must reach inactive objects too, as "ok" is switched off in the template.
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(ok->ActiveSelf());
        auto* button = FindComponent<Button>(root, "buttons/ok");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->target_graphic.Get(), ok->GetComponent<Image>());
        EXPECT_EQ(FindComponent<Text>(root, "buttons/missing"), nullptr);
    }
    // This also covers the failed lookup of "buttons/missing" above: it returns null without
    // logging a warning.
    EXPECT_TRUE(messages.empty());
}

TEST_F(TemplatesTest, CloneKeepsTheTree) {
    Object* root = library.Instantiate("dialog");
    ASSERT_NE(root, nullptr);
    Object* parent = Object::Create("parent");
    Object* copy = library.Clone(root, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), parent);
    // Comparing the saved texts covers the whole tree at once, but only what Save writes; the
    // outline flag is therefore read from the copied component below.
    EXPECT_EQ(library.Save(copy), library.Save(root));
    auto* text = FindComponent<Text>(copy, "title");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->outline_enabled);
}

TEST_F(TemplatesTest, BadInputWarnsAndLoadsTheRest) {
    // Each text holds a single mistake, because the loop expects exactly one message. Most put the
    // object at the top level without a "root" wrapper, which is accepted; an array is not. In
    // "unknown key" the message must name the child "b" that holds the fault, not the root.
    struct Case {
        const char* what;
        const char* json;
        bool loads;
        const char* message;  // part of the expected message
    } cases[] = {
        {"unknown component", R"({"name":"a","components":[{"type":"Wobble"}]})", true,
         "object \"a\": unknown component \"Wobble\""},
        {"unknown key",
         R"({"name":"a","children":[{"name":"b","components":[{"type":"Text","colour":1}]}]})",
         true, "object \"b\": unknown key \"colour\" of component Text"},
        {"wrong type", R"({"name":"a","components":[{"type":"Text","font_size":"big"}]})", true,
         "wrong type for Text.font_size"},
        {"missing sprite", R"({"name":"a","components":[{"type":"Image","sprite":"nope"}]})", true,
         "missing sprite \"nope\""},
        {"bad reference", R"({"name":"a","components":[{"type":"Button","target_graphic":"x/y"}]})",
         true, "no object \"x/y\""},
        {"bad rect", R"({"name":"a","rect":{"size":[1]}})", true, "rect key \"size\""},
        {"not json", R"({"name":)", false, "is not valid JSON"},
        {"no root object", R"([1,2])", false, "has no root object"},
    };
    for (const Case& c : cases) {
        // Without this, messages of earlier cases would add up and the count of one would fail
        // from the second case on.
        messages.clear();
        Object* root = library.InstantiateText(c.json, "broken.prefab");
        EXPECT_EQ(root != nullptr, c.loads) << c.what;
        // The assertion stops the test before messages[0] is read from an empty vector.
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("broken.prefab"), std::string::npos) << messages[0];
    }
    // The good parts of a partly broken template still load.
    Object* root = library.InstantiateText(
        R"({"name":"a","components":[{"type":"Text","font_size":"big","text":"kept"}]})", "t");
    auto* text = FindComponent<Text>(root, "");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "kept");
    // The refused "big" leaves font_size at 32, while "text" from the same component is still
    // applied.
    EXPECT_EQ(text->font_size, 32);
    EXPECT_EQ(library.Instantiate("absent"), nullptr);
}

}  // namespace
}  // namespace engine
