/*
 * Applies the chosen card back, table background and card-face set, builds single card faces, and
 * flies the cards off after a win. Start-up reads the catalogues, fills in empty selections and
 * runs one update routine per part. Such a routine turns the saved selection into a catalogue
 * entry, gives up if its bundle is not on the device, loads the asset, records the entry in a
 * static and then redraws. Those recorded entries also decide which bundles the unload methods
 * spare. Drawing code gets its art through hooks that read the same statics, so the hooks follow
 * later theme changes.
 */
#include "screens/themes/theme_helper.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "cardtable/board/normal_poker.h"
#include "cardtable/board/poker_art.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/templates/template_library.h"
#include "engine/tween/path_curve.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "framework/assets/loader_helper.h"
#include "framework/assets/sprite_helper.h"
#include "framework/extensions/normal_extensions.h"
#include "framework/extensions/sprite_extension.h"
#include "framework/ui/template_instancer.h"
#include "services/firebase/firebase_helper.h"

namespace {

// The order fixes the card numbering: index s in UpdatePokerFront picks the name, and indexes 1
// and 3 count as red. The names are also the start of the texture file names.
constexpr const char* kSuitNames[] = {"Spade", "Heart", "Club", "Diamond"};
// Indexed by rank minus 10, so ranks 10, 11 and 12 (counted from zero) give j, q and k.
constexpr const char* kCourtLetters[] = {"j", "q", "k"};

ThemeBundles*& CustomBundles() {
    static ThemeBundles* bundles = nullptr;
    return bundles;
}

// Holds handles rather than pointers, because a root can be destroyed while it is still listed;
// its handle then yields null and the entry is skipped or pruned.
std::vector<engine::Handle<engine::Object>>& PokerRoots() {
    static std::vector<engine::Handle<engine::Object>> roots;
    return roots;
}

// Face sprites of the sets, by full path; a reloaded set starts afresh.
struct FaceSpriteCache {
    // Both pointers serve as identity marks only: FindFaceSprite compares them with the current
    // set and asset and does not read through them.
    const PokerFrontConfig* set = nullptr;
    const engine::TemplateAsset* normal = nullptr;
    std::unordered_map<std::string, std::shared_ptr<const engine::Sprite>> sprites;
};
FaceSpriteCache& FaceCache() {
    static FaceSpriteCache cache;
    return cache;
}

// Holds the theme screen's close button locked for as long as it lives; a
// routine keeps one in its frame, so ending and stopping both release it.
class CloseButtonGuard {
public:
    // The handle is copied here, so the destructor unlocks the same screen that was locked even if
    // theme_scene has been pointed at another one meanwhile. If the screen is gone by then,
    // nothing is called.
    CloseButtonGuard() : scene_(ThemeHelper::theme_scene) {
        if (ThemeCloseButtonLock* lock = scene_.Get()) lock->Lock();
    }
    ~CloseButtonGuard() {
        if (ThemeCloseButtonLock* lock = scene_.Get()) lock->Unlock();
    }
    // A copy would unlock a second time for a single Lock and could free the button while another
    // routine is still loading.
    CloseButtonGuard(const CloseButtonGuard&) = delete;
    CloseButtonGuard& operator=(const CloseButtonGuard&) = delete;

private:
    engine::Handle<ThemeCloseButtonLock> scene_;
};

// A catalogue text: under "v2/" first, then the plain config folder.
std::string ConfigText(std::string_view file, std::string_view last_resort = {}) {
    using Halcyra::Helpers::LoaderHelper;
    // The first asset that exists wins, even if its text is empty. When neither folder nor the
    // last resort has the file the result is an empty string, which the catalogue readers then
    // receive.
    for (std::string_view folder : {ThemeConfigs::kConfigV2, ThemeConfigs::kConfig}) {
        const std::string name = std::string(folder) + std::string(file);
        if (auto asset = LoaderHelper::GetAsset<engine::TextAsset>(name)) {
            return std::string(asset->Text());
        }
    }
    if (!last_resort.empty()) {
        if (auto asset = LoaderHelper::GetAsset<engine::TextAsset>(last_resort)) {
            return std::string(asset->Text());
        }
    }
    return {};
}

// Keeps a missing asset (nullopt) apart from an empty one, a difference ConfigText does not make.
// StartInitialized also hands this function to ReadAnimations as its file reader.
std::optional<std::string> AssetText(std::string_view name) {
    auto asset = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(name);
    if (!asset) return std::nullopt;
    return std::string(asset->Text());
}

engine::Handle<BehaviourScript> MakeHost(engine::Handle<BehaviourScript> host,
                                         std::string_view name) {
    // A host that is still alive is reused, so running the start-up again does not leave a second
    // object behind.
    if (host.Get()) return host;
    engine::Object* object = engine::Object::Create(name);
    return engine::Handle<BehaviourScript>(object->AddComponent<BehaviourScript>());
}

// Unload names: every entry's bundle but the in-use one, once each.
template <class List, class Config>
std::vector<std::string> UnloadNames(const List& list, const std::shared_ptr<Config>& in_use) {
    // The in-use bundle is kept under two names: the one in the recorded entry, and the one of any
    // list entry with the same identifier, which can differ if the list was read again after the
    // entry was recorded.
    std::set<std::string> keep;
    if (in_use) {
        keep.insert(in_use->asset_bundle);
        for (const auto& entry : list) {
            if (entry->identifier == in_use->identifier) keep.insert(entry->asset_bundle);
        }
    }
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& entry : list) {
        // Entries with bundles a, a, b and an empty name, with b in use, give just a. A photo in
        // use has no bundle, so it spares a catalogue bundle only if an entry shares its
        // identifier.
        if (entry->asset_bundle.empty() || keep.contains(entry->asset_bundle)) continue;
        if (seen.insert(entry->asset_bundle).second) names.push_back(entry->asset_bundle);
    }
    return names;
}

