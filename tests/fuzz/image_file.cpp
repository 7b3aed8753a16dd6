// Image entries: the header check and the named format's decoder must never
// crash, hang or allocate past the size limit. The last byte picks the name
// the entry has: odd for ".jpg" (a JPEG ends in 0xD9), even for ".png" (a
// PNG's closing CRC ends in 0x82), so shipped pictures keep their names.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/assets/asset.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    if (size == 0) return 0;
    const char* name = (data[size - 1] & 1) != 0 ? "ui/entry.jpg" : "ui/entry.png";
    std::vector<std::uint8_t> bytes(data, data + size);
    const auto header = engine::ReadImageHeader(bytes, name);
    const auto asset = engine::MakeAsset(name, "fuzz", engine::AssetKind::Image, bytes);
    if (asset) {
        const auto image = std::dynamic_pointer_cast<engine::ImageAsset>(asset);
        if (!header || !image || image->Width() != header->width ||
            image->Height() != header->height ||
            image->Pixels().size() != static_cast<std::size_t>(image->Width()) *
                                          static_cast<std::size_t>(image->Height()) * 4) {
            __builtin_trap();
        }
    }
    return 0;
}
