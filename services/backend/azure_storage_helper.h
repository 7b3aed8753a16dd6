#pragma once
// AzureStorageHelper: batch-writes JSON rows to a table of the backend's
// table store.
//
// The rows travel as one TableBatchWriteRequest whose Payload is
// "[" + rows joined with "," + "]" (each row as given, so the payload is a
// JSON array when every row is a JSON object), posted with command 103 to
// the storage address: the backend base address followed by
// "/container/ondrel/storage".
//
// The base address is a setting, empty by default; while it is empty
// nothing is sent and no callback runs (logged once). Only https
// addresses are accepted by the game's web client. An empty row list sends
// nothing and never calls back. The callback, when given, gets the post's
// success flag; nothing is retried or stored.
//
// Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/backend/api_helper.h"

namespace Ondrel {

class AzureStorageHelper {
public:
    using Callback = std::function<void(bool success)>;

    static constexpr std::string_view kStoragePath = "/container/ondrel/storage";
    static constexpr int kBatchWriteCommand = 103;
    // The level telemetry's table.
    static constexpr std::string_view kLevelTable = "VelmoraLevels";

    // The backend base address (scheme and host, e.g. "https://backend.example.com").
    static void SetBackendBaseUrl(std::string base_url);
    static const std::string& BackendBaseUrl();

    // Through ApiHelper::Instance() to BackendBaseUrl().
    static void UploadToAzure(std::string_view table_name,
                              const std::vector<std::string>& upload_list, Callback callback);
    // Through the given helper to the given base address.
    static void UploadToAzure(ApiHelper& api, std::string_view backend_base_url,
                              std::string_view table_name,
                              const std::vector<std::string>& upload_list, Callback callback);

    // "[" + rows joined with "," + "]".
    static std::string BuildPayload(const std::vector<std::string>& rows);
    // The base address followed by kStoragePath.
    static std::string StorageAddress(std::string_view backend_base_url);
};

}  // namespace Ondrel
