// velmora_artgen: draws the game's pictures from recipes.
//   velmora_artgen faces <recipe.json> <out dir>
//   velmora_artgen back  <recipe.json> <out.png>
//   velmora_artgen table <recipe.json> <portrait.png> <landscape.png> <thumbnail.png>
//   velmora_artgen ui    <recipe.json> <out dir>
//   velmora_artgen dialogs <recipe.json> <out dir>
//   velmora_artgen completed <recipe.json> <out dir>
//   velmora_artgen ads   <recipe.json> <out dir>
//   velmora_artgen skin  <faces dir> <back.png> <table thumbnail.png> <out.png>
//   velmora_artgen sheet <faces dir> <back.png> <table.png> <out.png> <out_half.png> [ui dir]
//   velmora_artgen path  <recipe.json> <out.txt>
//   velmora_artgen themes <out.png> faces <dir>... backs <png>... tables <png>...
// Exit status 1 with one line naming the problem on a bad recipe or file.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "art.h"

namespace {

nlohmann::json ReadRecipe(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return nlohmann::json::parse(in);
}

}  // namespace

// Drops cairo's and fontconfig's process-wide caches so that a leak checker
// sees only leaks of our own.
struct ReleaseFontCaches {
    ~ReleaseFontCaches() {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

int main(int argc, char** argv) {
    using namespace velmora::artgen;
    ReleaseFontCaches release_at_exit;
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "faces" && argc == 4) {
            std::filesystem::create_directories(argv[3]);
            MakeFaces(ReadRecipe(argv[2]), argv[3]);
        } else if (mode == "back" && argc == 4) {
            MakeBack(ReadRecipe(argv[2]), argv[3]);
        } else if (mode == "table" && argc == 6) {
            MakeTable(ReadRecipe(argv[2]), argv[3], argv[4], argv[5]);
        } else if (mode == "ui" && argc == 4) {
            std::filesystem::create_directories(argv[3]);
            const auto recipe = ReadRecipe(argv[2]);
            MakeUi(recipe, argv[3]);
            MakePlayScreen(recipe, argv[3]);
        } else if (mode == "dialogs" && argc == 4) {
            std::filesystem::create_directories(argv[3]);
            MakeDialogs(ReadRecipe(argv[2]), argv[3]);
        } else if (mode == "completed" && argc == 4) {
            std::filesystem::create_directories(argv[3]);
            MakeCompleted(ReadRecipe(argv[2]), argv[3]);
        } else if (mode == "ads" && argc == 4) {
            std::filesystem::create_directories(argv[3]);
            MakeAds(ReadRecipe(argv[2]), argv[3]);
        } else if (mode == "skin" && argc == 6) {
            MakeSkinThumbnail(argv[2], argv[3], argv[4], argv[5]);
        } else if (mode == "sheet" && (argc == 7 || argc == 8)) {
            MakeSheet(argv[2], argv[3], argv[4], argv[5], argv[6], argc == 8 ? argv[7] : "");
        } else if (mode == "path" && argc == 4) {
            MakePath(ReadRecipe(argv[2]), argv[3]);
        } else if (mode == "themes" && argc > 3) {
            std::vector<std::string> lists[3];
            int list = -1;
            for (int i = 3; i < argc; ++i) {
                const std::string word = argv[i];
                if (word == "faces" || word == "backs" || word == "tables") {
                    list = word == "faces" ? 0 : word == "backs" ? 1 : 2;
                } else if (list >= 0) {
                    lists[list].push_back(word);
                }
            }
            MakeThemeSheet(lists[0], lists[1], lists[2], argv[2]);
        } else {
            std::fprintf(stderr,
                         "usage: velmora_artgen faces|back|table|ui|dialogs|completed|sheet ... "
                         "(see main.cpp)\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora_artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
