#pragma once
// A SQLite VFS over the default one whose files refuse to grow while the
// "disk" is full: writes and truncations fail with SQLITE_FULL, reads work.
// That is what a store sees on a full disk, without needing one.

#include <sqlite3.h>

namespace engine::testing {

class FullDiskVfs {
public:
    static constexpr const char* kName = "velmora_full_disk";
    // Registers the VFS once (not as the default).
    static void Register();
    static void SetFull(bool full);
};

}  // namespace engine::testing
