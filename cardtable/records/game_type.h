#pragma once
// The game mode of the game in progress, stored as its integer in both forms
// of the player record. A stored value outside the list is kept as it is; the
// launcher treats it as an unknown mode.

#include <cstdint>

enum class GameType : std::int32_t {
    None = 0,
    Random_Game = 1,
    Daily_Challenges = 2,
    Monthly_Game = 3,
    Spiderette_Game = 4,  // never entered
    Tutorial_Game = 5,
};
