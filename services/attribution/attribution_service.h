#pragma once
// The install-attribution service as the game uses it: start once with the
// app token, report each paid ad's revenue, and hand over the push token.
//
// The real SDK is not available on this platform; LocalAttributionService
// (local_attribution_service.h) stands in for it with the same calls, and
// AttributionHelper (attribution_helper.h) is the one place the game reaches
// it through. Failures are never reported back: attribution is fire and
// forget, as the SDK's own calls are.

#include <string>
#include <string_view>

namespace services {

struct AttributionConfig {
    std::string app_token;  // 12 lower-case letters and digits
    std::string environment = "production";
    bool suppress_sdk_log = true;          // the SDK's own log lines stay off
    bool cost_data_in_attribution = true;  // ask for cost data with each attribution
};

// One paid-ad notice. revenue is in the currency's units (micros / 1000000).
struct AdRevenueRecord {
    std::string source;  // "admob_sdk"
    double revenue = 0;
    std::string currency;
    std::string network;  // the ad source that served the ad
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    // Main thread, once per process.
    virtual void Start(const AttributionConfig& config) = 0;
    // Any thread: the ads SDK delivers paid notices on its own thread.
    virtual void TrackAdRevenue(const AdRevenueRecord& record) = 0;
    // Main thread.
    virtual void SetPushToken(std::string_view token) = 0;
};

}  // namespace services
