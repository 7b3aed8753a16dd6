// The game, booted headless through its whole start-up (the splash, the
// services, the resume by game type) and driven by the robot one action at a
// time (--play-from-stdin), is killed with SIGKILL right after a move has been
// answered; the next boot must resume with the same piles, score, moves and
// undo history. Several lives in a row give several kill points; the last two
// end with SIGTERM and SIGINT instead, which must quit through the save path
// and leave the store file current without its WAL.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class Game {
public:
    explicit Game(const fs::path& data_dir) {
        int to_child[2];
        int from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(to_child[0], STDIN_FILENO);
            ::dup2(from_child[1], STDOUT_FILENO);
            std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
            (void)quiet;
            ::close(to_child[1]);
            ::close(from_child[0]);
            ::execl(VELMORA_EXE, VELMORA_EXE, "--headless", "--play-from-stdin", "--data-dir",
                    data_dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        input_ = to_child[1];
        output_ = from_child[0];
    }
    ~Game() {
        if (pid_ > 0) Stop(SIGKILL);
        if (input_ >= 0) ::close(input_);
        if (output_ >= 0) ::close(output_);
    }
    bool Started() const { return pid_ > 0; }

    // The next line the game prints; nothing when it ends or stays silent
    // far longer than any boot takes (a guard against a hang, not a timing).
    std::optional<std::string> Line() {
        std::string line;
        while (true) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd wait{output_, POLLIN, 0};
            if (::poll(&wait, 1, 60'000) <= 0) return std::nullopt;
            char chunk[4096];
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    // One robot action; the saved game after it ("idle" gives nothing).
    std::optional<Json> Move() {
        if (::write(input_, "\n", 1) != 1) return std::nullopt;
        return Saved();
    }
    std::optional<Json> Saved() {
        const auto line = Line();
        if (!line || !line->starts_with("saved ")) return std::nullopt;
        Json json = Json::parse(line->substr(6), nullptr, false);
        if (!json.is_object()) return std::nullopt;
        return json;
    }
    // The exit status as waitpid gives it.
    int Stop(int signal_number) {
        ::kill(pid_, signal_number);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
};

// What a resumed game must give back exactly.
Json Kept(const Json& game) {
    Json out = Json::object();
    for (const char* key : {"suit_number", "normal_pokers", "collect_pokers", "next_hide_pokers",
                            "play_scores", "play_moves", "string_buffer"}) {
        out[key] = game.contains(key) ? game[key] : Json();
    }
    return out;
}

TEST(KillAndResume, EveryKillPointResumesTheSavedGame) {
    const fs::path data_dir =
        fs::temp_directory_path() / ("velmora_kill_resume_" + std::to_string(::getpid()));
    fs::remove_all(data_dir);
    // A fresh install would start in the tutorial, which is never resumed;
    // the remote configuration sends the new player to a random deal.
    fs::create_directories(data_dir);
    std::FILE* remote = std::fopen((data_dir / "remote_config.json").c_str(), "w");
    ASSERT_NE(remote, nullptr);
    std::fputs(R"({"tutorial_style":"play_level"})", remote);
    std::fclose(remote);
    // Moves played in each life before it ends; 0 kills it right after boot.
    struct Life {
        int moves;
        int ending;
    };
#ifdef __SANITIZE_ADDRESS__
    // A sanitized game boots several times slower: fewer lives, every ending.
    const std::vector<Life> lives = {{2, SIGKILL}, {3, SIGTERM}, {1, SIGINT}, {0, SIGKILL}};
#else
    const std::vector<Life> lives = {{0, SIGKILL}, {1, SIGKILL}, {3, SIGKILL}, {2, SIGKILL},
                                     {5, SIGKILL}, {1, SIGTERM}, {2, SIGINT},  {0, SIGKILL}};
#endif
    std::optional<Json> last;
    int moves_played = 0;
    for (std::size_t life = 0; life < lives.size(); ++life) {
        SCOPED_TRACE("life " + std::to_string(life));
        Game game(data_dir);
        ASSERT_TRUE(game.Started());
        const std::optional<Json> ready = game.Saved();
        ASSERT_TRUE(ready) << "no game on the board after boot";
        if (last) {
            EXPECT_EQ(Kept(*ready).dump(), Kept(*last).dump());
        }
        last = ready;
        for (int m = 0; m < lives[life].moves; ++m) {
            const std::optional<Json> after = game.Move();
            ASSERT_TRUE(after) << "the robot found no move";
            last = after;
            ++moves_played;
        }
        const int status = game.Stop(lives[life].ending);
        if (lives[life].ending == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            // A polite stop quits through the save path and checkpoints.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            const fs::path wal = data_dir / "prefs.sqlite-wal";
            EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0);
        }
    }
    int planned = 0;
    for (const Life& life : lives) planned += life.moves;
    EXPECT_EQ(moves_played, planned);
    ASSERT_TRUE(last);
    EXPECT_GT((*last)["string_buffer"].size(), 0u) << "the history came back too";
    fs::remove_all(data_dir);
}

}  // namespace
