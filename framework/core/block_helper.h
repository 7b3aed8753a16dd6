#pragma once
// BlockHelper: busy tokens that veto the restart (and the "AppActive" notice)
// when the app comes back from the background. A flow that must not be cut
// off by a restart (a full-screen ad, the rate flow) holds a token from
// AppendBusy until RemoveBusy. Tokens live in memory only.
//
// Main thread only.

#include <string>
#include <string_view>

class BlockHelper {
public:
    // A new GUID token, returned through `raycaster` and also as the result.
    static std::string AppendBusy(std::string& raycaster);
    // Unknown or already removed tokens are ignored.
    static void RemoveBusy(std::string_view raycaster);
    static bool IsBusying();
    static int BusyCount();
    static void ClearForTests();
};
