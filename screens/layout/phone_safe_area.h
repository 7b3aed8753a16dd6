#pragma once
// PhoneSafeArea: the table "PhoneSafeArea.json" of usable heights for tall
// phones whose system reports no top inset although a notch or camera hole
// takes part of the screen.
//
//   {"all_info": [{"deviceModel": "SM-G99", "device_info": [
//       {"width": 1080, "height": 2316}, ...]}, ...]}
//
// deviceModel matches as a substring of the device's model name; height is
// the usable height in pixels at that screen width. The table is read from
// the loaded bundles on first use and kept for the process. A missing or
// unreadable table is an empty one (logged once); a malformed entry is
// skipped with a warning and the rest of the table still counts.
#include <string>
#include <string_view>
#include <vector>

class PhoneSafeArea {
public:
    static constexpr std::string_view kFileName = "PhoneSafeArea.json";

    struct SafeArea {
        float width = 0;   // screen width, pixels
        float height = 0;  // usable height, pixels
    };
    struct resolution {
        std::string deviceModel;
        std::vector<SafeArea> device_info;
    };

    std::vector<resolution> all_info;

    // The table, loaded on the first call.
    static const PhoneSafeArea& GetConfig();
    // Reads the JSON text; `source` names it in messages.
    static PhoneSafeArea Parse(std::string_view json_text, std::string_view source);
    // Tests and tools: use this table from now on.
    static void SetConfig(PhoneSafeArea table);
    static void ResetForTests();  // the next GetConfig reads the bundles again
};
