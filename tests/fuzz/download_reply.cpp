// The download service's reply naming the file to fetch.
#include <cstddef>
#include <cstdint>

#include "framework/tasks/content_task.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const auto url = Halcyra::Tasks::ContentTask::DownloadUrlFromReply(fuzz::Text(data, size));
    if (url && url->empty()) __builtin_trap();
    return 0;
}
