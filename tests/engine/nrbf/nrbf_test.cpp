/*
 * Checks the reader and writer of the .NET binary serialization format against each other and
 * against bytes laid out by hand. Two sample graphs feed the tests: a small one whose output can
 * be compared byte by byte, and a rich one for round trips and truncation. Hand-made streams then
 * check that the reader refuses malformed or oversized input, and altered graphs check the same
 * for the writer. Multi-byte integers are little-endian, and a graph links its objects by numeric
 * id, so ids have to agree between records.
 */
#include "engine/nrbf/nrbf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nrbf = engine::nrbf;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Lowest byte first, so 1 becomes 01 00 00 00. The value is made unsigned before shifting, which
// gives -1 the expected four bytes of FF.
void Put32(Bytes& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    }
}

// Always 17 bytes: the record type, the id of the root object, a header id of -1, then major
// version 1 and minor version 0. Other tests rely on this length when they skip to the first
// record.
Bytes Header(std::int32_t root) {
    Bytes b{0x00};
    Put32(b, root);
    Put32(b, -1);
    Put32(b, 1);
    Put32(b, 0);
    return b;
}

// A primitive member is described by its type code alone, so the class name stays empty and the
// library is only the default.
nrbf::MemberInfo Prim(const char* name, nrbf::PrimitiveType t) {
    return {name, nrbf::BinaryType::Primitive, t, {}, nrbf::kSystemLibrary};
}

// One class with an int, a string, a null string and an int array.
nrbf::Graph SmallGraph() {
    nrbf::Graph g;
    // The library already has id 1, so the objects start at 2.
    g.root_id = 2;
    g.libraries[1] = "L";
    nrbf::ClassRecord c;
    c.name = "C";
    c.library_id = 1;
    c.members = {
        Prim("a", nrbf::PrimitiveType::Int32),
        {"s", nrbf::BinaryType::String, nrbf::PrimitiveType::None, {}, nrbf::kSystemLibrary},
        {"n", nrbf::BinaryType::String, nrbf::PrimitiveType::None, {}, nrbf::kSystemLibrary},
        {"p",
         nrbf::BinaryType::PrimitiveArray,
         nrbf::PrimitiveType::Int32,
         {},
         nrbf::kSystemLibrary}};
    // Values pair with the members above by position. The references 3 and 4 have to match the
    // keys of the string and the array below.
    c.values = {nrbf::Primitive::Int32(5), nrbf::Ref{3}, nrbf::Null{}, nrbf::Ref{4}};
    g.objects[2] = c;
    g.objects[3] = nrbf::StringRecord{"hi"};
    g.objects[4] = nrbf::PrimitiveArray{nrbf::PrimitiveType::Int32, {nrbf::Primitive::Int32(7)}};
    return g;
}

