// The boot's board wiring: the sounds a game makes reach the audio system.
#include "app/board_wiring.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "../../cardtable/controller/board_fixture.h"
#include "../../framework/assets/bundle_fixture.h"
#include "../../support/silent_wav.h"
#include "engine/audio/audio_system.h"
#include "screens/device/my_audio_helper.h"

namespace {

using ::testing::IsSupersetOf;

class BoardWiring : public fixture::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        ASSERT_TRUE(engine::Audio().Open(22050, 2)) << "dummy driver expected";
        const std::string wav = fixture::SilentWav();
        std::vector<std::pair<std::string, std::string>> entries;
        MyAudioHelper::Table table;
        for (const char* key : kKeys) {
            entries.push_back({std::string("assets/builds/common/sounds/") + key + ".wav", wav});
            table[key] = key;
        }
        LoadBundle("common.assetbundle", entries);
        MyAudioHelper::SetTable(table);
        MyAudioHelper::SetPlayer(nullptr);
    }
    void TearDown() override {
        engine::Audio().StopAll();
        engine::Audio().Poll();
        BundleFixture::TearDown();
    }
    static constexpr const char* kKeys[] = {"move_card", "send_card", "collect_pre",
                                            "level_complete", "victory_animation"};
};

// King..two of spades with the ace beside it: the move finishes the run,
// its collection finishes the game, and the win plays out.
TEST_F(BoardWiring, TheSoundsOfAGameReachTheAudioSystem) {
    BoardFixture f;
    ConnectBoard(*f.board);
    std::vector<std::string> played;
    engine::Audio().source_finished.AddListener([&](engine::AudioSource& source) {
        const std::string& name = source.Clip()->Name();
        const auto slash = name.find_last_of('/');
        played.push_back(name.substr(slash + 1, name.rfind('.') - slash - 1));
    });
    f.StartAndSettle(BoardFixture::Saved({BoardFixture::Run(13, 2), {1}}, {}, {}));
    f.DragRun(1, 1, 0);
    f.Step(5.0f);
    ASSERT_EQ(f.results.size(), 1u) << "the game was won";
    // What still plays ends as the mixer would report it.
    for (std::size_t id = 0; id < engine::Audio().SourceCount(); ++id) {
        engine::AudioSource* source = engine::Audio().Source(static_cast<int>(id));
        if (source && source->IsPlaying()) engine::Audio().NotifyChannelFinished(source->Id());
    }
    engine::Audio().Poll();
    EXPECT_THAT(played,
                IsSupersetOf({"move_card", "collect_pre", "level_complete", "victory_animation"}));
}

}  // namespace
