/*
 * Packs ready-made JSON rows into one batch request and posts it to the backend's storage address.
 * The short UploadToAzure supplies the shared ApiHelper and the stored base address; the long one
 * does the work with whatever it is given. It checks the rows and the address, builds the payload,
 * serialises the record and leaves sending and reply decoding to ApiHelper.
 */
#include "services/backend/azure_storage_helper.h"

#include <memory>
#include <utility>

#include "engine/base/log.h"

namespace Ondrel {

namespace {

std::string& BaseUrlSetting() {
    static std::string base_url;
    return base_url;
}

}  // namespace

void AzureStorageHelper::SetBackendBaseUrl(std::string base_url) {
    BaseUrlSetting() = std::move(base_url);
}

const std::string& AzureStorageHelper::BackendBaseUrl() {
    return BaseUrlSetting();
}

// Rows are neither checked nor escaped, so each must already be valid JSON. Rows {"a":1} and
// {"a":2} give [{"a":1},{"a":2}], and no rows give [].
std::string AzureStorageHelper::BuildPayload(const std::vector<std::string>& rows) {
    std::string payload = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) payload += ',';
        payload += rows[i];
    }
    payload += ']';
    return payload;
}

std::string AzureStorageHelper::StorageAddress(std::string_view backend_base_url) {
    // Joined as parts, so a base written with a trailing "/" gives no "//".
    return ApiHelper::PathCombine({backend_base_url, kStoragePath});
}

void AzureStorageHelper::UploadToAzure(std::string_view table_name,
                                       const std::vector<std::string>& upload_list,
                                       Callback callback) {
    UploadToAzure(ApiHelper::Instance(), BackendBaseUrl(), table_name, upload_list,
                  std::move(callback));
}

void AzureStorageHelper::UploadToAzure(ApiHelper& api, std::string_view backend_base_url,
                                       std::string_view table_name,
                                       const std::vector<std::string>& upload_list,
                                       Callback callback) {
    // Tested before the address, so an empty list does not use up the one-time log message below.
    if (upload_list.empty()) return;
    if (backend_base_url.empty()) {
        static bool reported = false;
        if (!reported) {
            engine::Log::Info("backend: no backend address is set; table rows are not sent");
            reported = true;
        }
        return;
    }
    ProtoData::Storage::TableBatchWriteRequest request;
    request.TableName = std::string(table_name);
    request.Payload = BuildPayload(upload_list);
    std::optional<ProtoDataUtility::Bytes> bytes = ProtoDataUtility::Serialize(request);
    if (!bytes) {
        engine::Log::Error("backend: the batch for table " + std::string(table_name) +
                           " is too large to encode");
        // This callback runs before UploadToAzure returns, unlike the one for a sent post, which
        // waits for the web result.
        if (callback) callback(false);
        return;
    }
    // Each upload gets a freshly allocated buffer, so two uploads with equal rows have different
    // identities and both are posted. If ApiHelper refuses the address, it logs the reason and the
    // callback does not run.
    api.HttpPost<ProtoData::BaseResponse>(
        StorageAddress(backend_base_url), kBatchWriteCommand,
        std::make_shared<const ProtoDataUtility::Bytes>(std::move(*bytes)),
        [callback = std::move(callback)](bool success, std::optional<ProtoData::BaseResponse>) {
            if (callback) callback(success);
        });
}

}  // namespace Ondrel