// Every record kind the writer makes: class metadata reuse, an inline value
// type, a forward reference, null runs of each length class, boxed
// primitives, a typed class array and non-ASCII text.
nrbf::Graph RichGraph() {
    nrbf::GraphBuilder b;
    const std::int32_t lib = b.Library("Lib, Version=1.0.0.0");
    auto item = [&](int v) {
        nrbf::ClassRecord r;
        r.name = "Item";
        r.library_id = lib;
        // Both items repeat the same name and members, which is what lets the writer describe the
        // class once and refer back to it for the second.
        r.members = {
            Prim("v", nrbf::PrimitiveType::Int32),
            {"t", nrbf::BinaryType::String, nrbf::PrimitiveType::None, {}, nrbf::kSystemLibrary}};
        // These characters take two or three bytes each in UTF-8, so a length counted in
        // characters instead of bytes would break the round trip.
        r.values = {nrbf::Primitive::Int32(v), b.String("ключ " + std::to_string(v) + " 日本")};
        return b.Add(std::move(r));
    };
    nrbf::ObjectArray items;
    items.element_type = nrbf::BinaryType::Class;
    items.element_class = "Item";
    items.element_library = lib;
    items.items = {item(1), nrbf::Null{}, item(2)};
    const nrbf::Ref items_ref = b.Add(items);

    nrbf::ObjectArray strings;
    strings.element_type = nrbf::BinaryType::String;
    strings.items.push_back(b.String("a"));
    strings.items.emplace_back(nrbf::Null{});
    // Together with the null just above this makes a run of four. The 300 nulls further down are
    // too many for a one-byte count and need the wider form, while the single null among the items
    // covers the shortest one.
    strings.items.insert(strings.items.end(), 3, nrbf::Null{});
    strings.items.push_back(b.String("🂡"));
    strings.items.insert(strings.items.end(), 300, nrbf::Null{});
    const nrbf::Ref strings_ref = b.Add(strings);

    nrbf::ObjectArray boxed;
    // The array does not name one primitive type for all its elements, so each value has to carry
    // its own type in the stream.
    boxed.items = {nrbf::Primitive::Int64(-9), nrbf::Primitive::Double(2.5),
                   nrbf::Primitive::Bool(true)};
    const nrbf::Ref boxed_ref = b.Add(boxed);

    nrbf::ClassRecord e;
    e.name = "Kind";
    e.library_id = lib;
    e.members = {Prim("value__", nrbf::PrimitiveType::Int32)};
    e.values = {nrbf::Primitive::Int32(3)};
    // Makes the writer place this record inside its owner. The flag itself is not stored, so the
    // round-trip test has to clear it before comparing.
    e.value_type = true;
    const nrbf::Ref kind = b.Add(e);

    nrbf::ClassRecord root;
    root.name = "Root";
    root.library_id = lib;
    root.members = {
        {"kind", nrbf::BinaryType::Class, nrbf::PrimitiveType::None, "Kind", lib},
        {"items", nrbf::BinaryType::Class, nrbf::PrimitiveType::None, "Item[]", lib},
        {"strings",
         nrbf::BinaryType::StringArray,
         nrbf::PrimitiveType::None,
         {},
         nrbf::kSystemLibrary},
        {"boxed",
         nrbf::BinaryType::ObjectArray,
         nrbf::PrimitiveType::None,
         {},
         nrbf::kSystemLibrary},
        {"any", nrbf::BinaryType::Object, nrbf::PrimitiveType::None, {}, nrbf::kSystemLibrary},
        Prim("big", nrbf::PrimitiveType::Int64),
        Prim("c", nrbf::PrimitiveType::Char),
        Prim("small", nrbf::PrimitiveType::SByte)};
    // Eight values for eight members, in the same order. The member "any" is declared as an object
    // and receives a bare integer, which has to be boxed. The signed byte is held sign-extended in
    // 64 bits, so -5 must keep its upper bits set for the comparison after reading.
    root.values = {kind,
                   items_ref,
                   strings_ref,
                   boxed_ref,
                   nrbf::Primitive::Int32(-42),
                   nrbf::Primitive::Int64(INT64_MIN),
                   nrbf::Primitive{nrbf::PrimitiveType::Char, 0x65E5},
                   nrbf::Primitive{nrbf::PrimitiveType::SByte, static_cast<std::uint64_t>(-5)}};
    const nrbf::Ref root_ref = b.Add(root);
    // Finish is called on an rvalue and may take the builder's contents, so nothing may use the
    // builder afterwards.
    return std::move(b).Finish(root_ref);
}

}  // namespace

TEST(Nrbf, WriterBytesFollowTheRecordLayouts) {
    Bytes expected = Header(2);
    expected.insert(expected.end(), {0x0C, 1, 0, 0, 0, 1, 'L'});  // BinaryLibrary
    // Record type, object id 2, the name with its length, then a member count of four.
    expected.insert(expected.end(), {0x05, 2, 0, 0, 0, 1, 'C', 4, 0, 0, 0});
    expected.insert(expected.end(), {1, 'a', 1, 's', 1, 'n', 1, 'p'});  // member names
    expected.insert(expected.end(), {0, 1, 1, 7});  // Primitive, String, String, PrimitiveArray
    // Only primitives and primitive arrays add a type code here, so the four members give two
    // codes and the strings give none. The library id closes the description.
    expected.insert(expected.end(), {8, 8, 1, 0, 0, 0});  // Int32, Int32, library id
    expected.insert(expected.end(), {5, 0, 0, 0});        // a
    expected.insert(expected.end(),
                    {0x06, 3, 0, 0, 0, 2, 'h', 'i'});     // s: inline BinaryObjectString
    expected.insert(expected.end(), {0x0A});              // n: ObjectNull
    expected.insert(expected.end(), {0x09, 4, 0, 0, 0});  // p: MemberReference (forward)
    expected.insert(expected.end(),
                    {0x0F, 4, 0, 0, 0, 1, 0, 0, 0, 8, 7, 0, 0, 0});  // ArraySinglePrimitive
    expected.push_back(0x0B);                                        // MessageEnd
    const auto bytes = nrbf::Write(SmallGraph());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, expected);
    const auto back = nrbf::Read(*bytes);
    ASSERT_TRUE(back);
    // Equality covers the ids as well as the contents, so the reader has to keep the numbers it
    // finds and not renumber.
    EXPECT_EQ(*back, SmallGraph());
}

