// The sounds a game on the play screen makes go through the game's sound
// keys: the screen, not each mode, connects its board to them.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "play_fixture.h"
#include "screens/device/my_audio_helper.h"

namespace play_test {
namespace {

using ::testing::IsSupersetOf;

// Writes down every file the sound keys lead to, as the sound manager would play it.
class RecordingPlayer : public SoundPlayer {
public:
    void Play(std::string_view file_name) override { played.emplace_back(file_name); }
    engine::AudioSource* PlayLoop(std::string_view file_name, int) override {
        played.emplace_back(file_name);
        return nullptr;
    }
    void StopSound(std::string_view) override {}
    void StopSounds() override {}
    std::vector<std::string> played;
};

class PlaySounds : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        MyAudioHelper::Table table;
        for (const char* key :
             {"send_card", "move_card", "collect_pre", "level_complete", "victory_animation"}) {
            table[key] = std::string(key) + ".wav";
        }
        MyAudioHelper::SetTable(table);
        MyAudioHelper::SetPlayer(player_);
    }
    void TearDown() override {
        MyAudioHelper::SetPlayer(nullptr);
        MyAudioHelper::SetTable({});
        PlayFixture::TearDown();
    }
    std::shared_ptr<RecordingPlayer> player_ = std::make_shared<RecordingPlayer>();
};

TEST_F(PlaySounds, ADealSendsItsCards) {
    StartAndSettle(Deal(11));
    ASSERT_TRUE(Ready());
    EXPECT_THAT(player_->played, IsSupersetOf({"send_card.wav"}));
}

// Seven foundations full, king..two of spades with the ace beside it: one
// drag finishes the last run, its collection the game, and the win plays out.
TEST_F(PlaySounds, TheMoveTheCollectionAndTheWinAreHeard) {
    std::vector<std::vector<int>> foundations(7);
    for (auto& pile : foundations) {
        for (int n = 1; n <= 13; ++n) pile.push_back(n);
    }
    std::vector<int> run;
    for (int n = 13; n >= 2; --n) run.push_back(n);
    StartAndSettle(Saved({run, {1}}, {}, foundations));
    ASSERT_TRUE(Ready());
    DragRun(1, 1, 0);
    Run(6.0f);
    ASSERT_THAT(events, ::testing::Contains("won"));
    EXPECT_THAT(player_->played, IsSupersetOf({"move_card.wav", "collect_pre.wav",
                                               "level_complete.wav", "victory_animation.wav"}));
}

}  // namespace
}  // namespace play_test
