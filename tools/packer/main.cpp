// velmora_packer: the build step that turns pack lists into shipped bundles.
//
//   velmora_packer bundle <out.assetbundle> <pack list>
//   velmora_packer manifest <asset_bundles.assetbundle> <bundle>...
//
// Exit status 0 on success; any failure prints one line naming the file and
// leaves the previous output in place, so a broken input never ships half a bundle.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bundle_writer.h"

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "velmora_packer: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora::packer;
    if (argc < 3) {
        return Fail("usage: velmora_packer bundle <out> <list> | manifest <out> <bundle>...");
    }
    const std::string mode = argv[1];
    const std::filesystem::path out = argv[2];
    if (mode == "bundle") {
        if (argc != 4) return Fail("bundle needs <out> <list>");
        std::string error;
        auto entries = ReadPackList(argv[3], error);
        if (!entries) return Fail(error);
        if (std::string why = WriteBundle(out, std::move(*entries)); !why.empty()) {
            return Fail(out.filename().string() + ": " + why);
        }
        return 0;
    }
    if (mode == "manifest") {
        std::vector<std::filesystem::path> bundles(argv + 3, argv + argc);
        std::string table;
        if (std::string why = BuildManifestTable(bundles, table); !why.empty()) return Fail(why);
        std::vector<MemoryEntry> entries{{"asset_bundles.txt", table}};
        if (std::string why = WriteBundle(out, std::move(entries)); !why.empty()) {
            return Fail(out.filename().string() + ": " + why);
        }
        return 0;
    }
    return Fail("unknown mode " + mode);
}
