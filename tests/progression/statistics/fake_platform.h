/*
 * Stands in for the service behind FirebaseHelper, so a test can set remote strings first and read
 * the logged events afterwards. Install resets the facade, hands it a new fake, runs Initialized
 * and only then answers the stored dependency callback. The callbacks passed to the fetch and push
 * requests are dropped, so code that waits for one of them does not go on.
 */
#pragma once
// An app-platform service that records events and answers remote values from
// a map, made available at once (the dependency check answered "available").
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/firebase/app_platform_service.h"
#include "services/firebase/firebase_helper.h"

struct RecordedEvent {
    std::string name;
    std::vector<services::AnalyticsParameter> parameters;
    // A missing parameter gives -1, the same as a real value of -1. A parameter of another type
    // makes std::get throw.
    std::int64_t Int(const std::string& parameter) const {
        for (const auto& p : parameters) {
            if (p.name == parameter) return std::get<std::int64_t>(p.value);
        }
        return -1;
    }
};

class FakePlatform : public services::AppPlatformService {
public:
    std::vector<RecordedEvent> events;
    // The transparent comparison lets RemoteValue search with a string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> remote;

    // Installs a fresh fake behind the facade and lets events through.
    static std::shared_ptr<FakePlatform> Install() {
        FirebaseHelper::ResetForTests();
        auto fake = std::make_shared<FakePlatform>();
        FirebaseHelper::SetService(fake);
        FirebaseHelper::Initialized();
        // The callback is there only if Initialized asked for the dependency check; calling an
        // empty std::function would throw.
        if (fake->dependency_answer_)
            fake->dependency_answer_(services::DependencyStatus::Available);
        return fake;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.name);
        return names;
    }
    // Points into events, so the next LogEvent can invalidate it. Null when no event has that
    // name.
    const RecordedEvent* Last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->name == name) return &*it;
        }
        return nullptr;
    }

    // Only stores the callback, so the answer arrives after Initialized has returned and not in
    // the middle of it.
    void CheckAndFixDependencies(std::function<void(services::DependencyStatus)> done) override {
        dependency_answer_ = std::move(done);
    }
    void InstallAttestationProvider() override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(std::string_view name,
                  const std::vector<services::AnalyticsParameter>& parameters) override {
        events.push_back({std::string(name), parameters});
    }
    void SetCrashCustomKey(std::string_view, std::string_view) override {}
    void SetReportUncaughtExceptionsAsFatal(bool) override {}
    void SetRemoteDefaults(const std::map<std::string, std::string, std::less<>>&) override {}
    void FetchRemote(std::function<void(services::FetchStatus)>) override {}
    bool ActivateRemote() override { return false; }
    std::optional<std::string> RemoteValue(std::string_view key) override {
        auto it = remote.find(key);
        // No value for an unknown key, which stays distinct from a key set to an empty string.
        if (it == remote.end()) return std::nullopt;
        return it->second;
    }
    void RequestNotificationPermission() override {}
    void SetSustainedPerformanceMode(bool) override {}
    void RequestPushPermission(std::function<void(bool)>) override {}
    void GetPushToken(std::function<void(std::optional<std::string>)>) override {}
    void CallFunction(std::string_view, const engine::Json&) override {}

private:
    std::function<void(services::DependencyStatus)> dependency_answer_;
};