// Chooses by identifier, falling back to the first entry; an entry whose
// bundle is not on the device falls back to the first too.
template <class List>
typename List::value_type Choose(const List& list, const std::string& selected) {
    // Callers must test for null, which means an empty catalogue.
    if (list.empty()) return nullptr;
    typename List::value_type taken = list.front();
    if (!selected.empty()) {
        for (const auto& entry : list) {
            if (entry->identifier == selected) {
                taken = entry;
                break;
            }
        }
    }
    // The first entry is returned without a check of its own bundle; the update routines make that
    // check afterwards through PartOnDevice.
    if (!ThemeHelper::Bundles().IsAssetbundleAtLocal(taken->asset_bundle)) return list.front();
    return taken;
}

void RefreshBacks() {
    for (NormalPoker* poker : ThemeHelper::ActivePokers()) poker->StartPokerBackground();
}

void RefreshFronts() {
    for (NormalPoker* poker : ThemeHelper::ActivePokers()) poker->StartPokerFront();
}

// The sprite from a photo file's bytes; null when they do not decode (not
// the transparent stand-in a plain decode gives, which would leave every
// card without a back).
std::shared_ptr<const engine::Sprite> PhotoSprite(const ThemeBundles::Bytes& bytes) {
    namespace SpriteExtension = Halcyra::Extensions::SpriteExtension;
    if (!bytes) return nullptr;
    auto pixels = SpriteExtension::ToTextureWithEmpty(*bytes);
    if (!pixels) return nullptr;
    return SpriteExtension::ToSprite(std::move(pixels));
}

// A part whose bundle is not on the device keeps what it shows (logged);
// the photo has no bundle.
bool PartOnDevice(std::string_view part, const std::string& identifier, const std::string& bundle,
                  std::string_view what_stays) {
    if (bundle.empty() || ThemeHelper::Bundles().IsAssetbundleAtLocal(bundle)) return true;
    engine::Log::Warning(std::string(part) + " '" + identifier + "': its bundle '" + bundle +
                         "' is not on the device; " + std::string(what_stays));
    return false;
}

// Carries LoadPicture's result back to the routine awaiting it. It is held by shared_ptr, so both
// frames keep it alive across the waits.
struct Picture {
    std::shared_ptr<const engine::Sprite> sprite;  // null: missing or unreadable
};

// A part's picture: the photo file's bytes decoded when it has no bundle,
// else its bundle loaded and the sprite found by its full path.
engine::Routine LoadPicture(std::string bundle, std::string path, std::shared_ptr<Picture> out) {
    if (bundle.empty()) {
        auto bytes = std::make_shared<ThemeBundles::Bytes>();
        co_await ThemeHelper::Bundles().LoadingBytes(path, bytes);
        out->sprite = PhotoSprite(*bytes);
        co_return;
    }
    co_await ThemeHelper::Bundles().LoadingBundle(bundle);
    out->sprite = Halcyra::Helpers::SpriteHelper::GetSprite(path);
}

// Lets face templates share the sprite cache. A name inside the set's textures folder loses that
// prefix, because FindFaceSprite puts it back: with textures_path "t/a", the name "t/a/x.png" is
// looked up as "x.png". Other names go straight to SpriteHelper.
class FaceResolver : public engine::AssetResolver {
public:
    explicit FaceResolver(PokerFrontConfig& set) : set_(set) {}
    std::shared_ptr<const engine::Sprite> FindSprite(std::string_view name) override {
        const std::string prefix = set_.textures_path + "/";
        if (name.starts_with(prefix)) {
            return ThemeHelper::FindFaceSprite(set_, name.substr(prefix.size()));
        }
        return Halcyra::Helpers::SpriteHelper::GetSprite(name);
    }
    // Answers false for every name, so a face template cannot bring in another template through
    // this resolver.
    bool FindTemplate(std::string_view, std::string&) override { return false; }

private:
    // A plain reference, so the set must outlive the resolver. UpdatePokerFront meets this by
    // keeping the resolver on its stack.
    PokerFrontConfig& set_;
};

// A template without the named child, or whose child has no Image, is accepted and left alone, so
// a set may drop parts of the face.
void PutSprite(engine::Object* face, std::string_view child,
               std::shared_ptr<const engine::Sprite> sprite) {
    auto* image = engine::FindComponent<engine::Image>(face, child);
    if (!image) return;
    image->SetSprite(std::move(sprite));
    // The parameter has been moved from by now, so the test has to read the image's own sprite.
    if (image->sprite) {
        image->SetNativeSize();
    } else {
        image->SetColorAlpha(0);  // a missing sprite leaves the image empty
    }
}

// Walks all the way to the top and overwrites the result at each canvas, so the outermost one wins
// over nested canvases. Returns null if no ancestor, nor the object itself, has a canvas.
engine::Canvas* RootCanvas(engine::Object* object) {
    engine::Canvas* found = nullptr;
    for (engine::Object* o = object; o; o = o->Parent()) {
        if (auto* canvas = o->GetComponent<engine::Canvas>()) found = canvas;
    }
    return found;
}

