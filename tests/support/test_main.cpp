// Shared main for every test program: headless SDL drivers unless the caller
// chose others, so tests behave the same from ctest, a shell or a debugger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Tests that do not pick a data folder of their own must never touch the
    // player's real one, nor share one with every other build on the machine:
    // unless the caller chose one, it lies under the program's working folder.
    const std::string data_home = (std::filesystem::current_path() / "test-data").string();
    setenv("XDG_DATA_HOME", data_home.c_str(), 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
