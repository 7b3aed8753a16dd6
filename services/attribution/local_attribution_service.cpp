/*
 * Turns attribution calls into JSON records and appends them to one log file. Start() sets an
 * atomic flag that the other two calls read, possibly from another thread, to mark records made
 * too early. Ordering and file access are left to the log's own lock, and its write result is
 * ignored, so a failed write never reaches the caller.
 */
#include "services/attribution/local_attribution_service.h"

#include <cmath>

#include "engine/base/log.h"

namespace services {

LocalAttributionService::LocalAttributionService(const std::filesystem::path& folder)
    : log_(folder / kFileName) {}

void LocalAttributionService::Start(const AttributionConfig& config) {
    // exchange() sets the flag and returns its old value in one step, so only the first call
    // writes a start record.
    if (started_.exchange(true)) {
        engine::Log::Warning("[Attribution] started twice; the second start is ignored");
        return;
    }
    engine::Json record = {{"kind", "start"},
                           {"app_token", MaskSecret(config.app_token)},
                           {"environment", config.environment},
                           {"sdk_log", config.suppress_sdk_log ? "suppress" : "verbose"},
                           {"cost_data_in_attribution", config.cost_data_in_attribution}};
    log_.Append(record);
    engine::Log::Info("[Attribution] started (" + config.environment + ")");
}

void LocalAttributionService::TrackAdRevenue(const AdRevenueRecord& record) {
    engine::Json line = {{"kind", "ad_revenue"},
                         {"source", record.source},
                         // JSON has no NaN or infinity; a broken notice records null.
                         {"revenue", std::isfinite(record.revenue) ? engine::Json(record.revenue)
                                                                   : engine::Json(nullptr)},
                         {"currency", record.currency},
                         {"network", record.network}};
    // The key is added only for early calls; a record without it was made after the flag was set.
    if (!started_) line["before_start"] = true;
    log_.Append(line);
}

void LocalAttributionService::SetPushToken(std::string_view token) {
    engine::Json line = {{"kind", "push_token"}, {"token", MaskSecret(token)}};
    if (!started_) line["before_start"] = true;
    log_.Append(line);
}

}  // namespace services