std::shared_ptr<const nlohmann::json> LoadTemplate(
    const std::string& name, std::shared_ptr<const engine::TemplateAsset>& asset_out) {
    auto asset = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TemplateAsset>(name);
    asset_out = asset;
    if (!asset) return nullptr;
    // The last argument turns parse exceptions off; bad text comes back as a discarded value,
    // which the next test catches together with valid JSON that is not an object.
    auto json = nlohmann::json::parse(asset->Text(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        engine::Log::Error("Face template '" + name + "' is not a JSON object; ignored");
        // Cleared so that the asset and its JSON are either both present or both null.
        // FindFaceSprite uses the asset's address to notice a reload.
        asset_out = nullptr;
        return nullptr;
    }
    return std::make_shared<const nlohmann::json>(std::move(json));
}

}  // namespace

// Does nothing once the normal template is in place, so applying the same set again costs no
// parsing. The bundle must be loaded first. The special template may stay null; court cards then
// use the normal one.
void PokerFrontConfig::UpdateSolitaire() {
    if (NormalLoaded()) return;
    poker_normal = LoadTemplate(asset_path + "/poker_normal", poker_normal_asset);
    poker_special = LoadTemplate(asset_path + "/poker_special", poker_special_asset);
}

// --- close-button lock ----------------------------------------------------------

void ThemeCloseButtonLock::Lock() {
    // Locks are counted because several update routines can overlap. With two of them, the
    // callback gets false at the first Lock and true at the second Unlock, and nothing in between.
    if (lock_count_++ == 0 && update_close_button) update_close_button(false);
}

void ThemeCloseButtonLock::Unlock() {
    // An Unlock without a matching Lock is ignored, which keeps the count from dropping below zero
    // and upsetting later pairs.
    if (lock_count_ == 0) return;
    if (--lock_count_ == 0 && update_close_button) update_close_button(true);
}

// --- wiring ------------------------------------------------------------------------

void ThemeHelper::SetBundles(ThemeBundles* bundles) {
    CustomBundles() = bundles;
}

ThemeBundles& ThemeHelper::Bundles() {
    static AssetbundleThemeBundles local;
    return CustomBundles() ? *CustomBundles() : local;
}

// Dead handles are pruned on each call, so passing null does only that clean-up. A root already
// listed is not added again, since ActivePokers would then return its cards twice.
void ThemeHelper::RegisterPokerRoot(engine::Object* root) {
    auto& roots = PokerRoots();
    std::erase_if(roots, [](const auto& handle) { return !handle.Get(); });
    if (!root) return;
    for (const auto& handle : roots) {
        if (handle.Get() == root) return;
    }
    roots.push_back(root->GetHandle());
}

// Returns raw pointers, so use the list at once and do not keep it across a frame wait, during
// which cards may be destroyed.
std::vector<NormalPoker*> ThemeHelper::ActivePokers() {
    std::vector<NormalPoker*> pokers;
    for (const auto& handle : PokerRoots()) {
        engine::Object* root = handle.Get();
        if (!root || !root->ActiveInHierarchy()) continue;
        for (NormalPoker* poker : root->GetComponentsInChildren<NormalPoker>(false)) {
            pokers.push_back(poker);
        }
    }
    return pokers;
}

// The hooks capture nothing and read the statics when called, so one installation is enough for
// all later theme changes. Before a face set has been applied, make_front and find_sprite return
// null. Names given to find_sprite carry no extension; ".png" is added here.
void ThemeHelper::InstallPokerArt() {
    PokerArt& art = PokerArt::Current();
    art.back_sprite = [] { return poker_background_sprite; };
    art.make_front = [](int value, engine::Object* parent) {
        return UpdatePokerFront(value, parent);
    };
    art.find_sprite = [](std::string_view name) -> std::shared_ptr<const engine::Sprite> {
        if (!current_theme_config) return nullptr;
        return FindFaceSprite(*current_theme_config, std::string(name) + ".png");
    };
}

void ThemeHelper::InstallWinAnimation(SolitaireBoard& board) {
    board.seams.win_animation = [](BoardContext& context,
                                   std::vector<engine::Handle<NormalPoker>> cards) {
        // The hook receives only the BoardContext interface. If that is not a SolitaireBoard the
        // handle stays empty, and WinFlightRunning ends at once without touching the cards.
        auto* solitaire = dynamic_cast<SolitaireBoard*>(&context);
        const engine::Handle<engine::Object> object =
            solitaire ? solitaire->GetObject()->GetHandle() : engine::Handle<engine::Object>{};
        return WinFlightRunning(object, std::move(cards));
    };
}

// Puts the statics back to their starting values and destroys the host objects and the table
// scene. The hooks set by InstallPokerArt and InstallWinAnimation stay in place.
void ThemeHelper::ResetForTests() {
    for (auto* host : {&poker_front_behaviour_script, &poker_background_behaviour_script,
                       &play_background_behaviour_script}) {
        if (BehaviourScript* script = host->Get()) engine::Object::Destroy(script->GetObject());
        *host = {};
    }
    if (engine::Object* scene = play_background_full_scene.Get()) engine::Object::Destroy(scene);
    play_background_full_scene = {};
    poker_animations.clear();
    play_backgrounds.clear();
    poker_backgrounds.clear();
    poker_fronts.clear();
    theme_skins.clear();
    poker_background_sprite = nullptr;
    select_theme_config = nullptr;
    current_theme_config = nullptr;
    select_play_background_config = nullptr;
    play_background_visable = true;
    theme_scene = {};
    PokerRoots().clear();
    // The cache is keyed by address, and a set created later could land on an old address and be
    // served stale sprites.
    FaceCache() = FaceSpriteCache{};
    CustomBundles() = nullptr;
}

