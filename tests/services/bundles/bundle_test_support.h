/*
 * Runs the bundle code end to end inside one process. A test publishes bytes and plans replies on
 * DownloadService, starts a routine on host_, and drives it with Frames or RunUntil, while a hook
 * on the app polls the web client each frame. Scratch must run before paths are used, because its
 * first call also points engine::Paths at the folders. Bundles, helper state and the frame clock
 * are global, so BundleTest resets them around each test. Server handlers run on other threads
 * than the test, so DownloadService keeps its data behind one mutex.
 */
#pragma once
// Shared pieces of the bundle tests: one scratch shipped and data folder per
// program, zip bundles written with libzip, a frame loop on the manual clock,
// and a download service on 127.0.0.1 that can be told to fail.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/md5.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "engine/routine/behaviour.h"
#include "engine/web/local_http_server.h"
#include "framework/assets/loader_helper.h"
#include "framework/assets/stream_asset_helper.h"
#include "services/bundles/assetbundle_helper.h"

namespace bundle_test {

namespace fs = std::filesystem;

// The folder is made on the first call and later calls return the same path. The process id in its
// name keeps programs that run side by side apart, and remove_all clears what an earlier process
// with the same id may have left.
inline fs::path Scratch() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("velmora_bundles_" + std::to_string(::getpid()));
        fs::remove_all(f);
        fs::create_directories(f / "shipped" / "resources");
        fs::create_directories(f / "data");
        engine::Paths::SetShippedFolder(f / "shipped");
        engine::Paths::SetDataFolder(f / "data");
        // Deletes the folder at program exit. It holds its own copy of the path, so it does not
        // depend on the lifetime of `folder`, and it uses the error_code overload because an
        // exception leaving a destructor would end the program.
        struct Cleanup {
            fs::path path;
            ~Cleanup() {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
        };
        static Cleanup cleanup{f};
        return f;
    }();
    return folder;
}

inline fs::path Shipped() {
    return Scratch() / "shipped";
}
inline fs::path Data() {
    return Scratch() / "data";
}
inline fs::path DownloadFolder() {
    return Data() / AssetbundleHelper::BundleRoot();
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// A zip archive holding the entries, as bytes.
inline std::string ZipBytes(const Entries& entries) {
    // The archive takes shape under one fixed file name, so two calls must not overlap.
    const fs::path file = Scratch() / "zip_in_progress.zip";
    fs::remove(file);
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    if (!archive) return {};
    for (const auto& [path, data] : entries) {
        // The final 0 leaves the buffer with the caller. libzip does not copy it and reads it as
        // late as zip_close, so the strings in `entries` must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        EXPECT_GE(zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    // The file is complete only after zip_close, so the bytes are read back here. Two calls with
    // equal entries can still give different bytes, because libzip stamps such entries with the
    // current time. A test that needs a matching MD5 therefore keeps the string it published and
    // reuses it.
    std::string bytes = engine::Files::ReadText(file).value_or("");
    fs::remove(file);
    return bytes;
}

// A bundle whose "greeting.txt" says `text`.
inline std::string GreetingBundle(const std::string& text) {
    return ZipBytes({{"assets/builds/config/greeting.txt", text}});
}

// What the loaded bundles answer for "greeting.txt".
inline std::string Greeting() {
    const auto text = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>("greeting.txt");
    return text ? std::string(text->Text()) : "<none>";
}

inline std::string ManifestBundle(const std::string& table) {
    return ZipBytes({{"asset_bundles.txt", table}});
}

inline std::string Md5(const std::string& bytes) {
    return engine::Md5Hex(std::string_view(bytes));
}

// An unreadable file gives "<missing>", so a failed comparison says so instead of looking like an
// empty file.
inline std::string ReadBytes(const fs::path& file) {
    return engine::Files::ReadText(file).value_or("<missing>");
}

// The shipped lists and, optionally, the compatibility table.
inline void WriteLists(const std::string& local, const std::string& both) {
    engine::Files::WriteText(Shipped() / "resources" / "builds_local.txt", local);
    engine::Files::WriteText(Shipped() / "resources" / "builds_files_both.txt", both);
    Halcyra::Helpers::StreamAssetHelper::ResetForTests();
}

// Test base: fresh folders, a headless app and a routine host.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        Scratch();
        // The folders are emptied rather than removed, because Scratch creates them just once per
        // program.
        for (const fs::path& folder : {Shipped(), Data()}) {
            for (const auto& item : fs::directory_iterator(folder)) {
                // Kept: the built-in resources and the open preference store.
                const std::string name = item.path().filename().string();
                if (name == "resources" || name.starts_with("prefs.sqlite")) continue;
                fs::remove_all(item.path());
            }
        }
        // The loop above keeps "resources" as a whole, so a compatibility table that an earlier
        // test wrote there has to be deleted by name.
        engine::Files::Delete(Shipped() / "resources" / (AssetbundleHelper::BundleRoot() + ".txt"));
        WriteLists("local.assetbundle\n",
                   "asset_bundles.assetbundle\nconfig.assetbundle\ncommon.assetbundle\n");
        // These are process-wide and may still hold what an earlier test left. They are cleared
        // before the new app is built, so that its first frame starts from an empty state and a
        // reset clock.
        engine::Bundles().UnloadAll(false);
        engine::FreeUnreferencedAssets();
        AssetbundleHelper::ResetForTests();
        engine::FrameClock::Get().Reset();
        app_ = std::make_unique<engine::App>(engine::AppOptions::Headless());
        host_ = engine::Object::Create("bundle_host")->AddComponent<engine::Behaviour>();
    }
    void TearDown() override {
        // The app goes first, which ends its routines, so none of them is still using the bundles
        // or the helper when those are cleared below.
        app_.reset();
        engine::Bundles().UnloadAll(false);
        engine::FreeUnreferencedAssets();
        AssetbundleHelper::ResetForTests();
    }

    void Frames(float seconds, float delta = 0.25f) {
        // Adding 0.5 before the cast rounds to the nearest whole frame, so a quotient such as
        // 119.99 does not lose one. Frames(30) at the default delta runs 30 / 0.25 = 120 frames.
        const int frames = static_cast<int>(seconds / delta + 0.5f);
        for (int i = 0; i < frames; ++i) app_->RunFrame(delta);
    }

    std::unique_ptr<engine::App> app_;
    engine::Behaviour* host_ = nullptr;
};

