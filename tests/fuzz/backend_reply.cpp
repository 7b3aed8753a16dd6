// Reply bytes from the backend are outside input: reading them must never
// crash, and whatever decodes must survive a round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/base/log.h"
#include "services/backend/api_helper.h"

namespace {

template <class T>
void CheckRoundTrip(std::span<const std::uint8_t> bytes) {
    const std::optional<T> record = Ondrel::ProtoDataUtility::Deserialize<T>(bytes);
    if (!record) return;
    const std::optional<Ondrel::ProtoDataUtility::Bytes> encoded =
        Ondrel::ProtoDataUtility::Serialize(*record);
    if (!encoded) std::abort();
    const std::optional<T> again = Ondrel::ProtoDataUtility::Deserialize<T>(*encoded);
    if (!again || !(*again == *record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::span<const std::uint8_t> bytes(data, size);
    CheckRoundTrip<Ondrel::ProtoData::BaseResponse>(bytes);
    CheckRoundTrip<Ondrel::ProtoData::Storage::TableQueryResponse>(bytes);
    CheckRoundTrip<Ondrel::ProtoData::Storage::TableBatchWriteRequest>(bytes);

    // The whole reply path as a finished request hands it over.
    engine::WebResult result;
    result.done = true;
    result.status = 200;
    result.body.assign(reinterpret_cast<const char*>(data), size);
    const auto reply = Ondrel::ApiHelper::ReadReply<Ondrel::ProtoData::BaseResponse>(result);
    if (reply.success && (!reply.reply || reply.reply->ErrorCode != 1)) std::abort();
    return 0;
}
