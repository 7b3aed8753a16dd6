// A dealt board drawn headless with the shipped themes, switched live part by
// part, in portrait and landscape, and frames of the win flight; saved as
// PNGs for people to look at and checked at a few pixels.
#include <filesystem>
#include <span>

#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/poker_art.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/rules/deal.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_runtime.h"
#include "theme_fixture.h"

namespace {

// Equals 0.64: a board 1687.5 units wide spans 1080 canvas units.
constexpr float kBoardScale = 1080.0f / 1687.5f;

// A null config gives "(none)", so a missing selection fails a comparison with readable text
// instead of a crash.
template <class Config>
std::string Id(const std::shared_ptr<Config>& config) {
    return config ? config->identifier : "(none)";
}

// Declared early because Shoot takes it by reference; the full type follows the class.
struct ThemeCase;

class ThemeScreenshot : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        ThemeHelper::SetBundles(nullptr);  // the shipped copies, for real
        ui_ = engine::UiRuntime::Attach(app_);
        ASSERT_NE(ui_, nullptr);
        for (const char* bundle : {"config.assetbundle", "common.assetbundle"}) {
            ASSERT_NE(engine::Bundles().LoadFromFile(engine::Paths::ShippedFolder() / bundle),
                      nullptr);
        }
        // The flag goes in as a pointer parameter, which the coroutine frame keeps. A capturing
        // lambda would lose its captures once the temporary was gone.
        bool done = false;
        struct Run {
            static engine::Routine Go(bool* flag) {
                co_await ThemeHelper::StartInitialized();
                *flag = true;
            }
        };
        Host()->StartRoutine(Run::Go(&done));
        // Gives up after 30 frames, 0.6 s of app time, so a stuck start fails the assert below
        // rather than hanging.
        for (int i = 0; i < 30 && !done; ++i) app_.RunFrame(0.02f);
        ASSERT_TRUE(done);
        // The cases further down use face ids up to "4", back ids up to "6" and table ids up to
        // "5", in line with these counts.
        ASSERT_EQ(ThemeHelper::poker_fronts.size(), 4u);
        ASSERT_EQ(ThemeHelper::poker_backgrounds.size(), 6u);
        ASSERT_EQ(ThemeHelper::play_backgrounds.size(), 5u);
        ASSERT_EQ(ThemeHelper::poker_animations.size(), 5u);
        ThemeHelper::InstallPokerArt();

        engine::Object* canvas = engine::Object::Create("play_canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>();
        ThemeHelper::RegisterPokerRoot(canvas);
        board_object_ = engine::Object::Create("board", canvas);
        board_object_->Rect().StretchToParent();
        board_object_->Rect().SetLocalScale({kBoardScale, kBoardScale, 1});
        board_ = board_object_->AddComponent<SolitaireBoard>();
        // A fixed seed deals the same deck in each run, so the sampled cards and saved pictures
        // can be compared.
        cardtable::rules::DealRandom random(11);
        const auto deck = cardtable::rules::ShuffledDeck(random);
        SolitaireStart record;
        record.LoadNormalLevel(4, std::vector<int>(deck.begin(), deck.end()));
        board_->StartRoutine(board_->StartBoard(nullptr, record));
        // The deal (one card a frame at most), then the column tops turning.
        for (int i = 0; i < 400 && !board_->Available(); ++i) app_.RunFrame(0.05f);
        // The loop above allows 400 frames of 0.05 s, 20 s of app time; the frames below add one
        // more second before anything is sampled.
        ASSERT_TRUE(board_->Available());
        Frames(20, 0.05f);
    }
    // Draws a frame first so the picture includes changes made since the last one. This also moves
    // the clock on by 0.02 s.
    void Save(const std::string& name) {
        app_.RunFrame(0.02f);
        const auto dir = std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots/themes";
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(ui_->GetRenderer().SavePng((dir / name).string())) << name;
    }
    // Screen y grows upwards while picture rows are counted from the top, so y is flipped: at
    // height 1920, y = 3 reads row 1916.
    std::array<int, 3> Pixel(engine::Vec2 screen) {
        const int x = static_cast<int>(screen.x);
        const int y = ui_->GetRenderer().Height() - 1 - static_cast<int>(screen.y);
        std::uint8_t rgba[4] = {};
        EXPECT_TRUE(ui_->GetRenderer().ReadPixel(x, y, rgba)) << x << "," << y;
        return {rgba[0], rgba[1], rgba[2]};
    }
    // A point on the blank paper of column 0's face-up top card.
    std::array<int, 3> TopCardPaper() {
        // The last entry is the card on top of the column. back() needs a column that isn't empty.
        NormalPoker* top = board_->normal_stacks[0]->current_pokers.back();
        const engine::Vec2 at = top->GetObject()->Rect().WorldPosition();
        const float s = top->GetObject()->Rect().WorldMatrix().a;  // screen pixels per card unit
        // The offset is in card units, so it scales with the card: at s = 0.64 the sample lies
        // 44.8 pixels left of and 64 below the card's position.
        return Pixel(at + engine::Vec2{-70 * s, -100 * s});
    }
    // The selections are written before the updates run, and the frames after them let the new art
    // reach the screen before pixels are read.
    void Apply(const char* faces, const char* back, const char* table) {
        GameData::Get().select_poker_front = faces;
        GameData::Get().select_poker_background = back;
        GameData::Get().select_play_background = table;
        ThemeHelper::UpdateThemePokerFront();
        ThemeHelper::UpdateThemePokerBackground();
        ThemeHelper::UpdateThemePlayBackground();
        Frames(3, 0.02f);
    }

