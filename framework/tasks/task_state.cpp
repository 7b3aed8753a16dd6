/*
 * Gives each download style its printed name and works out the retry wait that
 * NormalTask::GetWaitForSeconds asks for with its failure count.
 */
#include "framework/tasks/task_state.h"

#include "framework/tasks/normal_task.h"

namespace Halcyra::Tasks {

std::string_view DownloadStyleName(DownloadStyle style) {
    switch (style) {
        case DownloadStyle::ReadOrDownload: return "ReadOrDownload";
        case DownloadStyle::Read: return "Read";
        case DownloadStyle::Download: return "Download";
        case DownloadStyle::ReadAndDownload: return "ReadAndDownload";
    }
    return "ReadOrDownload";
}

float RetryWaitSeconds(int failures) {
    constexpr int kCap = 300;
    // 3^(n+1) + 12 passes the cap from n = 5 on (3^6 = 729).
    if (failures >= 5) return kCap;
    int power = 1;
    // The early return leaves n at 4 or less, so this runs at most five times and power peaks at
    // 243.
    for (int i = 0; i <= std::max(failures, 0); ++i) power *= 3;
    return static_cast<float>(std::min(power + 12, kCap));
}

}  // namespace Halcyra::Tasks
