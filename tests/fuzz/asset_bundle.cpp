// A downloaded or shipped bundle file: opening the zip, listing it and
// loading every entry of every kind must never crash or read past the
// entry limits.
#include <cstddef>
#include <cstdint>

#include "engine/assets/bundles.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const auto file = fuzz::Scratch("asset_bundle") / "input.assetbundle";
    fuzz::WriteFile(file, data, size);
    const auto bundle = engine::AssetBundle::Open(file, "input.assetbundle");
    if (!bundle) return 0;
    for (const auto kind : {engine::AssetKind::Text, engine::AssetKind::Template,
                            engine::AssetKind::Image, engine::AssetKind::Font}) {
        for (const auto& asset : bundle->LoadAllAssets(kind)) {
            if (!engine::KindAnswers(asset->Kind(), kind)) __builtin_trap();
        }
    }
    for (const auto& name : bundle->AssetNames()) {
        if (const auto bytes = bundle->ReadEntry(name)) {
            if (bytes->size() > engine::MaxEntryBytes(engine::KindForPath(name))) __builtin_trap();
        }
        (void)bundle->Resolve(name, engine::AssetKind::Text);
    }
    return 0;
}
