#pragma once
// MS-NRBF ("binary formatter") object streams as a plain object graph.
//
// The stream is a header, a run of records and a MessageEnd. Objects refer to
// one another by positive ids; a reference may point forward to an object
// that comes later in the stream. This module reads such a stream into a
// Graph (every object by id, references kept as ids) and writes a Graph back.
// It never builds a type that the stream names: mapping class records to real
// types is the caller's job, done by name against the classes it knows.
//
// Reader limits (the bytes come from outside, e.g. a cloud copy): every
// length and count is checked against the bytes left before anything is
// allocated; objects, array elements and nesting depth are capped; ids must
// be unique, and after MessageEnd every reference, library id and class
// metadata id must name something that was read. Any breach makes Read()
// return nothing, with the reason in `error` when asked for.
//
// Record kinds handled: SerializationHeader, BinaryLibrary,
// ClassWithMembersAndTypes, SystemClassWithMembersAndTypes, ClassWithId,
// BinaryObjectString, MemberReference, MemberPrimitiveTyped, ObjectNull,
// ObjectNullMultiple256, ObjectNullMultiple, ArraySinglePrimitive,
// ArraySingleString, ArraySingleObject, BinaryArray (single rank, zero lower
// bound) and MessageEnd. Class records without member types (ClassWithMembers,
// SystemClassWithMembers), multi-rank arrays, Decimal and the remoting
// records are refused: they need outside type knowledge or are never written.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace engine::nrbf {

enum class PrimitiveType : std::uint8_t {
    None = 0,  // not a primitive (member info of a non-primitive member)
    Boolean = 1,
    Byte = 2,
    Char = 3,  // one UTF-8 encoded character; kept as its code point
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,  // 64-bit ticks
    DateTime = 13,  // 64-bit ticks with the kind in the top two bits, kept raw
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// One primitive value: its type and its little-endian bits widened to 64.
struct Primitive {
    PrimitiveType type = PrimitiveType::Int32;
    std::uint64_t bits = 0;

    static Primitive Bool(bool v);
    static Primitive Int32(std::int32_t v);
    static Primitive Int64(std::int64_t v);
    static Primitive Double(double v);
    std::int32_t AsInt32() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    }
    std::int64_t AsInt64() const { return static_cast<std::int64_t>(bits); }
    bool AsBool() const { return bits != 0; }
    double AsDouble() const;
    friend bool operator==(const Primitive&, const Primitive&) = default;
};

struct Null {
    friend bool operator==(Null, Null) = default;
};
struct Ref {
    std::int32_t id = 0;
    friend bool operator==(Ref, Ref) = default;
};

// A member or array element: null, a primitive, or a reference to an object
// of the graph (strings are objects too, as in the stream).
using Value = std::variant<Null, Primitive, Ref>;

// Library id of classes that live in the core library (written without a
// library record, as SystemClass...).
inline constexpr std::int32_t kSystemLibrary = -1;

struct MemberInfo {
    std::string name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
    std::string class_name;                         // SystemClass, Class
    std::int32_t library_id = kSystemLibrary;       // Class
    friend bool operator==(const MemberInfo&, const MemberInfo&) = default;
};

struct ClassRecord {
    std::string name;
    std::int32_t library_id = kSystemLibrary;
    std::vector<MemberInfo> members;
    std::vector<Value> values;  // one per member, same order
    // A value type (a struct or an enumeration) is written inline where it is
    // used instead of by reference, as the format's own writer does.
    bool value_type = false;

    const Value* Find(std::string_view member) const;
    friend bool operator==(const ClassRecord&, const ClassRecord&) = default;
};

struct StringRecord {
    std::string value;  // UTF-8
    friend bool operator==(const StringRecord&, const StringRecord&) = default;
};

struct PrimitiveArray {
    PrimitiveType type = PrimitiveType::Int32;
    std::vector<Primitive> items;
    friend bool operator==(const PrimitiveArray&, const PrimitiveArray&) = default;
};

// ArraySingleString, ArraySingleObject, or a BinaryArray of one rank whose
// element type is given (e.g. an array of one class).
struct ObjectArray {
    BinaryType element_type = BinaryType::Object;
    PrimitiveType element_primitive = PrimitiveType::None;
    std::string element_class;
    std::int32_t element_library = kSystemLibrary;
    std::vector<Value> items;
    friend bool operator==(const ObjectArray&, const ObjectArray&) = default;
};

using Object = std::variant<ClassRecord, StringRecord, PrimitiveArray, ObjectArray>;

struct Graph {
    std::int32_t root_id = 0;
    std::map<std::int32_t, std::string> libraries;  // library id -> name
    std::map<std::int32_t, Object> objects;         // object id -> object

    const Object* Get(std::int32_t id) const;
    const Object* Get(const Value& value) const;  // null unless a Ref to a known id
    friend bool operator==(const Graph&, const Graph&) = default;
};

struct ReadLimits {
    std::size_t max_objects = 200'000;
    std::size_t max_array_elements = 4'000'000;  // all arrays together
    int max_depth = 32;                          // records nested inline
};

// Nothing for a stream that is not a complete, consistent graph (see top).
std::optional<Graph> Read(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {},
                          std::string* error = nullptr);

// Writes the graph from its root, the way the format's own writer orders it:
// the root first, then every object it references in the order first seen,
// strings inline at their first use, value types inline, class metadata once
// per class (later objects of the class as ClassWithId), a BinaryLibrary just
// before the first record that names it. Objects the root cannot reach are
// not written. Nothing when the graph is inconsistent (a member count that
// does not match, a reference to a missing id, a value that does not fit its
// member type, an inline value type reached twice).
std::optional<std::vector<std::uint8_t>> Write(const Graph& graph, std::string* error = nullptr);

// Builds a graph with ids handed out in order from 1 (libraries share the
// counter, as in the format's own streams).
class GraphBuilder {
public:
    std::int32_t Library(const std::string& name);  // the same id for the same name
    Ref String(std::string value);
    Ref Add(Object object);
    Graph Finish(Ref root) &&;

private:
    std::int32_t next_id_ = 1;
    Graph graph_;
};

}  // namespace engine::nrbf
