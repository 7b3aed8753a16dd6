#include "app/desktop_boot.h"

#include <array>
#include <string>

#include "cardtable/board/poker_art.h"
#include "cardtable/board/table_board.h"
#include "cardtable/levels/level_records.h"
#include "cardtable/records/game_data.h"
#include "cardtable/records/solitaire_start.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "framework/assets/sprite_helper.h"
#include "screens/device/my_audio_helper.h"
#include "screens/layout/orientation_helper.h"
#include "screens/device/platform_string_helper.h"
#include "screens/device/special_device_helper.h"
#include "screens/device/system_info_helper.h"
#include "services/attribution/attribution_helper.h"
#include "services/firebase/firebase_helper.h"

namespace {

// Loaded in this order at start; the theme bundles hold the default card
// faces, back and table until the theme catalogue takes over their loading.
constexpr std::array kStartBundles = {
    "local.assetbundle",
    "config.assetbundle",
    "play_shader.assetbundle",
    "common.assetbundle",
    "poker_fronts_001.assetbundle",
    "poker_backgrounds_1.assetbundle",
    "play_backgrounds_1.assetbundle",
};

void LoadStartBundles() {
    for (const char* name : kStartBundles) {
        const auto file = engine::Paths::ShippedFolder() / name;
        if (engine::Bundles().Find(name)) continue;
        if (!engine::Bundles().LoadFromFile(file)) {
            engine::Log::Error(std::string("The shipped bundle '") + name +
                               "' could not be loaded; its content will be missing");
        }
    }
}

// The resumed game when the saved one passes the check, else a new deal.
SolitaireStart GameToPlay() {
    GameData& data = GameData::Get();
    if (!data.string_play_data.empty()) {
        if (auto saved = SolitaireStart::FromSavedGame(data.string_play_data)) return *saved;
        engine::Log::Warning("The saved game cannot be resumed; dealing a new one");
        data.string_play_data.clear();
        data.gameType = GameType::None;
    }
    if (data.suit_number < 1 || data.suit_number > 4) data.suit_number = 1;
    SolitaireStart start = LevelRecords::RandomSolitaireStart();
    ++data.play_number;
    data.gameType = GameType::Random_Game;
    return start;
}

}  // namespace

void DesktopBoot::Begin() {
    StartRoutine(Running());
}

engine::Routine DesktopBoot::Running() {
    SystemInfoHelper::StartInitialized();
    services::AttributionHelper::Start();
    co_await OrientationHelper::StartInitialized();
    LoadStartBundles();
    co_await LevelRecords::DecryptStartInitialized();
    FirebaseHelper::Initialized();
    co_await PlatformStringHelper::StartInitialized();
    co_await SpecialDeviceHelper::StartInitialized();
    co_await MyAudioHelper::StartInitialized();
    co_await LevelRecords::SolutionStartInitialized(FirebaseHelper::GetIntValue("vip_start_level"));
    BuildTable();
}

void DesktopBoot::BuildTable() {
    PokerArt& art = PokerArt::Current();
    art.find_sprite = [](std::string_view name) {
        return Halcyra::Helpers::SpriteHelper::GetSprite(name);
    };
    art.back_sprite = [] {
        return Halcyra::Helpers::SpriteHelper::GetSprite("poker_backgrounds/1.png");
    };

    engine::Object* canvas = engine::Object::Create("play_canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    engine::Object* table = engine::Object::Create("play_background", canvas);
    table->Rect().StretchToParent();
    auto* felt = table->AddComponent<engine::Image>();
    felt->sprite = Halcyra::Helpers::SpriteHelper::GetSprite("play_backgrounds/1.png");
    felt->raycast_target = false;
    if (!felt->sprite) felt->color = engine::Color::FromBytes(21, 96, 52);

    engine::Object* board_object = engine::Object::Create("board", canvas);
    board_object->Rect().StretchToParent();
    auto* board = board_object->AddComponent<TableBoard>();
    if (!board->StartTable(GameToPlay())) {
        engine::Log::Error("The table could not start");
        return;
    }
    board->SaveBoard();
    board_ = engine::Handle<TableBoard>(board);
}

void DesktopBoot::SaveAll() {
    if (TableBoard* board = board_.Get()) board->SaveBoard();
    GameData::Get().FlushData();
    engine::Prefs().Save();
}

void DesktopBoot::OnApplicationPause(bool paused) {
    if (paused) SaveAll();
}

void DesktopBoot::OnApplicationQuit() {
    SaveAll();
}