// How the fake download service answers one service request.
enum class Reply {
    Good,        // {"Url": <its file>}
    Refuse,      // HTTP 500
    Empty,       // 200 with no body
    Array,       // "[]"
    EmptyUrl,    // {"Url": ""}
    FileUrl,     // {"Url": "file://..."}: not https
    PlainHttp,   // {"Url": "http://..."} on another host: not https
    CutShort,    // the file promises more bytes than it sends
    WrongBytes,  // the file arrives whole but is not the published one
    NotZip,      // the file is bytes that do not open as a bundle
};

// One request to /svc/ as the server saw it. The last four fields come from the headers ___pp,
// ___tag, ___pid and ___sv. A tag that is not valid Base64 is stored as "?", so it cannot pass for
// an expected text.
struct ServiceCall {
    std::string path;  // below /svc/
    std::string pp;
    std::string tag;  // decoded
    std::string pid;
    std::string sv;
};

// The download service: "/svc/<engine version>/<root>/<name>" answers by the
// plan for <name> (Good once the plan is used up), "/files/<name>" serves the
// published bytes.
class DownloadService {
public:
    DownloadService() {
        server_.Server().Get(R"(/svc/(.*))", [this](const httplib::Request& request,
                                                    httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
            ServiceCall call;
            call.path = request.matches[1];
            call.pp = request.get_header_value("___pp");
            call.tag =
                engine::Base64DecodeToString(request.get_header_value("___tag")).value_or("?");
            call.pid = request.get_header_value("___pid");
            call.sv = request.get_header_value("___sv");
            // Recorded before the reply is chosen, so refused and empty answers count as calls
            // too.
            calls_.push_back(call);
            const std::string name = call.path.substr(call.path.rfind('/') + 1);
            Reply reply = Reply::Good;
            // Each request uses up one planned reply. With {Refuse, Array}, the first request gets
            // HTTP 500, the second "[]", and the third finds the plan empty and stays at Good.
            // operator[] adds an empty plan for a name without one, which has the same result.
            if (auto& plan = plans_[name]; !plan.empty()) {
                reply = plan.front();
                plan.erase(plan.begin());
            }
            // The path segment selects the handler that will serve the file: "files", "cut",
            // "wrong" or "junk". base_ is read here with the lock already held, so this lambda
            // must not lock again.
            const auto url = [&](const std::string& kind) {
                return "{\"Url\": \"" + base_ + "/" + kind + "/" + name + "\"}";
            };
            switch (reply) {
                case Reply::Good: response.set_content(url("files"), "application/json"); break;
                case Reply::Refuse: response.status = 500; break;
                case Reply::Empty: break;
                case Reply::Array: response.set_content("[]", "application/json"); break;
                case Reply::EmptyUrl:
                    response.set_content(R"({"Url": ""})", "application/json");
                    break;
                case Reply::FileUrl:
                    response.set_content("{\"Url\": \"file://" + (Scratch() / "shipped").string() +
                                             "/" + name + "\"}",
                                         "application/json");
                    break;
                case Reply::PlainHttp:
                    response.set_content(R"({"Url": "http://cdn.velmora-games.com/x"})",
                                         "application/json");
                    break;
                case Reply::CutShort: response.set_content(url("cut"), "application/json"); break;
                case Reply::WrongBytes:
                    response.set_content(url("wrong"), "application/json");
                    break;
                case Reply::NotZip: response.set_content(url("junk"), "application/json"); break;
            }
        });
        server_.Server().Get(R"(/files/(.*))",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 std::lock_guard<std::mutex> lock(mutex_);
                                 ++file_calls_;
                                 const auto found = files_.find(request.matches[1]);
                                 if (found == files_.end()) {
                                     response.status = 404;
                                     return;
                                 }
                                 response.set_content(found->second, "application/octet-stream");
                             });
        server_.Server().Get(R"(/wrong/(.*))",
                             [](const httplib::Request&, httplib::Response& response) {
                                 response.set_content(GreetingBundle("not what the manifest says"),
                                                      "application/octet-stream");
                             });
        server_.Server().Get(R"(/junk/(.*))", [](const httplib::Request&,
                                                 httplib::Response& response) {
            response.set_content("these bytes are not a zip archive", "application/octet-stream");
        });
        server_.Server().Get(R"(/cut/(.*))",
                             [](const httplib::Request&, httplib::Response& response) {
                                 // The response promises 1000 bytes. The first call, at offset 0,
                                 // sends 500; the next, at offset 500, returns false, which makes
                                 // httplib drop the connection. The client is left with exactly
                                 // half of the promised length.
                                 response.set_content_provider(
                                     1000, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset >= 500) return false;
                                         const std::string half(500, 'x');
                                         sink.write(half.data(), half.size());
                                         return true;
                                     });
                             });
        // Echoes the rest of the path and the parameter q, so "/raw/a?q=b" answers "raw a?b".
        server_.Server().Get(
            R"(/raw/(.*))", [](const httplib::Request& request, httplib::Response& response) {
                response.set_content(
                    "raw " + std::string(request.matches[1]) + "?" + request.get_param_value("q"),
                    "text/plain");
            });
    }

    bool Start() {
        if (!server_.Start()) return false;
        // The server is already listening at this point and a handler may read base_, hence the
        // lock. The base address is taken only after a successful start.
        std::lock_guard<std::mutex> lock(mutex_);
        base_ = server_.Url("");
        return true;
    }
    std::string Url(std::string_view path) const { return server_.Url(path); }
    // The data-folder setting that points the game at this service.
    void Configure() {
        // Call this after Start, whose address it writes, and after BundleTest::SetUp, which
        // empties the data folder and would delete the file.
        engine::Files::WriteText(Data() / "server_config.json",
                                 "{\"DownloadServerPath\": \"" + server_.Url("/svc/") + "\"}");
    }
    void Publish(const std::string& name, std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[name] = std::move(bytes);
    }
    // Replaces whatever is left of an earlier plan for this name instead of adding to it.
    void Plan(const std::string& name, std::vector<Reply> plan) {
        std::lock_guard<std::mutex> lock(mutex_);
        plans_[name] = std::move(plan);
    }
    // Returns a copy, so a test can index and compare it while handlers go on appending. Asked
    // builds on this and must not take the lock itself, since std::mutex is not recursive.
    std::vector<ServiceCall> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // Names asked for, in order.
    std::vector<std::string> Asked() {
        std::vector<std::string> names;
        for (const ServiceCall& call : Calls()) {
            names.push_back(call.path.substr(call.path.rfind('/') + 1));
        }
        return names;
    }
    void Stop() { server_.Stop(); }

