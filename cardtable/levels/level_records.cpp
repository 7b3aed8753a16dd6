/*
 * Fills a SolitaireStart from the deal that SolutionHelper picks, and wraps the loading of the key
 * and the levels in coroutines. The key routine has to finish before the level routine reads a
 * file, because lines are deciphered while they load and without a key are stored as they stand.
 */
#include "cardtable/levels/level_records.h"

#include "cardtable/levels/decrypt_helper.h"
#include "cardtable/records/game_data.h"
#include "engine/assets/asset.h"
#include "framework/assets/loader_helper.h"

namespace LevelRecords {

std::optional<std::string> BundleLevelText(std::string_view path) {
    auto asset = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(path);
    if (!asset) return std::nullopt;
    return std::string(asset->Text());
}

SolitaireStart BuildStart(const LevelDeal& deal) {
    SolitaireStart start;
    // LoadNormalLevel runs first and the other facts are set after it, so whatever it writes to
    // the record cannot replace them.
    start.LoadNormalLevel(deal.suit_number, deal.values);
    start.play_level = deal.play_level;
    start.auto_hint_system = deal.auto_hint_system;
    start.current_date = deal.current_date;
    return start;
}

SolitaireStart RandomSolitaireStart(const RandomDealRequest& request) {
    return BuildStart(SolutionHelper::RandomSolitaireStart(request));
}

SolitaireStart RandomSolitaireStart() {
    const GameData& data = GameData::Get();
    return RandomSolitaireStart(RandomDealRequest{
        .play_number = data.play_number,
        .suit_number = data.suit_number,
        .level_easy = data.level_easy,
    });
}

SolitaireStart DailySolitaireStart(engine::DateTime date_time) {
    return BuildStart(SolutionHelper::DailySolitaireStart(date_time.Ticks()));
}

engine::Routine DecryptStartInitialized() {
    co_await engine::NextFrame();
    DecryptHelper::StartInitialized();
}

engine::Routine SolutionStartInitialized(int vip_start_level) {
    co_await engine::NextFrame();
    // A source set earlier stays in place. The check must come before StartInitialized, which
    // loads no lines without a source.
    if (!SolutionHelper::HasTextSource()) SolutionHelper::SetTextSource(BundleLevelText);
    SolutionHelper::StartInitialized(vip_start_level);
    co_await engine::NextFrame();
}

}  // namespace LevelRecords
