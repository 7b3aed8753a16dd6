/*
 * Keeps a JSON file that plays the part of the notification shade, with a log of what happened to
 * it. No schedule is held in memory between calls: a change reads the whole file, edits the result
 * and writes it back, so two changes must not overlap. Parse and Serialize convert between text
 * and Schedule, and Read turns a missing or malformed file into an empty schedule, which spares
 * the callers an error path.
 */
#include "progression/startup/notification_plugin.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Entry(std::string_view what, long long id) {
    return std::string(what) + " " + std::to_string(id);
}

void Write(NotificationPlugin::Schedule schedule) {
    const std::size_t limit = NotificationPlugin::kLogLimit;
    // Drops from the front so the newest entries stay: 70 entries with a limit of 64 lose the
    // first 6. Parse and Serialize do not trim, so the limit is applied only here.
    if (schedule.log.size() > limit) {
        schedule.log.erase(schedule.log.begin(),
                           schedule.log.end() - static_cast<std::ptrdiff_t>(limit));
    }
    engine::Files::WriteText(NotificationPlugin::FilePath(),
                             NotificationPlugin::Serialize(schedule));
}

// Takes notification `id` out of the shade and logs `what` happened to it;
// one that is not there leaves the file as it is.
void TakeFromShade(long long id, std::string_view what) {
    NotificationPlugin::Schedule schedule = NotificationPlugin::Read();
    const auto taken =
        std::erase_if(schedule.pending,
                      [id](const NotificationPlugin::Notice& notice) { return notice.id == id; });
    // An unreadable file reads as empty, so a removal leaves it untouched too; the next post is
    // what writes it anew.
    if (taken == 0) return;
    schedule.log.push_back(Entry(what, id));
    Write(std::move(schedule));
}

}  // namespace

std::string NotificationPlugin::Serialize(const Schedule& schedule) {
    Json pending = Json::array();
    for (const auto& notice : schedule.pending) {
        pending.push_back(
            {{"id", notice.id}, {"title", notice.title}, {"message", notice.message}});
    }
    const Json document = {{"pending", pending}, {"log", schedule.log}};
    // With "replace", bytes that are not valid UTF-8 become the replacement character; the
    // library's default handler would throw.
    return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::filesystem::path NotificationPlugin::FilePath() {
    return engine::Paths::DataFolder() / kFileName;
}

std::optional<NotificationPlugin::Schedule> NotificationPlugin::Parse(std::string_view text) {
    // With exceptions off, bad syntax yields a discarded value, which is not an object, so the
    // next check catches it as well.
    const Json document = Json::parse(text, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    Schedule schedule;
    // Either key may be absent, so "{}" is a valid empty schedule. A key of the wrong shape fails
    // the whole document, as does a single bad notice, for example one whose id is 1.5.
    if (const auto it = document.find("pending"); it != document.end()) {
        if (!it->is_array()) return std::nullopt;
        for (const Json& item : *it) {
            if (!item.is_object()) return std::nullopt;
            const auto id = item.find("id");
            const auto title = item.find("title");
            const auto message = item.find("message");
            if (id == item.end() || !id->is_number_integer() || title == item.end() ||
                !title->is_string() || message == item.end() || !message->is_string()) {
                return std::nullopt;
            }
            schedule.pending.push_back(
                {id->get<long long>(), title->get<std::string>(), message->get<std::string>()});
        }
    }
    if (const auto it = document.find("log"); it != document.end()) {
        if (!it->is_array()) return std::nullopt;
        for (const Json& item : *it) {
            if (!item.is_string()) return std::nullopt;
            schedule.log.push_back(item.get<std::string>());
        }
    }
    return schedule;
}

NotificationPlugin::Schedule NotificationPlugin::Read() {
    const auto text = engine::Files::ReadText(FilePath());
    if (!text) return {};
    if (auto schedule = Parse(*text)) return std::move(*schedule);
    engine::Log::Warning("The notification schedule '" + FilePath().string() +
                         "' is unreadable; starting with an empty one");
    return {};
}

void NotificationPlugin::showNotification(std::string_view title, std::string_view message,
                                          long long id) {
    Schedule schedule = Read();
    // Erasing before appending keeps one notice per id; a repeated post moves it to the end and
    // still adds a log line.
    std::erase_if(schedule.pending, [id](const Notice& notice) { return notice.id == id; });
    schedule.pending.push_back({id, std::string(title), std::string(message)});
    schedule.log.push_back(Entry("posted", id));
    Write(std::move(schedule));
}

void NotificationPlugin::removeNotification(long long id) {
    TakeFromShade(id, "removed");
}

void NotificationPlugin::openNotification(long long id) {
    TakeFromShade(id, "opened");
}