private:
    velmora_test::LocalHttpServer server_;
    // Guards all the members below it, which both the handlers and the test thread use.
    std::mutex mutex_;
    std::string base_;
    std::map<std::string, std::string> files_;
    std::map<std::string, std::vector<Reply>> plans_;
    std::vector<ServiceCall> calls_;
    int file_calls_ = 0;
};

// A BundleTest with the download service running and a loopback client.
class ServiceTest : public BundleTest {
protected:
    void SetUp() override {
        // The base class comes first because it empties the data folder and resets the helper; the
        // configuration file and the web client set below would otherwise be lost. If the service
        // does not start, the fatal assertion keeps the test body from running.
        BundleTest::SetUp();
        ASSERT_TRUE(service_.Start());
        service_.Configure();
        client_ = std::make_unique<engine::WebClient>(engine::WebClientOptions{true});
        AssetbundleHelper::SetWebClient(client_.get());
        // Transfers make progress and report their end only when the client is polled. Doing it in
        // the Input phase ties that to frames, so RunFrame(0.0f) can finish a transfer without
        // moving the game clock.
        app_->AddPhaseHook(engine::FramePhase::Input, [this] { client_->Poll(); });
    }
    void TearDown() override {
        BundleTest::TearDown();  // routines end while the client is still there
        // The helper was given a plain pointer, so it is cleared before the client is destroyed.
        AssetbundleHelper::SetWebClient(nullptr);
        client_.reset();
        service_.Stop();
    }