// --- start-up ------------------------------------------------------------------------

void ThemeHelper::ApplyFirstThemeRule(std::string_view first_theme_config) {
    // The match is exact; any other value, including the empty string used when the setting is
    // missing, leaves the catalogues as read.
    if (first_theme_config != "green_theme") return;
    for (auto& entry : play_backgrounds) {
        if (entry->identifier != "1") continue;
        // The entry is rewritten in place and keeps its position, which matters because the first
        // entry is the default. A saved selection of "1" then matches nothing, unless another
        // entry bears that identifier, and Choose falls back to the first entry.
        entry->identifier = "0";
        entry->asset_path = "assets/builds/themes/play_backgrounds/0.png";
        entry->asset_bundle = "play_backgrounds_0.assetbundle";
        entry->asset_path_thumbnail = "assets/builds/themes/play_backgrounds_thumbnail/0.png";
        entry->asset_bundle_thumbnail = "play_backgrounds_thumbnail_0.assetbundle";
        break;
    }
    for (auto& skin : theme_skins) {
        if (skin->identifier != "3") continue;
        skin->identifier = "0";
        // Points the skin at the table entry renamed above, so the two rewrites have to stay in
        // step.
        skin->play_background = "0";
        skin->asset_bundle = "theme_skins_000.assetbundle";
        skin->thumbnail = "Assets/Builds/themes/theme_skins/000/theme_skin_thumbnail.png";
        break;
    }
}

// Waits one frame after each catalogue and each host, so the work is spread over several frames
// instead of stalling one.
engine::Routine ThemeHelper::StartInitialized() {
    poker_backgrounds =
        ThemeConfigs::ReadPokerBackgrounds(ConfigText(ThemeConfigs::kPokerBackgroundFile));
    co_await engine::NextFrame();
    play_backgrounds =
        ThemeConfigs::ReadPlayBackgrounds(ConfigText(ThemeConfigs::kPlayBackgroundFile));
    co_await engine::NextFrame();
    poker_fronts = ThemeConfigs::ReadPokerFronts(ConfigText(ThemeConfigs::kPokerFrontFile));
    co_await engine::NextFrame();
    const std::string paths = AssetText(ThemeConfigs::kPathsFile).value_or("");
    poker_animations = ThemeConfigs::ReadAnimations(paths, AssetText);
    co_await engine::NextFrame();
    // Only the skins have a last resort, and kLocalSkins is looked up exactly as written, without
    // a folder put in front.
    theme_skins = ThemeConfigs::ReadThemeSkins(
        ConfigText(ThemeConfigs::kSkinFile, ThemeConfigs::kLocalSkins));
    co_await engine::NextFrame();
    // Has to come after the lists are read, as it edits them, and before the defaults are picked
    // below, so that a fresh player gets the renamed entry if it heads the list.
    ApplyFirstThemeRule(FirebaseHelper::GetStringValue("first_theme_config").value_or(""));
    // Each part has its own host, so stopping one part's routines leaves the other two running.
    // Until a host exists, the matching UpdateTheme method returns without doing anything.
    play_background_behaviour_script =
        MakeHost(play_background_behaviour_script, "play_background_behaviour_script");
    co_await engine::NextFrame();
    poker_front_behaviour_script =
        MakeHost(poker_front_behaviour_script, "poker_front_behaviour_script");
    co_await engine::NextFrame();
    poker_background_behaviour_script =
        MakeHost(poker_background_behaviour_script, "poker_background_behaviour_script");
    co_await engine::NextFrame();
    GameData& data = GameData::Get();
    // Only an empty selection is filled in. A saved identifier that the catalogue no longer has
    // stays saved, and Choose resolves it each time it is needed.
    if (data.select_poker_front.empty() && !poker_fronts.empty()) {
        data.select_poker_front = poker_fronts.front()->identifier;
    }
    if (data.select_poker_background.empty() && !poker_backgrounds.empty()) {
        data.select_poker_background = poker_backgrounds.front()->identifier;
    }
    if (data.select_play_background.empty() && !play_backgrounds.empty()) {
        data.select_play_background = play_backgrounds.front()->identifier;
    }
    // Awaited one after another, so this routine ends only when all three parts have been handled.
    co_await UpdatePokerBackground();
    co_await UpdatePlayBackground();
    co_await UpdatePokerFront();
}

// Names are listed as they stand in the catalogues: a bundle shared by two entries appears twice,
// and thumbnails are included. UnloadNames, by contrast, removes repeats.
std::vector<std::string> ThemeHelper::ThemeBundleList() {
    std::vector<std::string> names;
    for (const auto& entry : play_backgrounds) {
        names.push_back(entry->asset_bundle_thumbnail);
        names.push_back(entry->asset_bundle);
    }
    for (const auto& entry : poker_backgrounds) names.push_back(entry->asset_bundle);
    for (const auto& entry : poker_fronts) {
        names.push_back(entry->asset_bundle_thumbnail);
        names.push_back(entry->asset_bundle);
    }
    for (const auto& entry : theme_skins) names.push_back(entry->asset_bundle);
    return names;
}

