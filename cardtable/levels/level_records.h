#pragma once
// The level library's side that knows the game: turning a chosen deal into a
// SolitaireStart for the player record as it stands, and the start-up routines
// that load the key and the level files through the framework's asset lookup.
//
// solution_helper.h stays free of the player record and of assets so its rules
// test on plain values; this file is the thin layer the game modes call.

#include "cardtable/levels/solution_helper.h"
#include "cardtable/records/solitaire_start.h"
#include "engine/base/datetime.h"
#include "engine/routine/routine.h"

namespace LevelRecords {

// The level files as the loaded bundles hold them (LoaderHelper::GetAsset of
// the full lower-case path); SolutionHelper uses this when no other source was set.
std::optional<std::string> BundleLevelText(std::string_view path);

// The next random game's record for GameData::Get() as it stands: the deal by
// play count, suit count and easy flag, `play_level` and the first game's idle hint.
SolitaireStart RandomSolitaireStart();
// The same from explicit facts (tests, the developer panel).
SolitaireStart RandomSolitaireStart(const RandomDealRequest& request);
// The daily challenge's one-suit record for a date; `current_date` holds its ticks.
SolitaireStart DailySolitaireStart(engine::DateTime date_time);
// A record built from a LevelDeal the caller already chose.
SolitaireStart BuildStart(const LevelDeal& deal);

// Start-up steps. The key routine waits one frame, then loads "tarsk_cfg".
// The level routine loads the four lists between two frame waits: deciphering
// every shipped line takes a few milliseconds, so it need not be spread wider.
engine::Routine DecryptStartInitialized();
engine::Routine SolutionStartInitialized(int vip_start_level);

}  // namespace LevelRecords
