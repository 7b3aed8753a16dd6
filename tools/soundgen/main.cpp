// velmora_soundgen <recipe.json> <out dir>: renders every sound of the recipe
// as a 16-bit 44.1 kHz mono WAV named by its "file". Exit status 1 with one
// line naming the problem on a bad recipe or an unwritable folder.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "synth.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora_soundgen <recipe.json> <out dir>\n");
        return 1;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const auto recipe = nlohmann::json::parse(in);
        const int rate = 44100;
        std::filesystem::create_directories(argv[2]);
        for (const auto& sound : velmora::soundgen::ParseRecipe(recipe)) {
            const auto wav =
                velmora::soundgen::EncodeWav(velmora::soundgen::Render(sound, rate), rate);
            const auto path = std::filesystem::path(argv[2]) / sound.file;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(wav.data()),
                      static_cast<std::streamsize>(wav.size()));
            if (!out) throw std::runtime_error("cannot write " + path.string());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora_soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
