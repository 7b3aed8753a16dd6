/*
 * Fixes the exact bytes that ProtoDataUtility writes for each record and which inputs it accepts
 * or refuses. Expected bytes are written by hand in the protobuf wire format, where a tag is the
 * field number shifted left by 3 plus the wire type, so an encoder and decoder that share a
 * mistake cannot pass by agreeing with each other. Encoding tests mostly decode the result again;
 * decoding tests feed in bytes the encoder would not produce.
 */
#include "services/backend/proto_data_utility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Ondrel::ProtoDataUtility;
using Ondrel::ProtoData::BaseResponse;
using Ondrel::ProtoData::Storage::TableBatchWriteRequest;
using Ondrel::ProtoData::Storage::TableQueryRequest;
using Ondrel::ProtoData::Storage::TableQueryResponse;
using Ondrel::ProtoData::Storage::TableWriteRequest;
using Bytes = std::vector<std::uint8_t>;

// Lets a hand-written tag and length stand in front of a generated payload.
Bytes Concat(std::initializer_list<Bytes> pieces) {
    Bytes out;
    for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

// Built by a function: brace-initialising the record inside the case tables
// trips a false maybe-uninitialized warning in GCC 12.
BaseResponse Response(int error_code, int request_id, std::optional<std::string> extra) {
    BaseResponse response;
    response.ErrorCode = error_code;
    response.RequestId = request_id;
    response.ExtraState = std::move(extra);
    return response;
}

// Copies the characters only, without a terminating zero, as the wire format stores strings by
// length.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// ---- encoding ---------------------------------------------------------------

struct BaseResponseCase {
    const char* name;
    BaseResponse record;
    Bytes bytes;
};

// Tags 0x08, 0x10 and 0x1A are fields 1 and 2 as varints and field 3 as a length-delimited string.
// In the negative case 300 becomes 0xAC 0x02: the low seven bits are 44, sent with the
// continuation bit, and the next byte adds 2 * 128.
TEST(ProtoDataEncodeTest, BaseResponseBytes) {
    const std::vector<BaseResponseCase> cases = {
        // Ints are written even when 0; a null string is left out.
        {"all zero and null", Response(0, 0, std::nullopt), {0x08, 0x00, 0x10, 0x00}},
        // An empty string is present, as a zero-length field.
        {"empty string", Response(0, 0, ""), {0x08, 0x00, 0x10, 0x00, 0x1A, 0x00}},
        {"success", Response(1, 7, "ok"), {0x08, 0x01, 0x10, 0x07, 0x1A, 0x02, 'o', 'k'}},
        // A negative int32 is sign-extended to a ten-byte varint.
        {"negative",
         Response(-1, 300, std::nullopt),
         {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x10, 0xAC, 0x02}},
        // Lengths count UTF-8 bytes, not characters: "é€" is 2 + 3 bytes.
        {"utf-8 length",
         Response(0, 0, "\xC3\xA9\xE2\x82\xAC"),
         {0x08, 0x00, 0x10, 0x00, 0x1A, 0x05, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
    };
    for (const BaseResponseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProtoDataUtility::Serialize(c.record), c.bytes);
        // Decoding back proves that null and the empty string stay distinct, since one has no
        // field and the other a field of length 0.
        EXPECT_EQ(ProtoDataUtility::Deserialize<BaseResponse>(c.bytes), c.record);
    }
}

// The tag value 0x32A is sent as 0xAA 0x06, low seven bits first. Field 102 gives 0x332 and so
// 0xB2 0x06. A record of nulls encodes to no bytes at all, and no bytes decode back to it.
TEST(ProtoDataEncodeTest, TableBatchWriteRequestBytes) {
    struct Case {
        const char* name;
        TableBatchWriteRequest record;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        // Field numbers above 15 take two-byte tags: 101 << 3 | 2 = 0x32A.
        {"both", {"T", "[]"}, {0xAA, 0x06, 0x01, 'T', 0xB2, 0x06, 0x02, '[', ']'}},
        {"null table name", {std::nullopt, "[]"}, {0xB2, 0x06, 0x02, '[', ']'}},
        {"all null", {}, {}},
        {"empty strings", {"", ""}, {0xAA, 0x06, 0x00, 0xB2, 0x06, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProtoDataUtility::Serialize(c.record), c.bytes);
        EXPECT_EQ(ProtoDataUtility::Deserialize<TableBatchWriteRequest>(c.bytes), c.record);
    }
}

// Lengths of 128 and more need a second varint byte: 200 is 72 + 128, sent as 0xC8 0x01.
TEST(ProtoDataEncodeTest, LongPayloadHasMultiByteLength) {
    const std::string payload(200, 'x');
    const TableBatchWriteRequest record{std::nullopt, payload};
    const Bytes expected = Concat({{0xB2, 0x06, 0xC8, 0x01}, Text(payload)});
    EXPECT_EQ(ProtoDataUtility::Serialize(record), expected);
}

// Covers the other three records, with null fields leaving gaps in the numbers but not changing
// the order.
TEST(ProtoDataEncodeTest, OtherRecordsWriteFieldsInAscendingOrder) {
    const TableWriteRequest write{"T", "P", "R", "{}"};
    EXPECT_EQ(ProtoDataUtility::Serialize(write),
              (Bytes{0xAA, 0x06, 0x01, 'T', 0xB2, 0x06, 0x01, 'P', 0xBA, 0x06, 0x01, 'R', 0xC2,
                     0x06, 0x02, '{', '}'}));
    // Limit (105) is an int: written even when 0, after the strings.
    const TableQueryRequest query{"T", std::nullopt, std::nullopt, "f", 0};
    // The null second and third fields write nothing, so 104 follows 101 directly. Tag 0xC8 0x06
    // is 105 << 3 with wire type 0.
    EXPECT_EQ(ProtoDataUtility::Serialize(query),
              (Bytes{0xAA, 0x06, 0x01, 'T', 0xC2, 0x06, 0x01, 'f', 0xC8, 0x06, 0x00}));
    // Low and high field numbers mix in this record: fields 1 and 2 have one-byte tags, and the
    // string in 101 has a two-byte tag.
    const TableQueryResponse reply{1, 2, std::nullopt, "[]"};
    EXPECT_EQ(ProtoDataUtility::Serialize(reply),
              (Bytes{0x08, 0x01, 0x10, 0x02, 0xAA, 0x06, 0x02, '[', ']'}));
    EXPECT_EQ(ProtoDataUtility::Deserialize<TableWriteRequest>(*ProtoDataUtility::Serialize(write)),
              write);
    EXPECT_EQ(ProtoDataUtility::Deserialize<TableQueryRequest>(*ProtoDataUtility::Serialize(query)),
              query);
    EXPECT_EQ(
        ProtoDataUtility::Deserialize<TableQueryResponse>(*ProtoDataUtility::Serialize(reply)),
        reply);
}

// ---- decoding ---------------------------------------------------------------

TEST(ProtoDataDecodeTest, AcceptedInputs) {
    struct Case {
        const char* name;
        Bytes bytes;
        BaseResponse expected;
    };
    // The unknown-field cases end in 0x08 0x01, so reading ErrorCode 1 shows the decoder stepped
    // over the right number of bytes. The group runs from 0x3B, start of field 7, to 0x3C, its
    // end. The high number is 536870911, the largest protobuf allows.
    const std::vector<Case> cases = {
        {"no fields: zeros and null", {}, Response(0, 0, std::nullopt)},
        {"fields out of order", {0x1A, 0x01, 'x', 0x10, 0x05, 0x08, 0x01}, Response(1, 5, "x")},
        {"a repeated field keeps the last", {0x08, 0x02, 0x08, 0x01}, Response(1, 0, std::nullopt)},
        // Unknown fields of every wire type are skipped.
        {"unknown varint", {0x20, 0x96, 0x01, 0x08, 0x01}, Response(1, 0, std::nullopt)},
        {"unknown 64-bit",
         {0x29, 1, 2, 3, 4, 5, 6, 7, 8, 0x08, 0x01},
         Response(1, 0, std::nullopt)},
        {"unknown length-delimited",
         {0x32, 0x03, 'a', 'b', 'c', 0x08, 0x01},
         Response(1, 0, std::nullopt)},
        {"unknown group", {0x3B, 0x08, 0x05, 0x3C, 0x08, 0x01}, Response(1, 0, std::nullopt)},
        {"unknown 32-bit", {0x45, 1, 2, 3, 4, 0x08, 0x01}, Response(1, 0, std::nullopt)},
        {"unknown high field number",
         {0xF8, 0xFF, 0xFF, 0xFF, 0x0F, 0x01, 0x08, 0x01},
         Response(1, 0, std::nullopt)},
        {"negative ten-byte varint",
         {0x08, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
         Response(-2, 0, std::nullopt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProtoDataUtility::Deserialize<BaseResponse>(c.bytes), c.expected);
    }
}

// One bad field rejects the whole input: the result is null, not a record with the fields read so
// far.
TEST(ProtoDataDecodeTest, MalformedInputsAreRejected) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Ten bytes of seven bits already cover 64 bits, so an eleventh is an error. 0x0E and 0x0F are
    // field 1 with wire types 6 and 7, which protobuf does not define.
    const std::vector<Case> cases = {
        {"varint cut short", {0x08, 0x80}},
        {"eleven-byte varint",
         {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"string longer than the input", {0x1A, 0x05, 'a', 'b'}},
        {"length varint cut short", {0x1A, 0x80}},
        {"tag cut short", {0x80}},
        {"64-bit field cut short", {0x29, 1, 2, 3}},
        {"32-bit field cut short", {0x45, 1, 2}},
        {"wire type 6", {0x0E, 0x00}},
        {"wire type 7", {0x0F, 0x00}},
        {"field number 0", {0x00, 0x01}},
        {"unterminated group", {0x3B, 0x08, 0x05}},
        {"end group without start", {0x3C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProtoDataUtility::Deserialize<BaseResponse>(c.bytes), std::nullopt);
        // Run against a second record type as well, so the rejection does not hang on the fields
        // of BaseResponse.
        EXPECT_EQ(ProtoDataUtility::Deserialize<TableQueryResponse>(c.bytes), std::nullopt);
    }
}

TEST(ProtoDataDecodeTest, KnownNumberWithAnotherWireTypeIsSkipped) {
    // Field 1 as a string is not ErrorCode: it is skipped like an unknown field.
    const Bytes bytes = {0x0A, 0x01, 'x', 0x10, 0x03};
    // 0x0A is field 1 with wire type 2, so its length and the 'x' are passed over and ErrorCode
    // stays 0. Reading then goes on at 0x10 0x03, which sets RequestId to 3.
    EXPECT_EQ(ProtoDataUtility::Deserialize<BaseResponse>(bytes),
              (BaseResponse{0, 3, std::nullopt}));
}

}  // namespace