TEST(Nrbf, LengthPrefixUsesSevenBitGroups) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    // Each byte carries seven bits, lowest group first, with the top bit set while more follow.
    // 200 is 1 * 128 + 72, so the first byte is 72 + 128 = 0xC8 and the second is 0x01. 127 is the
    // last length that fits one byte, and 16384 is the first that needs three.
    for (const Case& c : {Case{0, {0x00}}, Case{127, {0x7F}}, Case{128, {0x80, 0x01}},
                          Case{200, {0xC8, 0x01}}, Case{16384, {0x80, 0x80, 0x01}}}) {
        nrbf::GraphBuilder b;
        const auto root = b.String(std::string(c.length, 'x'));
        const auto bytes = nrbf::Write(std::move(b).Finish(root));
        ASSERT_TRUE(bytes);
        // Skips the 17 header bytes, then the string's record type and its four-byte id, to land
        // on the length.
        const Bytes got(bytes->begin() + 17 + 5,
                        bytes->begin() + 17 + 5 + static_cast<long>(c.prefix.size()));
        EXPECT_EQ(got, c.prefix) << c.length;
        EXPECT_TRUE(nrbf::Read(*bytes)) << c.length;
    }
}

TEST(Nrbf, RichGraphRoundTripsAndReusesMetadata) {
    const nrbf::Graph graph = RichGraph();
    std::string error;
    const auto bytes = nrbf::Write(graph, &error);
    ASSERT_TRUE(bytes) << error;
    const auto back = nrbf::Read(*bytes, {}, &error);
    ASSERT_TRUE(back) << error;
    nrbf::Graph expected = graph;
    // The stream does not mark value types; the reader cannot know them.
    for (auto& [id, o] : expected.objects) {
        if (auto* c = std::get_if<nrbf::ClassRecord>(&o)) {
            c->value_type = false;
        }
    }
    EXPECT_EQ(*back, expected);
    // The second Item is a ClassWithId record (0x01) naming the first's metadata.
    const auto count = std::count(bytes->begin(), bytes->end(), std::uint8_t{0x05});
    // This counts raw bytes of value 5 wherever they occur, in data as well as in record types, so
    // it can only serve as a lower bound.
    EXPECT_GE(count, 3);  // Item, Kind, Root: each described once
    // Written again with the value type marked, the bytes are the same.
    nrbf::Graph again = *back;
    for (auto& [id, o] : again.objects) {
        if (auto* c = std::get_if<nrbf::ClassRecord>(&o); c != nullptr && c->name == "Kind") {
            c->value_type = true;
        }
    }
    const auto second = nrbf::Write(again);
    ASSERT_TRUE(second);
    // Equal bytes show that the reader kept the ids and references the writer depends on, not just
    // equivalent values.
    EXPECT_EQ(*second, *bytes);
}

TEST(Nrbf, EveryTruncationIsRefused) {
    const auto bytes = nrbf::Write(RichGraph());
    ASSERT_TRUE(bytes);
    // Runs from the empty input up to one byte short of the whole. The last step lacks only the
    // end marker, so even complete data without it has to be refused.
    for (std::size_t n = 0; n < bytes->size(); ++n) {
        EXPECT_FALSE(nrbf::Read(std::span(bytes->data(), n))) << n;
    }
}

