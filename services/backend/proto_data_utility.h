#pragma once
// ProtoDataUtility: contract records to Protocol Buffers bytes and back.
//
// Neither direction throws. Serialize fails only for a record too large for
// the format (over 2 GiB); Deserialize answers nothing for bytes that are not
// a valid encoding (truncated fields, a varint longer than ten bytes, an
// invalid wire type). Unknown fields of every wire type are skipped.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "services/backend/contract_records.h"

namespace Ondrel {

class ProtoDataUtility {
public:
    using Bytes = std::vector<std::uint8_t>;

    template <ProtoData::ContractRecord T>
    static std::optional<Bytes> Serialize(const T& record);

    template <ProtoData::ContractRecord T>
    static std::optional<T> Deserialize(std::span<const std::uint8_t> bytes);
};

}  // namespace Ondrel
