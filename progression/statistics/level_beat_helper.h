#pragma once
// LevelBeatHelper: "you beat N% of players" from the play time.
//
// The bands come once, at start-up, from the remote string
// "play_level_beat_config": bands separated by ";", each four en-US numbers
// separated by ",": start seconds (inclusive), limit seconds (exclusive; a
// negative limit is open-ended, stored as the largest float), start beat,
// limit beat. A band with other than four fields is skipped; a field that is
// not a number counts as 0. Later remote values are not picked up.
//
// GetLevelBeat takes the first band holding the time, else the last band,
// and draws uniformly between its two beats, both included (in either
// order: a band written high-to-low still gives a value between them). With
// no band at all there is no figure, and the level-completed screen hides
// its box rather than guess one.
//
// The figure is shown through the localized format "string_level_beat"
// ("normal_regions"), its argument {0}; a malformed format is shown as
// itself (engine::Format never throws).
//
// Main thread only.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/crypto/random.h"
#include "engine/routine/routine.h"
#include "engine/ui/text.h"

struct LevelBeatConfig {
    float start_secords = 0;
    float limit_secords = 0;
    float start_beat = 0;
    float limit_beat = 0;
};

class LevelBeatHelper {
public:
    static constexpr const char* kConfigKey = "play_level_beat_config";
    static constexpr const char* kFormatKey = "string_level_beat";

    // Empties the band list, waits one frame, then reads the remote string.
    static engine::Routine StartInitialized();
    // The bands of a configuration text (see the top).
    static std::vector<LevelBeatConfig> ParseConfig(std::string_view text);
    static const std::vector<LevelBeatConfig>& level_beat_configs();
    static void SetConfigs(std::vector<LevelBeatConfig> configs);

    // Nothing when there is no band.
    static std::optional<float> GetLevelBeat(float play_secords,
                                             engine::Random& random = SharedRandom());
    // Writes the figure into the label; false (label untouched) with no band.
    static bool UpdateLevelBeat(float play_secords, engine::Text* level_beat_label);

private:
    static engine::Random& SharedRandom();
};