engine::Routine ThemeHelper::DownloadAssetbundles() {
    // Kept in the routine's frame, so the list stays alive for the whole wait below.
    std::vector<std::string> names = ThemeBundleList();
    engine::Log::Warning("======准备主题资源======");
    co_await Bundles().ReadyAssetBundle(names);
    engine::Log::Warning("======主题资源准备完成======");
}

void ThemeHelper::ViewThemeScene(const Halcyra::ScenesManager::SceneEffect& openEffect,
                                 const Halcyra::ScenesManager::SceneEffect& closeEffect,
                                 std::function<void()> completion) {
    (void)openEffect;
    (void)closeEffect;
    engine::Log::Info("The theme screen is not part of this build yet");
    if (completion) completion();
}

// --- selection ---------------------------------------------------------------------

std::shared_ptr<PlayBackgroundConfig> ThemeHelper::GetPlayBackgroundCameraConfig() {
    // No bundle is set: an empty bundle is what makes PartOnDevice pass the entry and LoadPicture
    // read a file's bytes instead of a bundle. The identifier "-1" is the value the saved
    // selection uses for the photo.
    auto config = std::make_shared<PlayBackgroundConfig>();
    config->identifier = "-1";
    config->asset_path = std::string(kPlayBackgroundPhoto);
    config->asset_path_thumbnail = std::string(kPlayBackgroundPhotoThumbnail);
    return config;
}

std::shared_ptr<PokerBackgroundConfig> ThemeHelper::GetPokerBackgroundCamera() {
    auto config = std::make_shared<PokerBackgroundConfig>();
    config->identifier = "-1";
    config->asset_path = std::string(kPokerBackgroundPhoto);
    return config;
}

std::shared_ptr<PokerBackgroundConfig> ThemeHelper::PlayPokerBackground() {
    const std::string& selected = GameData::Get().select_poker_background;
    // If the photo file is gone, "-1" goes on to Choose, where it normally matches no entry and so
    // yields the first card back.
    if (selected == "-1" && Bundles().IsAtLocal(kPokerBackgroundPhoto)) {
        return GetPokerBackgroundCamera();
    }
    return Choose(poker_backgrounds, selected);
}

std::shared_ptr<PlayBackgroundConfig> ThemeHelper::PlayBackground() {
    const std::string& selected = GameData::Get().select_play_background;
    if (selected == "-1" && Bundles().IsAtLocal(kPlayBackgroundPhoto)) {
        return GetPlayBackgroundCameraConfig();
    }
    return Choose(play_backgrounds, selected);
}

std::shared_ptr<PokerFrontConfig> ThemeHelper::PlayPokerFront() {
    return Choose(poker_fronts, GameData::Get().select_poker_front);
}

// --- apply routines ------------------------------------------------------------------

void ThemeHelper::UpdateThemePokerBackground() {
    BehaviourScript* host = poker_background_behaviour_script.Get();
    if (!host) return;
    // A load still under way for an earlier choice is dropped first; otherwise it could finish
    // later and overwrite the newer back. The stopped routine's guard releases its lock on the
    // close button.
    host->StopAllRoutines();
    host->StartRoutine(UpdatePokerBackground());
}

void ThemeHelper::UpdateThemePlayBackground() {
    BehaviourScript* host = play_background_behaviour_script.Get();
    if (!host) return;
    host->StopAllRoutines();
    host->StartRoutine(UpdatePlayBackground());
}

void ThemeHelper::UpdateThemePokerFront() {
    BehaviourScript* host = poker_front_behaviour_script.Get();
    if (!host) return;
    host->StopAllRoutines();
    host->StartRoutine(UpdatePokerFront());
}

engine::Routine ThemeHelper::UpdatePokerBackground() {
    CloseButtonGuard guard;
    std::shared_ptr<PokerBackgroundConfig> chosen = PlayPokerBackground();
    if (!chosen) {
        engine::Log::Warning("No card back in the catalogue; the cards keep their back");
        co_return;
    }
    if (!PartOnDevice("Card back", chosen->identifier, chosen->asset_bundle,
                      "the cards keep their back")) {
        co_return;
    }
    // Recorded before the load starts, so an unload request during the wait already spares the new
    // bundle.
    select_theme_config = chosen;
    auto picture = std::make_shared<Picture>();
    co_await LoadPicture(chosen->asset_bundle, chosen->asset_path, picture);
    // A catalogue back replaces the old one even if its sprite is missing, leaving a null sprite.
    // An unreadable photo leaves the previous sprite in place. The cards are refreshed in both
    // cases.
    if (picture->sprite || !chosen->asset_bundle.empty()) {
        poker_background_sprite = picture->sprite;
    } else {
        engine::Log::Warning("The card-back photo could not be read; the back stays");
    }
    RefreshBacks();
}