    // One dealt board in that theme, switched to it live, saved and checked.
    void Shoot(const ThemeCase& c);
    void Fly(const std::string& prefix, std::initializer_list<float> times);
    // The app's screen size and the renderer's picture are resized separately and must agree, or
    // Pixel would sample the wrong place. The flag also picks the file suffix in Shoot and the
    // card scale expected in Fly.
    void UseLandscape() {
        app_.SetScreenSize({1920, 1080});
        ASSERT_TRUE(ui_->GetRenderer().ResizeSoftware(1920, 1080));
        landscape_ = true;
        Frames(2, 0.02f);
    }
    bool landscape_ = false;

    // Belongs to the derived class, so it is destroyed before the app it is attached to.
    std::unique_ptr<engine::UiRuntime> ui_;
    engine::Object* board_object_ = nullptr;
    SolitaireBoard* board_ = nullptr;
};

// The strings are config identifiers, compared by content with Id(). dark_paper is true just for
// face set "4".
struct ThemeCase {
    const char *faces, *back, *table;
    bool dark_paper;
};

// Between them the two halves show every face set, back and table.
const ThemeCase kFirstHalf[] = {
    {"1", "1", "1", false}, {"2", "2", "2", false}, {"3", "3", "3", false}};
// There are six backs but four face sets and five tables, so faces "1" and "2" and table "1" come
// round again here.
const ThemeCase kSecondHalf[] = {
    {"4", "4", "4", true}, {"1", "5", "5", false}, {"2", "6", "1", false}};

// Checks the chosen configs first, then the drawn result, so a failure shows whether selection or
// drawing went wrong.
void ThemeScreenshot::Shoot(const ThemeCase& c) {
    const std::string name =
        std::string("faces_") + c.faces + "_back_" + c.back + "_table_" + c.table;
    SCOPED_TRACE(name);
    Apply(c.faces, c.back, c.table);
    EXPECT_EQ(Id(ThemeHelper::current_theme_config), c.faces);
    EXPECT_EQ(Id(ThemeHelper::select_theme_config), c.back);
    EXPECT_EQ(Id(ThemeHelper::select_play_background_config), c.table);
    Save(name + (landscape_ ? "_landscape.png" : "_portrait.png"));
    const auto paper = TopCardPaper();
    // Compares two booleans, so it fails both when dark faces look light and when light faces look
    // dark.
    EXPECT_EQ(paper[0] < 90, c.dark_paper) << paper[0] << "," << paper[1];
    // The felt fills the window whichever way it is turned: a corner is felt,
    // not the clear colour.
    const auto corner = Pixel({3, 3});
    EXPECT_GT(corner[0] + corner[1] + corner[2], 30) << corner[0] << "," << corner[1];
}

TEST_F(ThemeScreenshot, SetsBacksAndTablesOneToThree) {
    for (const ThemeCase& c : kFirstHalf) Shoot(c);
}

