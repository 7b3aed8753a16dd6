#pragma once
// The small enums of the task framework.

#include <string_view>

namespace Halcyra::Tasks {

// Ready -> Running (RunTask) -> Completed (Invoke) -> Ready only through Reload.
enum class TaskState : int {
    Ready = 0,      // waiting for its turn in the group
    Running = 1,    // the group's one running task
    Completed = 2,  // holds its result; listeners added now hear it at once
};

// Where a content task takes its text from.
enum class DownloadStyle : int {
    ReadOrDownload = 0,   // the local copy when it is not empty, else the download service
    Read = 1,             // only the local copy, even when it is empty
    Download = 2,         // only the download service
    ReadAndDownload = 3,  // announce the local copy, then complete with the download
};

// The enum's own name ("ReadOrDownload"); names groups and task objects.
std::string_view DownloadStyleName(DownloadStyle style);

}  // namespace Halcyra::Tasks