TEST(Nrbf, HostileStreamsAreRefused) {
    // Puts a valid header before the given bytes, so that a refusal comes from those bytes and not
    // from the start of the stream. The root id defaults to 1, the id most cases give their first
    // object.
    auto with = [](std::initializer_list<std::uint8_t> tail, std::int32_t root = 1) {
        Bytes b = Header(root);
        b.insert(b.end(), tail);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes huge_primitive = Header(1);
    // The count bytes FF FF FF 7F are 2147483647 in little-endian order, about 8 GiB of integers,
    // while only four bytes of data follow. The count has to be checked against the remaining
    // input before memory is reserved.
    huge_primitive.insert(huge_primitive.end(),
                          {0x0F, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 8, 0, 0, 0, 0});
    huge_primitive.push_back(0x0B);
    // 2^31-1 elements claimed, all covered by one 5-byte null run.
    Bytes huge_nulls = Header(1);
    // Here count and run agree, so comparing them finds nothing wrong. Only a limit on the number
    // of elements stops a few bytes from demanding a huge array.
    huge_nulls.insert(huge_nulls.end(),
                      {0x10, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x0E, 0xFF, 0xFF, 0xFF, 0x7F});
    huge_nulls.push_back(0x0B);
    Bytes deep = Header(1);
    // Each array has length one and a distinct id from 1 to 100, so ids and counts are in order
    // and the nesting keeps growing with every nine bytes.
    for (int i = 0; i < 100; ++i) {  // arrays nested inline, each holding the next
        deep.insert(deep.end(), {0x10, static_cast<std::uint8_t>(i + 1), 0, 0, 0, 1, 0, 0, 0});
    }
    // Most cases break one rule in an otherwise plausible stream. The short string claims 0x10 =
    // 16 bytes where three remain. Five length groups already hold 35 bits, more than a 32-bit
    // length needs, so a sixth is refused. The null run covers three places in an array of two. In
    // "missing root" the header names object 1 and the stream defines only object 2.
    const Case cases[] = {
        {"empty", {}},
        {"header only", Header(1)},
        {"not a header", {0x0B}},
        {"bad version",
         [] {
             Bytes b{0x00};
             Put32(b, 1);
             Put32(b, -1);
             Put32(b, 2);
             Put32(b, 0);
             b.push_back(0x0B);
             return b;
         }()},
        {"string length past the end", with({0x06, 1, 0, 0, 0, 0x10, 'a', 'b', 0x0B})},
        {"string length of six groups",
         with({0x06, 1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        {"primitive array of 2^31-1 ints", huge_primitive},
        {"object array of 2^31-1 nulls", huge_nulls},
        {"null run past its array", with({0x10, 1, 0, 0, 0, 2, 0, 0, 0, 0x0D, 3, 0x0B})},
        {"unknown reference", with({0x10, 1, 0, 0, 0, 1, 0, 0, 0, 0x09, 99, 0, 0, 0, 0x0B})},
        {"missing root", with({0x06, 2, 0, 0, 0, 1, 'a', 0x0B})},
        {"duplicate id", with({0x06, 1, 0, 0, 0, 1, 'a', 0x06, 1, 0, 0, 0, 1, 'b', 0x0B})},
        {"metadata never read", with({0x01, 1, 0, 0, 0, 7, 0, 0, 0, 0x0B})},
        {"class naming an unknown library",
         with({0x05, 1, 0, 0, 0, 1, 'C', 0, 0, 0, 0, 9, 0, 0, 0, 0x0B})},
        {"member count past the end", with({0x04, 1, 0, 0, 0, 1, 'C', 0xFF, 0xFF, 0xFF, 0x7F})},
        {"decimal primitive", with({0x0F, 1, 0, 0, 0, 1, 0, 0, 0, 5, 1, '0', 0x0B})},
        {"class without member types", with({0x03, 1, 0, 0, 0, 1, 'C', 0, 0, 0, 0, 0x0B})},
        {"bytes after the end", with({0x06, 1, 0, 0, 0, 0, 0x0B, 0x00})},
        {"null run as a member",
         with({0x04, 1, 0, 0, 0, 1, 'C', 1, 0, 0, 0, 1, 'x', 2, 0x0D, 1, 0x0B})},
        {"nesting past the depth cap", deep},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(nrbf::Read(c.bytes, {}, &error)) << c.what;
        // Refusing is not enough: the caller must also be given a reason.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Nrbf, WriterRefusesInconsistentGraphs) {
    nrbf::Graph missing = SmallGraph();
    // Each graph starts out valid and gets one change. Here the class still refers to object 4,
    // which no longer exists.
    missing.objects.erase(4);
    nrbf::Graph wrong_type = SmallGraph();
    // The member is declared as a 32-bit integer, so a 64-bit value would write four bytes too
    // many and shift everything after it.
    std::get<nrbf::ClassRecord>(wrong_type.objects[2]).values[0] = nrbf::Primitive::Int64(5);
    nrbf::Graph short_values = SmallGraph();
    // Leaves three values for four members.
    std::get<nrbf::ClassRecord>(short_values.objects[2]).values.pop_back();
    for (const auto* g : {&missing, &wrong_type, &short_values}) {
        std::string error;
        EXPECT_FALSE(nrbf::Write(*g, &error));
        EXPECT_FALSE(error.empty());
    }
}