engine::Routine ThemeHelper::UpdatePlayBackground() {
    CloseButtonGuard guard;
    std::shared_ptr<PlayBackgroundConfig> chosen = PlayBackground();
    if (!chosen) {
        engine::Log::Warning("No table background in the catalogue; the table stays");
        co_return;
    }
    if (!PartOnDevice("Table", chosen->identifier, chosen->asset_bundle, "the table stays")) {
        co_return;
    }
    select_play_background_config = chosen;
    auto picture = std::make_shared<Picture>();
    co_await LoadPicture(chosen->asset_bundle, chosen->asset_path, picture);
    const std::shared_ptr<const engine::Sprite> sprite = picture->sprite;
    // Looked up after the load, because the scene may have been destroyed during the wait. It is
    // created on first need and reused from then on.
    engine::Object* scene = play_background_full_scene.Get();
    if (!scene) {
        scene = Halcyra::UI::TemplateInstancer::Instantiate(kFullSceneTemplate);
        if (!scene) co_return;
        play_background_full_scene = scene->GetHandle();
    }
    if (auto* image = engine::FindComponent<engine::Image>(scene, "background")) {
        image->SetSprite(sprite);
        // Without a picture the template's plain felt colour shows; a picture
        // is drawn as it is.
        if (sprite) image->SetColor(engine::Color::White());
        // The native size must be set before the scaler reads it: a picture with a native size of
        // 1080 by 1920 makes that the reference resolution.
        image->SetNativeSize();
        if (auto* scaler = scene->GetComponent<engine::CanvasScaler>()) {
            scaler->SetReferenceResolution(image->Rect().size_delta);
        }
    }
    if (auto* canvas = scene->GetComponent<engine::Canvas>()) {
        // Applies a visibility that may have been chosen before this scene existed.
        canvas->SetEnabled(play_background_visable);
    }
}

engine::Routine ThemeHelper::UpdatePokerFront() {
    CloseButtonGuard guard;
    std::shared_ptr<PokerFrontConfig> chosen = PlayPokerFront();
    if (!chosen) {
        engine::Log::Warning("No card-face set in the catalogue; the faces stay");
        co_return;
    }
    if (!PartOnDevice("Card faces", chosen->identifier, chosen->asset_bundle, "the faces stay")) {
        co_return;
    }
    co_await Bundles().LoadingBundleWithAzure(chosen->asset_bundle);
    // Reads the templates out of the bundle, so it has to follow the load above.
    chosen->UpdateSolitaire();
    // Set only once the templates have been read. Until then, faces built during the wait still
    // come from the previous set, and the unload list still spares that set's bundle.
    current_theme_config = chosen;
    RefreshFronts();
}

void ThemeHelper::UpdatePlayBackgroundVisable(bool background_visable) {
    // Remembered even when there is no scene yet, so that UpdatePlayBackground can apply it. Only
    // the canvas is switched; the scene object stays active.
    play_background_visable = background_visable;
    if (engine::Object* scene = play_background_full_scene.Get()) {
        if (auto* canvas = scene->GetComponent<engine::Canvas>())
            canvas->SetEnabled(background_visable);
    }
}

// --- unloading -------------------------------------------------------------------------

std::vector<std::string> ThemeHelper::PokerBackgroundUnloadList() {
    return UnloadNames(poker_backgrounds, select_theme_config);
}
std::vector<std::string> ThemeHelper::PokerFrontUnloadList() {
    return UnloadNames(poker_fronts, current_theme_config);
}
std::vector<std::string> ThemeHelper::PlayBackgroundUnloadList() {
    return UnloadNames(play_backgrounds, select_play_background_config);
}
std::vector<std::string> ThemeHelper::ThemeSkinUnloadList() {
    // No skin is recorded as in use, so the null entry makes every distinct skin bundle part of
    // the list.
    return UnloadNames(theme_skins, std::shared_ptr<ThemeSkinConfig>());
}

void ThemeHelper::DestoryPorkerBackgroundBundles() {
    const auto names = PokerBackgroundUnloadList();
    Bundles().UnloadAssetBundles(names, true);
}
// Call it once UpdatePokerFront has finished: before that the recorded set is still the old one,
// and the new set's bundle would be on the list.
void ThemeHelper::DestoryPokerFrontBundles() {
    const auto names = PokerFrontUnloadList();
    Bundles().UnloadAssetBundles(names, true);
}
void ThemeHelper::DestoryPlayBackgroundBundles() {
    const auto names = PlayBackgroundUnloadList();
    Bundles().UnloadAssetBundles(names, true);
}
void ThemeHelper::DestoryThemeSkinBundles() {
    const auto names = ThemeSkinUnloadList();
    Bundles().UnloadAssetBundles(names, true);
}

// --- card faces ------------------------------------------------------------------------

std::shared_ptr<const engine::Sprite> ThemeHelper::FindFaceSprite(PokerFrontConfig& themeConfig,
                                                                  std::string_view name) {
    FaceSpriteCache& cache = FaceCache();
    // The cache serves one set at a time. Asking for another set, or for the same set with a newly
    // loaded template asset, empties it.
    if (cache.set != &themeConfig || cache.normal != themeConfig.poker_normal_asset.get()) {
        cache = FaceSpriteCache{&themeConfig, themeConfig.poker_normal_asset.get(), {}};
    }
    std::string full = themeConfig.textures_path + "/" + std::string(name);
    auto found = cache.sprites.find(full);
    // Null results are remembered too, so a file the set lacks is searched for once and not again
    // for each card.
    if (found != cache.sprites.end()) return found->second;
    auto image = Halcyra::Helpers::LoaderHelper::GetAsset<engine::ImageAsset>(full);
    std::shared_ptr<const engine::Sprite> sprite;
    // The sprite is requested only if the image asset exists and is alive; a missing file
    // therefore gives null, which the court-card fallback in UpdatePokerFront relies on.
    if (image && !image->IsDestroyed()) sprite = Halcyra::Helpers::SpriteHelper::GetSprite(full);
    cache.sprites.emplace(std::move(full), sprite);
    return sprite;
}

