/*
 * Converts contract records to Protocol Buffers bytes and back, with a generated message as the
 * step between. On the way out a ToWire overload copies the record into its message, which is
 * measured and encoded into a buffer of exactly that size. On the way back the bytes are parsed
 * into the message type that WireOf names, and a FromWire overload rebuilds the record. There is
 * no shared state, and failure is reported as an empty optional. The explicit instantiations at
 * the end decide which record types other source files can link against.
 */
#include "services/backend/proto_data_utility.h"

#include <climits>

#include "services/backend/proto/contract_records.pb.h"

namespace Ondrel {

namespace {

namespace wire = velmora::backend::wire;
using ProtoData::BaseResponse;
using ProtoData::Storage::TableBatchWriteRequest;
using ProtoData::Storage::TableQueryRequest;
using ProtoData::Storage::TableQueryResponse;
using ProtoData::Storage::TableWriteRequest;

// Strings: set on the wire only when not null. Ints: always set, so the
// encoder writes them even when 0.
template <class Setter>
void PutString(const std::optional<std::string>& value, Setter set) {
    // The setter runs only for a value that is present, so a null leaves the field's presence bit
    // clear. An empty string still counts as a value: it is set, and comes back as an empty string
    // and not as null.
    if (value) set(*value);
}

// The inverse of PutString. The caller passes the has_ flag along with the value because the
// getter of an absent field returns its default, which alone could not be told from a present
// empty string.
std::optional<std::string> GetString(bool present, const std::string& value) {
    if (!present) return std::nullopt;
    return value;
}

// Each ToWire has a FromWire twin naming the same fields. A field added to only one of them is
// dropped without an error in that direction, so change the two together.
wire::BaseResponse ToWire(const BaseResponse& record) {
    wire::BaseResponse message;
    message.set_error_code(record.ErrorCode);
    message.set_request_id(record.RequestId);
    PutString(record.ExtraState, [&](const std::string& v) { message.set_extra_state(v); });
    return message;
}

// Integers are read without a has_ test, unlike the strings. An absent integer therefore arrives
// as the field's default and the record can't show that it was missing.
BaseResponse FromWire(const wire::BaseResponse& message) {
    BaseResponse record;
    record.ErrorCode = message.error_code();
    record.RequestId = message.request_id();
    record.ExtraState = GetString(message.has_extra_state(), message.extra_state());
    return record;
}

// The four strings are independently optional. A request with TableName and RowKey alone puts two
// fields in the message, and FromWire gives back null for PartitionKey and Payload.
wire::TableWriteRequest ToWire(const TableWriteRequest& record) {
    wire::TableWriteRequest message;
    PutString(record.TableName, [&](const std::string& v) { message.set_table_name(v); });
    PutString(record.PartitionKey, [&](const std::string& v) { message.set_partition_key(v); });
    PutString(record.RowKey, [&](const std::string& v) { message.set_row_key(v); });
    PutString(record.Payload, [&](const std::string& v) { message.set_payload(v); });
    return message;
}

TableWriteRequest FromWire(const wire::TableWriteRequest& message) {
    TableWriteRequest record;
    record.TableName = GetString(message.has_table_name(), message.table_name());
    record.PartitionKey = GetString(message.has_partition_key(), message.partition_key());
    record.RowKey = GetString(message.has_row_key(), message.row_key());
    record.Payload = GetString(message.has_payload(), message.payload());
    return record;
}

wire::TableBatchWriteRequest ToWire(const TableBatchWriteRequest& record) {
    wire::TableBatchWriteRequest message;
    PutString(record.TableName, [&](const std::string& v) { message.set_table_name(v); });
    PutString(record.Payload, [&](const std::string& v) { message.set_payload(v); });
    return message;
}

TableBatchWriteRequest FromWire(const wire::TableBatchWriteRequest& message) {
    TableBatchWriteRequest record;
    record.TableName = GetString(message.has_table_name(), message.table_name());
    record.Payload = GetString(message.has_payload(), message.payload());
    return record;
}

wire::TableQueryRequest ToWire(const TableQueryRequest& record) {
    wire::TableQueryRequest message;
    PutString(record.TableName, [&](const std::string& v) { message.set_table_name(v); });
    PutString(record.PartitionKey, [&](const std::string& v) { message.set_partition_key(v); });
    PutString(record.RowKey, [&](const std::string& v) { message.set_row_key(v); });
    PutString(record.Filter, [&](const std::string& v) { message.set_filter(v); });
    // Set without a condition, so a Limit of 0 is passed on as an explicit 0 and is not confused
    // with a field that was left out.
    message.set_limit(record.Limit);
    return message;
}

TableQueryRequest FromWire(const wire::TableQueryRequest& message) {
    TableQueryRequest record;
    record.TableName = GetString(message.has_table_name(), message.table_name());
    record.PartitionKey = GetString(message.has_partition_key(), message.partition_key());
    record.RowKey = GetString(message.has_row_key(), message.row_key());
    record.Filter = GetString(message.has_filter(), message.filter());
    record.Limit = message.limit();
    return record;
}

// Error code, request id and extra state are fields of this message itself, not a nested
// wire::BaseResponse, so a change to the BaseResponse mapping has to be repeated here and in the
// matching FromWire.
wire::TableQueryResponse ToWire(const TableQueryResponse& record) {
    wire::TableQueryResponse message;
    message.set_error_code(record.ErrorCode);
    message.set_request_id(record.RequestId);
    PutString(record.ExtraState, [&](const std::string& v) { message.set_extra_state(v); });
    PutString(record.Payload, [&](const std::string& v) { message.set_payload(v); });
    return message;
}

TableQueryResponse FromWire(const wire::TableQueryResponse& message) {
    TableQueryResponse record;
    record.ErrorCode = message.error_code();
    record.RequestId = message.request_id();
    record.ExtraState = GetString(message.has_extra_state(), message.extra_state());
    record.Payload = GetString(message.has_payload(), message.payload());
    return record;
}

// Maps a record type to its generated message at compile time. The primary template has no
// definition, so instantiating Serialize or Deserialize for a record without a specialization
// stops the build.
template <class T>
struct WireOf;
template <>
struct WireOf<BaseResponse> {
    using type = wire::BaseResponse;
};
template <>
struct WireOf<TableWriteRequest> {
    using type = wire::TableWriteRequest;
};
template <>
struct WireOf<TableBatchWriteRequest> {
    using type = wire::TableBatchWriteRequest;
};
template <>
struct WireOf<TableQueryRequest> {
    using type = wire::TableQueryRequest;
};
template <>
struct WireOf<TableQueryResponse> {
    using type = wire::TableQueryResponse;
};

}  // namespace

template <ProtoData::ContractRecord T>
std::optional<ProtoDataUtility::Bytes> ProtoDataUtility::Serialize(const T& record) {
    // The overload is picked by T. The ToWire and FromWire functions must stand above these
    // templates: they live in Ondrel's unnamed namespace, while the records come from nested
    // namespaces, so argument-dependent lookup would not find overloads declared later.
    const typename WireOf<T>::type message = ToWire(record);
    const std::size_t size = message.ByteSizeLong();
    // SerializeToArray takes its length as an int. With a 32-bit int, 2147483647 bytes still pass
    // and 2147483648 give nothing; without the test the cast below could turn such a size
    // negative.
    if (size > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    // Sized before encoding, because SerializeToArray writes into memory it is given and never
    // grows it.
    Bytes bytes(size);
    if (!message.SerializeToArray(bytes.data(), static_cast<int>(size))) return std::nullopt;
    return bytes;
}

template <ProtoData::ContractRecord T>
std::optional<T> ProtoDataUtility::Deserialize(std::span<const std::uint8_t> bytes) {
    // The same int limit as in Serialize, tested before the cast. An empty span passes this test,
    // since zero bytes are an encoding with no fields present.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    typename WireOf<T>::type message;
    // A failed parse may leave the message partly filled, so it is dropped here and no half-read
    // record reaches the caller.
    if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        return std::nullopt;
    }
    return FromWire(message);
}

// The header only declares the two templates and their bodies are here, so other source files
// depend on these instantiations. A new record needs a ToWire, a FromWire, a WireOf specialization
// and a line below; without that line its callers fail at link time.
#define VELMORA_CONTRACT_RECORD(T)                                                            \
    template std::optional<ProtoDataUtility::Bytes> ProtoDataUtility::Serialize<T>(const T&); \
    template std::optional<T> ProtoDataUtility::Deserialize<T>(std::span<const std::uint8_t>);
VELMORA_CONTRACT_RECORD(BaseResponse)
VELMORA_CONTRACT_RECORD(TableWriteRequest)
VELMORA_CONTRACT_RECORD(TableBatchWriteRequest)
VELMORA_CONTRACT_RECORD(TableQueryRequest)
VELMORA_CONTRACT_RECORD(TableQueryResponse)
#undef VELMORA_CONTRACT_RECORD

}  // namespace Ondrel
