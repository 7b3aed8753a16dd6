#pragma once
// The attribution stand-in: every call becomes one JSON line in
// "attribution_events.jsonl" in the data folder, in call order:
//
//   {"kind":"start","app_token":"********rw0n","environment":"production",
//    "sdk_log":"suppress","cost_data_in_attribution":true}
//   {"kind":"ad_revenue","source":"admob_sdk","revenue":0.0125,"currency":"USD","network":"..."}
//   {"kind":"push_token","token":"****************9f3a"}
//
// The app token and the push token are masked: the file is readable by
// anyone with the data folder, and neither value is needed to see that the
// call happened. Calls before Start are recorded too, marked
// "before_start":true, since the real SDK would drop or queue them and the
// difference matters when reading the start order.

#include <atomic>
#include <filesystem>

#include "services/attribution/attribution_service.h"
#include "services/attribution/json_lines_log.h"

namespace services {

class LocalAttributionService : public AttributionService {
public:
    static constexpr const char* kFileName = "attribution_events.jsonl";

    // Records into folder/kFileName.
    explicit LocalAttributionService(const std::filesystem::path& folder);

    void Start(const AttributionConfig& config) override;
    void TrackAdRevenue(const AdRevenueRecord& record) override;
    void SetPushToken(std::string_view token) override;

    const std::filesystem::path& RecordPath() const { return log_.Path(); }

private:
    JsonLinesLog log_;
    std::atomic<bool> started_{false};
};

}  // namespace services