engine::Object* ThemeHelper::UpdatePokerFront(int poker_number, engine::Object* front_transform) {
    if (!current_theme_config) return nullptr;
    return UpdatePokerFront(*current_theme_config, poker_number, front_transform);
}

engine::Object* ThemeHelper::UpdatePokerFront(PokerFrontConfig& themeConfig, int poker_number,
                                              engine::Object* front_transform) {
    if (poker_number < 1 || poker_number > 52) return nullptr;
    // Cards run from 1 to 52, thirteen to a suit. Card 25 gives r = 24 % 13 = 11 and s = 24 / 13 =
    // 1, a red Heart queen: its files are "red_poker_12.png", "Heart_s.png" and "Heart_q.png".
    const int r = (poker_number - 1) % 13;
    const int s = (poker_number - 1) / 13;
    const bool red = s == 1 || s == 3;
    // Court cards need the special template. Without it they are built like number cards, with the
    // plain suit picture in the centre.
    const bool special = r >= 10 && themeConfig.SpecialLoaded();
    // The normal template is required only when it will be used, so a court card can still be
    // built from a set that has just the special one.
    if (!special && !themeConfig.NormalLoaded()) return nullptr;
    const nlohmann::json& root = special ? *themeConfig.poker_special : *themeConfig.poker_normal;
    FaceResolver resolver(themeConfig);
    engine::TemplateLibrary library(&resolver);
    engine::Object* face = library.InstantiateJson(
        root, special ? "poker_special.prefab" : "poker_normal.prefab", front_transform);
    if (!face) return nullptr;
    const std::string suit = kSuitNames[s];
    PutSprite(face, "number",
              FindFaceSprite(themeConfig, std::string(red ? "red_poker_" : "black_poker_") +
                                              std::to_string(r + 1) + ".png"));
    PutSprite(face, "suit_1", FindFaceSprite(themeConfig, suit + "_s.png"));
    std::shared_ptr<const engine::Sprite> centre;
    if (special) {
        const std::string letter = kCourtLetters[r - 10];
        centre = FindFaceSprite(themeConfig, suit + "_" + letter + ".png");
        // A set may draw its court cards per suit or only per colour. For card 25, "red_q.png" is
        // tried when "Heart_q.png" is missing.
        if (!centre) {
            centre =
                FindFaceSprite(themeConfig, std::string(red ? "red_" : "black_") + letter + ".png");
        }
    } else {
        centre = FindFaceSprite(themeConfig, suit + ".png");
    }
    PutSprite(face, "suit_2", std::move(centre));
    return face;
}

// --- win flight (the plan is in win_flight_plan.cpp) ---------------------------------

engine::Routine ThemeHelper::LevelCompletedAnimationRunning(
    SolitaireBoard& solitaire_board, std::vector<engine::Handle<NormalPoker>> cards) {
    engine::Handle<engine::Object> board = solitaire_board.GetObject()->GetHandle();
    co_await WinFlightRunning(board, std::move(cards));
}