TEST_F(ThemeScreenshot, SetsBacksAndTablesFourToSix) {
    for (const ThemeCase& c : kSecondHalf) Shoot(c);
}

TEST_F(ThemeScreenshot, LandscapeOneToThree) {
    UseLandscape();
    for (const ThemeCase& c : kFirstHalf) Shoot(c);
}

TEST_F(ThemeScreenshot, LandscapeFourToSix) {
    UseLandscape();
    for (const ThemeCase& c : kSecondHalf) Shoot(c);
}

// Changes one part at a time and calls just that part's update, so each check depends on a single
// switch.
TEST_F(ThemeScreenshot, LiveSwitchOfEachPart) {
    Apply("1", "1", "1");
    Save("switch_0_before.png");
    GameData::Get().select_poker_front = "4";
    ThemeHelper::UpdateThemePokerFront();
    Frames(2, 0.02f);
    Save("switch_1_faces.png");
    EXPECT_LT(TopCardPaper()[0], 90) << "the dark faces are on the live cards";
    GameData::Get().select_poker_background = "5";
    ThemeHelper::UpdateThemePokerBackground();
    Frames(2, 0.02f);
    Save("switch_2_back.png");
    engine::Object* back =
        board_->normal_stacks[0]->current_pokers.front()->poker_background->Find("background");
    auto* image = back ? back->GetComponent<engine::Image>() : nullptr;
    ASSERT_NE(image, nullptr);
    // Compares sprite pointers: the live card must hold the very sprite the helper now has, not a
    // similar one.
    EXPECT_EQ(image->sprite, ThemeHelper::poker_background_sprite);
    GameData::Get().select_play_background = "3";
    ThemeHelper::UpdateThemePlayBackground();
    Frames(2, 0.02f);
    Save("switch_3_table.png");
    const auto felt = Pixel({540, 1000});
    EXPECT_GT(felt[0], felt[1] + 20) << "burgundy felt";
}

// Flies the first 52 live cards along the heart, saving a frame at each time.
void ThemeScreenshot::Fly(const std::string& prefix, std::initializer_list<float> times) {
    // Cards are held by handle because the flight runs many frames; the first is looked up again
    // afterwards and checked for null.
    Apply("3", "2", "4");
    std::vector<engine::Handle<NormalPoker>> cards;
    for (NormalPoker* poker : ThemeHelper::ActivePokers()) {
        if (cards.size() == 52) break;
        poker->VisablePokerFront();
        poker->StartAlpha(1);
        cards.emplace_back(poker);
    }
    ASSERT_EQ(cards.size(), 52u);
    // The right-hand side copies the first config before the list is replaced. With one entry
    // left, the path is the same in each run.
    ThemeHelper::poker_animations = {ThemeHelper::poker_animations[0]};  // the heart
    struct Run {
        static engine::Routine Go(engine::Handle<engine::Object> board,
                                  std::vector<engine::Handle<NormalPoker>> flying) {
            co_await ThemeHelper::WinFlightRunning(board, std::move(flying));
        }
    };
    Host()->StartRoutine(Run::Go(board_object_->GetHandle(), cards));
    float t = 0;
    int shot = 0;
    for (float at : times) {
        // t doesn't count the frame that Save runs, so each picture lags its listed time a little
        // more: the third, asked for at 2.6 s, shows about 2.66 s.
        while (t < at) {
            app_.RunFrame(0.02f);
            t += 0.02f;
        }
        Save(prefix + std::to_string(shot++) + ".png");
    }
    NormalPoker* first = cards.front().Get();
    ASSERT_NE(first, nullptr);
    // A card in flight hangs directly under the board instead of its pile, at 0.6 scale in
    // portrait and 0.3 in landscape.
    EXPECT_EQ(first->GetObject()->Parent(), board_object_);
    EXPECT_NEAR(first->GetObject()->Rect().local_scale.x, landscape_ ? 0.3f : 0.6f, 1e-4f);
}

TEST_F(ThemeScreenshot, FramesOfTheWinFlight) {
    Fly("flight_", {0.6f, 1.4f, 2.6f});
}

TEST_F(ThemeScreenshot, WinFlightInLandscape) {
    UseLandscape();
    Fly("flight_landscape_", {2.0f});
}

}  // namespace
