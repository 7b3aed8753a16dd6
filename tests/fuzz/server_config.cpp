// "server_config.json", the download service's address.
#include "framework/assets/server_config.h"

#include <cstddef>
#include <cstdint>

#include "framework/assets/json_config.h"
#include "fuzz_support.h"

// Reads the input as a ServerConfig through ReadJsonRecord, the same template the language list
// goes through, and drops the result without checking its fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    (void)Halcyra::Configs::ReadJsonRecord<Halcyra::Configs::ServerConfig>(fuzz::Text(data, size),
                                                                           "server_config.json");
    return 0;
}