// Launches the cards one by one along a random path, waits a second, then fades them out in turn.
// With 52 cards the launches take about 1.3 s, and the last fade starts about 4.9 s in (1.3 + 1 +
// 2.6). The routine ends right after starting that fade, without waiting for its 0.15 s.
engine::Routine ThemeHelper::WinFlightRunning(engine::Handle<engine::Object> board,
                                              std::vector<engine::Handle<NormalPoker>> cards) {
    engine::Object* board_object = board.Get();
    if (!board_object) co_return;
    engine::Canvas* canvas = RootCanvas(board_object);
    engine::App* app = engine::App::Current();
    // The fixed size stands in only when no app is running.
    const engine::Vec2 screen = app ? app->ScreenSize() : engine::Vec2{1080, 1920};
    engine::Handle<engine::Object> canvas_object =
        canvas ? canvas->GetObject()->GetHandle() : engine::Handle<engine::Object>();
    // Path units to window pixels through the root canvas (centred on the screen).
    auto to_screen = [canvas_object, screen](const engine::Vec3& p) {
        // One path unit is 100 canvas units. The point (1.5, -2) becomes (150, -200); with no
        // canvas on a 1080 by 1920 screen that lands at (690, 760).
        const engine::Vec2 local{p.x * 100, p.y * 100};
        if (engine::Object* c = canvas_object.Get()) return c->Rect().LocalToScreen(local);
        return engine::Vec2{screen.x / 2 + local.x, screen.y / 2 + local.y};
    };
    auto to_screen_x = [&to_screen](float x) { return to_screen({x, 0, 0}).x; };

    std::shared_ptr<AnimationConfig> path =
        Halcyra::Extensions::NormalExtensions::RandomOne(poker_animations);
    const int count = static_cast<int>(cards.size());
    std::vector<engine::Vec3> no_path;
    // With no animation available the plan gets an empty path. It must then return no points,
    // because the block below uses the path without testing it again. The cards skip the flight
    // and only fade.
    WinFlightPlan plan =
        PlanWinFlight(path ? path->running_paths : no_path, count, to_screen_x, screen);
    engine::Handle<engine::Object> pointer_handle;
    if (!plan.points.empty()) {
        const std::vector<engine::Vec3>& p = path->running_paths;
        engine::Object* pointer = engine::Object::Create("clone_pointer", board_object);
        pointer->Rect().SetWorldPosition(to_screen(p[0]));
        std::vector<engine::Vec2> screen_path;
        for (const auto& point : p) screen_path.push_back(to_screen(point));
        pointer_handle = pointer->GetHandle();
        // The callbacks look the object up through its handle on each call, as it may be destroyed
        // while the tween is still running.
        engine::Tween::Path<engine::Vec2>(
            [pointer_handle] {
                engine::Object* o = pointer_handle.Get();
                return o ? o->Rect().WorldPosition() : engine::Vec2{};
            },
            [pointer_handle](const engine::Vec2& v) {
                if (engine::Object* o = pointer_handle.Get()) o->Rect().SetWorldPosition(v);
            },
            screen_path, 0.05f, {engine::PathType::CatmullRom, false, 10})
            .SetTarget(engine::Handle<engine::Tracked>(pointer));

        const int n = static_cast<int>(plan.points.size());
        std::vector<engine::Vec2> samples;
        samples.reserve(plan.points.size());
        // Converted once before the launches, so all cards share the same window positions.
        for (const auto& q : plan.points) samples.push_back(to_screen(q));
        for (int k = 0; k < count; ++k) {
            co_await engine::WaitForSeconds(0.025f);
            // Looked up after the wait, since the card or the board may have gone meanwhile. A
            // missing card still uses up its 0.025 s slot, which keeps the rhythm for the rest.
            NormalPoker* poker = cards[static_cast<std::size_t>(k)].Get();
            engine::Object* host = board.Get();
            if (!poker || !host) continue;
            engine::Object* card = poker->GetObject();
            card->SetParent(host, true);
            // The plan must hold one start index per card, none of them negative.
            const int start = plan.start_index[static_cast<std::size_t>(k)];
            std::vector<engine::Vec2> lap(samples.size());
            for (int i = 0; i < n; ++i) {
                // Rotates the shared loop so that each card begins at its own point. With n = 5
                // and start = 3 the order is 3, 4, 0, 1, 2.
                lap[static_cast<std::size_t>(i)] =
                    samples[static_cast<std::size_t>((start + i) % n)];
            }
            engine::Handle<engine::Object> handle = card->GetHandle();
            auto get = [handle] {
                engine::Object* o = handle.Get();
                return o ? o->Rect().WorldPosition() : engine::Vec2{};
            };
            auto set = [handle](const engine::Vec2& v) {
                if (engine::Object* o = handle.Get()) o->Rect().SetWorldPosition(v);
            };
            const float c = plan.card_scale;
            // The card moves to its first point in 0.2 s while the joined scaling finishes in 0.05
            // s, and only then starts its 10.4 s lap. The fade below begins long before that lap
            // is over, so cards vanish in mid-flight.
            engine::Sequence::Create()
                .Append(engine::Tween::To<engine::Vec2>(get, set, lap.front(), 0.2f)
                            .SetEase(engine::Ease::Linear))
                .Join(engine::Tween::To<engine::Vec3>(
                    [handle] {
                        engine::Object* o = handle.Get();
                        return o ? o->Rect().local_scale : engine::Vec3{1, 1, 1};
                    },
                    [handle](const engine::Vec3& v) {
                        if (engine::Object* o = handle.Get()) o->Rect().SetLocalScale(v);
                    },
                    engine::Vec3{c, c, c}, 0.05f))
                .Append(engine::Tween::Path<engine::Vec2>(get, set, lap, 10.4f,
                                                          {engine::PathType::Linear, false, 10})
                            .SetEase(engine::Ease::Linear))
                .SetTarget(engine::Handle<engine::Tracked>(card));
        }
    }
    // Reached with or without a flight; without one, the cards fade where they lie.
    co_await engine::WaitForSeconds(1.0f);
    for (const auto& handle : cards) {
        NormalPoker* poker = handle.Get();
        if (!poker) continue;
        engine::Object* card = poker->GetObject();
        auto* group = card->GetComponent<engine::CanvasGroup>();
        // Fading goes through a group on the card, so one alpha value covers all its images. A
        // group already on the card is reused.
        if (!group) group = card->AddComponent<engine::CanvasGroup>();
        co_await engine::WaitForSeconds(0.05f);
        engine::Handle<engine::CanvasGroup> group_handle(group);
        // The card may have been destroyed during the wait, so the raw group pointer may be used
        // again only after this check.
        if (!group_handle.Get()) continue;
        engine::Tween::To<float>(
            [group_handle] {
                engine::CanvasGroup* g = group_handle.Get();
                return g ? g->alpha : 0.0f;
            },
            [group_handle](const float& a) {
                if (engine::CanvasGroup* g = group_handle.Get()) g->SetAlpha(a);
            },
            0.0f, 0.15f)
            .SetEase(engine::Ease::Linear)
            .SetTarget(engine::Handle<engine::Tracked>(group));
    }
    // The handle is empty if there was no flight, and yields null if the pointer object went away
    // together with the board.
    if (engine::Object* pointer = pointer_handle.Get()) engine::Object::Destroy(pointer);
}