    // Frames of 0.25 s until done() holds. The game clock stands still while
    // a transfer is in flight: the fixture answers in real time, and a loaded
    // machine must not stretch the waits the tests measure. Records the game
    // time of each frame where requests stopped or started running.
    bool RunUntil(const std::function<bool()>& done, int frames = 6000) {
        // At least one frame runs before done() is first asked. The default of 6000 frames covers
        // 6000 x 0.25 = 1500 s of game time, and the spin limit keeps a transfer that does not end
        // from holding a single frame forever.
        for (int i = 0; i < frames; ++i) {
            app_->RunFrame(0.25f);
            // Observe comes before done(), so a stop in the very frame that satisfies done() is
            // already in stops_ when the caller looks.
            Observe();
            if (done()) return true;
            for (int spin = 0; spin < 4000 && client_->RunningCount() > 0; ++spin) {
                client_->WaitForActivity(5);
                app_->RunFrame(0.0f);
                Observe();
                if (done()) return true;
            }
        }
        return false;
    }
    void Observe() {
        // Only changes between idle and busy are noted, as seen at the end of a frame. When one
        // transfer ends and the next begins within a frame, as with a service reply followed by
        // its file, the two form a single busy span.
        const bool running = client_->RunningCount() > 0;
        if (running != was_running_) {
            (running ? starts_ : stops_).push_back(engine::Time::TimeSinceStart());
            was_running_ = running;
        }
    }
    // Publishes a remote manifest listing these lines.
    void PublishManifest(const std::string& table) {
        service_.Publish(std::string(AssetbundleHelper::kManifestName), ManifestBundle(table));
    }
    void ShipManifest(const std::string& table) {
        engine::Files::WriteText(Shipped() / AssetbundleHelper::kManifestName,
                                 ManifestBundle(table));
    }

    DownloadService service_;
    std::unique_ptr<engine::WebClient> client_;
    bool was_running_ = false;
    // Game times in seconds. starts_[i] and stops_[i] bound busy span i, so starts_[i + 1] -
    // stops_[i] is the idle wait after it.
    std::vector<float> starts_;
    std::vector<float> stops_;
};

}  // namespace bundle_test
