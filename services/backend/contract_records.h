#pragma once
// The backend's contract records: plain values, one member per field.
//
// Wire rules (kept by ProtoDataUtility, see proto/contract_records.proto):
// fields go out in ascending field number; an int is always written, also
// when 0; a string is written only when it is set, so a null string
// (nullopt) is absent and an empty string is a zero-length field. Reading
// skips fields it does not know, and a record with no fields reads as ints 0
// and strings null.
//
// Field numbers, for anyone reading a capture:
//   BaseResponse            ErrorCode 1, RequestId 2, ExtraState 3
//   TableWriteRequest       TableName 101, PartitionKey 102, RowKey 103, Payload 104
//   TableBatchWriteRequest  TableName 101, Payload 102
//   TableQueryRequest       TableName 101, PartitionKey 102, RowKey 103, Filter 104, Limit 105
//   TableQueryResponse      ErrorCode 1, RequestId 2, ExtraState 3, Payload 101

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>

namespace Ondrel::ProtoData {

// The backend answers every command with at least these three fields.
struct BaseResponse {
    int ErrorCode = 0;  // 1 means success; other codes are the backend's own
    int RequestId = 0;
    std::optional<std::string> ExtraState;

    friend bool operator==(const BaseResponse&, const BaseResponse&) = default;
};

namespace Storage {

struct TableWriteRequest {
    std::optional<std::string> TableName;
    std::optional<std::string> PartitionKey;
    std::optional<std::string> RowKey;
    std::optional<std::string> Payload;

    friend bool operator==(const TableWriteRequest&, const TableWriteRequest&) = default;
};

// Writes many rows at once: Payload is a JSON array of row objects.
struct TableBatchWriteRequest {
    std::optional<std::string> TableName;
    std::optional<std::string> Payload;

    friend bool operator==(const TableBatchWriteRequest&, const TableBatchWriteRequest&) = default;
};

struct TableQueryRequest {
    std::optional<std::string> TableName;
    std::optional<std::string> PartitionKey;
    std::optional<std::string> RowKey;
    std::optional<std::string> Filter;
    int Limit = 0;

    friend bool operator==(const TableQueryRequest&, const TableQueryRequest&) = default;
};

struct TableQueryResponse {
    int ErrorCode = 0;
    int RequestId = 0;
    std::optional<std::string> ExtraState;
    std::optional<std::string> Payload;

    friend bool operator==(const TableQueryResponse&, const TableQueryResponse&) = default;
};

}  // namespace Storage

// A reply record: anything with an int ErrorCode (BaseResponse, TableQueryResponse).
template <class T>
concept IResponse = requires(const T& reply) {
    { reply.ErrorCode } -> std::convertible_to<int>;
};

// The five records the contract model knows.
template <class T>
concept ContractRecord =
    std::same_as<T, BaseResponse> || std::same_as<T, Storage::TableWriteRequest> ||
    std::same_as<T, Storage::TableBatchWriteRequest> ||
    std::same_as<T, Storage::TableQueryRequest> || std::same_as<T, Storage::TableQueryResponse>;

}  // namespace Ondrel::ProtoData
