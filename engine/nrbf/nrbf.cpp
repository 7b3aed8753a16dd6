/*
 * Turns a stream of tagged binary records into a Graph of objects keyed by id, and a Graph back
 * into such a stream. Read runs a one-shot Reader that recurses through nested records and notes
 * the ids they mention, checking them once the message has ended because a reference may precede
 * its object. Write runs a one-shot Writer that starts at the root and works through a queue, so
 * objects the root does not reach are left out. Both stop by exception inside, which Read and
 * Write turn into an empty result and an error text. GraphBuilder assigns the ids for graphs made
 * in code.
 */
#include "engine/nrbf/nrbf.h"

#include <bit>
#include <cstring>
#include <deque>
#include <set>
#include <stdexcept>
#include <utility>

namespace engine::nrbf {

namespace {

// The values are the tag bytes that open records in the stream, so they cannot be renumbered.
enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

// Fixed encoded size of a primitive; 0 for the variable-length Char.
std::size_t PrimitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        // Code that reads or writes a single value handles Char first and then takes 0 to mean
        // unsupported. The array length checks have to allow for 0 before dividing by it.
        case PrimitiveType::Char:
        case PrimitiveType::None: return 0;
    }
    return 0;
}

// PrimitiveTypeByte asks this before casting, so a type taken from the stream is either Char or
// one with a fixed size.
bool IsKnownPrimitive(std::uint8_t raw) {
    switch (static_cast<PrimitiveType>(raw)) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::Char:
        case PrimitiveType::Double:
        case PrimitiveType::Int16:
        case PrimitiveType::Int32:
        case PrimitiveType::Int64:
        case PrimitiveType::SByte:
        case PrimitiveType::Single:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
        case PrimitiveType::UInt16:
        case PrimitiveType::UInt32:
        case PrimitiveType::UInt64: return true;
        case PrimitiveType::None: return false;
    }
    return false;  // Decimal (5), Null (17), String (18) and unknown values
}

// Sign-extends the signed narrow types so that AsInt32/AsInt64 read them right.
std::uint64_t WidenBits(PrimitiveType type, std::uint64_t raw) {
    // An Int16 stored as FE FF arrives as 0xFFFE and leaves as 0xFFFFFFFFFFFFFFFE, which is -2 in
    // 64 bits. Writing sends just the low bytes, so the widening does not change the stream.
    switch (type) {
        case PrimitiveType::SByte:
            return static_cast<std::uint64_t>(
                static_cast<std::int64_t>(static_cast<std::int8_t>(raw)));
        case PrimitiveType::Int16:
            return static_cast<std::uint64_t>(
                static_cast<std::int64_t>(static_cast<std::int16_t>(raw)));
        case PrimitiveType::Int32:
            return static_cast<std::uint64_t>(
                static_cast<std::int64_t>(static_cast<std::int32_t>(raw)));
        case PrimitiveType::Boolean: return raw != 0 ? 1 : 0;
        default: return raw;
    }
}

// Carries a refusal from any depth of the recursion out to Read, which catches it; callers of Read
// see an empty result instead.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) {
    throw ReadError(what);
}

// The layout of a class, kept under the object id of the record that spelled it out, so that later
// ClassWithId records can name that id instead of repeating it.
struct ClassMetadata {
    std::string name;
    std::int32_t library_id = kSystemLibrary;
    std::vector<MemberInfo> members;
};

// A null run inside an array: how many elements it covers.
struct NullRun {
    std::uint32_t count = 0;
};
using ElementOrRun = std::variant<Value, NullRun>;

class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, const ReadLimits& limits)
        : bytes_(bytes), limits_(limits) {}

    // Can run once per Reader, because it moves the finished graph out.
    Graph Run() {
        if (Byte() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
            Fail("the stream does not start with a header");
        }
        graph_.root_id = Int32();
        Int32();  // header id: unused by readers
        const std::int32_t major = Int32();
        const std::int32_t minor = Int32();
        if (major != 1 || minor != 0) {
            Fail("unsupported format version");
        }
        for (;;) {
            const std::uint8_t type = Byte();
            if (type == static_cast<std::uint8_t>(RecordType::MessageEnd)) {
                break;
            }
            if (type == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
                ReadLibrary();
                continue;
            }
            // Records at this level have depth 0. A null or a reference is valid as a value inside
            // an object, but ReadObject returns nothing for it and it is refused here.
            if (!ReadObject(type, 0)) {
                Fail("a record that is not an object stands at the top level");
            }
        }
        if (pos_ != bytes_.size()) {
            Fail("bytes follow the end of the message");
        }
        // Has to wait for the end of the message: an object may be referred to long before its own
        // record appears.
        CheckLinks();
        return std::move(graph_);
    }

private:
    void Need(std::size_t n) const {
        // pos_ never passes the end, so this subtraction cannot wrap, whereas pos_ + n could for a
        // huge n.
        if (bytes_.size() - pos_ < n) {
            Fail("the stream ends inside a record");
        }
    }
    std::size_t Left() const { return bytes_.size() - pos_; }
    std::uint64_t Raw(std::size_t n) {
        Need(n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Low byte first: 2C 01 00 00 gives 0x2C + (0x01 << 8) = 300.
            v |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
        }
        pos_ += n;
        return v;
    }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Raw(1)); }
    std::int32_t Int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Raw(4))); }

    // Length prefix: 7 bits per byte, low group first, at most 5 bytes, <= 2^31-1.
    std::string String() {
        std::uint32_t length = 0;
        int shift = 0;
        for (int i = 0;; ++i) {
            if (i == 5) {
                Fail("a string length runs past five bytes");
            }
            const std::uint8_t b = Byte();
            // Four bytes have supplied 28 bits, so the fifth may add just 3 to stay within 31. The
            // mask also refuses a continuation bit here.
            if (i == 4 && (b & 0xF8) != 0) {
                Fail("a string length exceeds 2^31-1");
            }
            // The bytes AC 02 give 0x2C, then 2 << 7 = 256, together a length of 300.
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            shift += 7;
            if ((b & 0x80) == 0) {
                break;
            }
        }
        // Checked before the string is made, so a false length cannot cause a large allocation.
        Need(length);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return s;
    }

    Primitive ReadPrimitive(PrimitiveType type) {
        Primitive p;
        p.type = type;
        if (type == PrimitiveType::Char) {
            // A character is stored as UTF-8, and its lead byte tells how many bytes follow. E2 82
            // AC has two more: the lead leaves 2, then (2 << 6) | 2 = 130, then (130 << 6) | 0x2C
            // = 0x20AC.
            const std::uint8_t lead = Byte();
            int extra = 0;
            std::uint32_t cp = lead;
            if (lead >= 0xF0 && lead < 0xF8) {
                extra = 3;
                cp = lead & 0x07;
            } else if (lead >= 0xE0) {
                // Lead bytes from 0xF8 up also land here, having failed the first test, and are
                // refused through -1.
                extra = lead < 0xF0 ? 2 : -1;
                cp = lead & 0x0F;
            } else if (lead >= 0xC0) {
                extra = 1;
                cp = lead & 0x1F;
            } else if (lead >= 0x80) {
                extra = -1;
            }
            if (extra < 0) {
                Fail("a character is not UTF-8");
            }
            for (int i = 0; i < extra; ++i) {
                const std::uint8_t b = Byte();
                // Continuation bytes must have the form 10xxxxxx; just their low six bits belong
                // to the character.
                if ((b & 0xC0) != 0x80) {
                    Fail("a character is not UTF-8");
                }
                cp = (cp << 6) | (b & 0x3F);
            }
            p.bits = cp;
            return p;
        }
        const std::size_t size = PrimitiveSize(type);
        if (size == 0) {
            Fail("an unsupported primitive type");
        }
        p.bits = WidenBits(type, Raw(size));
        return p;
    }

    PrimitiveType PrimitiveTypeByte() {
        const std::uint8_t raw = Byte();
        if (!IsKnownPrimitive(raw)) {
            Fail("an unsupported primitive type");
        }
        return static_cast<PrimitiveType>(raw);
    }

    void ReadLibrary() {
        const std::int32_t id = Int32();
        std::string name = String();
        // kSystemLibrary stands for "no library record", so a stream may not define it, nor define
        // another id twice.
        if (id == kSystemLibrary || !graph_.libraries.emplace(id, std::move(name)).second) {
            Fail("a library id is used twice");
        }
    }

    // Called once the contents of an object have been read, so inline objects enter the graph
    // before the one that holds them.
    void AddObject(std::int32_t id, Object object) {
        if (id == 0) {
            Fail("an object has the id 0");
        }
        if (graph_.objects.size() >= limits_.max_objects) {
            Fail("too many objects");
        }
        if (!graph_.objects.emplace(id, std::move(object)).second) {
            Fail("an object id is used twice");
        }
    }

    void CountElements(std::size_t count) {
        // The limit covers all arrays of the stream together. elements_ never exceeds it, so the
        // subtraction cannot wrap.
        if (count > limits_.max_array_elements - elements_) {
            Fail("too many array elements");
        }
        elements_ += count;
    }

    void ReadMemberInfos(std::vector<MemberInfo>& members) {
        const std::int32_t count = Int32();
        // Every member needs at least a name byte and a type byte.
        if (count < 0 || static_cast<std::size_t>(count) > Left() / 2) {
            Fail("a member count is past the end of the stream");
        }
        // The check above keeps this allocation in proportion to the bytes that are left.
        members.resize(static_cast<std::size_t>(count));
        // The stream holds all names, then all types, then the extra details of the types that
        // need them, hence three passes over the same members.
        for (auto& m : members) {
            m.name = String();
        }
        for (auto& m : members) {
            const std::uint8_t t = Byte();
            if (t > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
                Fail("an unknown member type");
            }
            m.type = static_cast<BinaryType>(t);
        }
        for (auto& m : members) {
            switch (m.type) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray: m.primitive = PrimitiveTypeByte(); break;
                case BinaryType::SystemClass: m.class_name = String(); break;
                case BinaryType::Class:
                    m.class_name = String();
                    m.library_id = Int32();
                    // Only noted here; CheckLinks looks it up at the end, so the library record
                    // may come later.
                    used_libraries_.insert(m.library_id);
                    break;
                default: break;
            }
        }
    }

    // Reads the values of a class record into it.
    void ReadMemberValues(ClassRecord& record, int depth) {
        record.values.reserve(record.members.size());
        for (const auto& m : record.members) {
            // A primitive member has no tag byte, since its type is known from the class layout.
            // Other kinds come as records of their own.
            if (m.type == BinaryType::Primitive) {
                record.values.emplace_back(ReadPrimitive(m.primitive));
                continue;
            }
            ElementOrRun v = ReadValueRecord(depth, false);
            // With null runs disallowed, ReadValueRecord returns a Value or throws, so this get
            // cannot fail.
            record.values.push_back(std::get<Value>(std::move(v)));
        }
    }

    // A member value or array element given as a record of its own.
    ElementOrRun ReadValueRecord(int depth, bool allow_null_run) {
        // Loops because library records may stand in front of the value; they are stored and the
        // next tag is read.
        for (;;) {
            const std::uint8_t type = Byte();
            switch (static_cast<RecordType>(type)) {
                case RecordType::BinaryLibrary: ReadLibrary(); continue;
                case RecordType::ObjectNull: return Value{Null{}};
                case RecordType::MemberReference: {
                    const std::int32_t id = Int32();
                    refs_.insert(id);
                    return Value{Ref{id}};
                }
                case RecordType::MemberPrimitiveTyped: {
                    const PrimitiveType pt = PrimitiveTypeByte();
                    return Value{ReadPrimitive(pt)};
                }
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    if (!allow_null_run) {
                        Fail("a null run outside an array");
                    }
                    // A negative count becomes at least 2^31 as unsigned, more than an array
                    // length can be, so ReadElements refuses it.
                    const std::uint32_t count =
                        type == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256)
                            ? Byte()
                            : static_cast<std::uint32_t>(Int32());
                    return NullRun{count};
                }
                // An object written in place goes into the graph like any other, and its holder
                // receives a Ref to it. One level is added to the depth, which is what bounds the
                // recursion.
                default: {
                    const auto id = ReadObject(type, depth + 1);
                    if (!id) {
                        Fail("an unexpected record kind in a value");
                    }
                    return Value{Ref{*id}};
                }
            }
        }
    }

    void ReadElements(ObjectArray& array, std::int32_t length, int depth) {
        const auto n = static_cast<std::size_t>(length);
        // Comes before any reservation, so that a false length is stopped by the element limit
        // first.
        CountElements(n);
        if (array.element_type == BinaryType::Primitive) {
            const std::size_t size = PrimitiveSize(array.element_primitive);
            // Char has no fixed size and skips this test; the element limit still bounds its
            // reservation.
            if (size > 0 && n > Left() / size) {
                Fail("an array length is past the end of the stream");
            }
            array.items.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                array.items.emplace_back(ReadPrimitive(array.element_primitive));
            }
            return;
        }
        // Null runs let few bytes stand for many elements; the element cap
        // above bounds what they can make us allocate.
        array.items.reserve(std::min(n, Left()));
        // One pass may add many items: in an array of 5 holding 2, a run of 3 fills it and a run
        // of 4 is refused.
        while (array.items.size() < n) {
            ElementOrRun v = ReadValueRecord(depth, true);
            if (auto* run = std::get_if<NullRun>(&v)) {
                // A run of 0 is refused too, so each pass adds at least one item.
                if (run->count == 0 || run->count > n - array.items.size()) {
                    Fail("a null run passes the end of its array");
                }
                array.items.insert(array.items.end(), run->count, Value{Null{}});
            } else {
                array.items.push_back(std::get<Value>(std::move(v)));
            }
        }
    }

    std::int32_t ArrayLength() {
        const std::int32_t length = Int32();
        if (length < 0) {
            Fail("a negative array length");
        }
        return length;
    }

    // Reads one object-defining record whose type byte was just read; its id,
    // or nothing when the byte names no object record.
    std::optional<std::int32_t> ReadObject(std::uint8_t type, int depth) {
        // Depth starts at 0, so a limit of n allows n + 1 levels of objects.
        if (depth > limits_.max_depth) {
            Fail("records are nested too deeply");
        }
        switch (static_cast<RecordType>(type)) {
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::SystemClassWithMembersAndTypes: {
                ClassRecord record;
                const std::int32_t id = Int32();
                record.name = String();
                ReadMemberInfos(record.members);
                if (type == static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes)) {
                    record.library_id = Int32();
                    // The record kind without a library is the one for system classes, so this
                    // kind has to name a real one.
                    if (record.library_id == kSystemLibrary) {
                        Fail("a class names no library");
                    }
                    used_libraries_.insert(record.library_id);
                }
                // Stored before the values are read, because an object nested in those values may
                // already refer to this layout by its id.
                if (!metadata_
                         .emplace(id, ClassMetadata{record.name, record.library_id, record.members})
                         .second) {
                    Fail("an object id is used twice");
                }
                ReadMemberValues(record, depth);
                AddObject(id, std::move(record));
                return id;
            }
            case RecordType::ClassWithId: {
                const std::int32_t id = Int32();
                const std::int32_t metadata_id = Int32();
                // Unlike object references, layouts cannot be looked up later: without the member
                // list the bytes that follow cannot be split into values.
                const auto it = metadata_.find(metadata_id);
                if (it == metadata_.end()) {
                    Fail("a class record refers to metadata not read before it");
                }
                ClassRecord record;
                record.name = it->second.name;
                record.library_id = it->second.library_id;
                record.members = it->second.members;
                ReadMemberValues(record, depth);
                AddObject(id, std::move(record));
                return id;
            }
            case RecordType::BinaryObjectString: {
                const std::int32_t id = Int32();
                AddObject(id, StringRecord{String()});
                return id;
            }
            case RecordType::ArraySinglePrimitive: {
                const std::int32_t id = Int32();
                const std::int32_t length = ArrayLength();
                PrimitiveArray array;
                array.type = PrimitiveTypeByte();
                const auto n = static_cast<std::size_t>(length);
                const std::size_t size = PrimitiveSize(array.type);
                // Ten Int32 items need 40 bytes; with 39 left, 39 / 4 = 9 and the array is
                // refused. A Char takes at least one byte, so 1 stands in for its size of 0.
                if (n > Left() / (size == 0 ? 1 : size)) {
                    Fail("an array length is past the end of the stream");
                }
                CountElements(n);
                array.items.reserve(n);
                for (std::size_t i = 0; i < n; ++i) {
                    array.items.push_back(ReadPrimitive(array.type));
                }
                AddObject(id, std::move(array));
                return id;
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                const std::int32_t id = Int32();
                const std::int32_t length = ArrayLength();
                ObjectArray array;
                array.element_type =
                    type == static_cast<std::uint8_t>(RecordType::ArraySingleString)
                        ? BinaryType::String
                        : BinaryType::Object;
                ReadElements(array, length, depth);
                AddObject(id, std::move(array));
                return id;
            }
            case RecordType::BinaryArray: {
                const std::int32_t id = Int32();
                const std::uint8_t shape = Byte();
                const std::int32_t rank = Int32();
                if (shape != 0 || rank != 1) {
                    Fail("only single-rank arrays are read");
                }
                const std::int32_t length = ArrayLength();
                ObjectArray array;
                const std::uint8_t t = Byte();
                if (t > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
                    Fail("an unknown array element type");
                }
                array.element_type = static_cast<BinaryType>(t);
                // What follows the type byte depends on it, as with class members, and must be
                // consumed before the elements begin.
                switch (array.element_type) {
                    case BinaryType::Primitive:
                    case BinaryType::PrimitiveArray:
                        array.element_primitive = PrimitiveTypeByte();
                        break;
                    case BinaryType::SystemClass: array.element_class = String(); break;
                    case BinaryType::Class:
                        array.element_class = String();
                        array.element_library = Int32();
                        used_libraries_.insert(array.element_library);
                        break;
                    default: break;
                }
                ReadElements(array, length, depth);
                AddObject(id, std::move(array));
                return id;
            }
            // Leaves the decision to the caller, as both callers turn an empty result into an
            // error with their own text.
            default: return std::nullopt;
        }
    }

    void CheckLinks() const {
        // Together with the loops below, this ensures that Ref values in a graph returned by Read
        // lead to an object.
        if (!graph_.objects.contains(graph_.root_id)) {
            Fail("the root object is missing");
        }
        for (const std::int32_t id : refs_) {
            if (!graph_.objects.contains(id)) {
                Fail("a reference names no object");
            }
        }
        for (const std::int32_t id : used_libraries_) {
            // Members and array elements may carry the system id, which has no entry in the
            // library table.
            if (id != kSystemLibrary && !graph_.libraries.contains(id)) {
                Fail("a class names an unknown library");
            }
        }
    }

    std::span<const std::uint8_t> bytes_;
    ReadLimits limits_;
    std::size_t pos_ = 0;
    // Array elements counted so far over the whole stream, nulls included.
    std::size_t elements_ = 0;
    Graph graph_;
    // Keyed by object id, and filled before the object itself is added to the graph.
    std::map<std::int32_t, ClassMetadata> metadata_;
    // Ids that were referred to; inline objects are not in here, since they are added as they are
    // read.
    std::set<std::int32_t> refs_;
    std::set<std::int32_t> used_libraries_;
};

// A type apart from ReadError, caught by Write; the bytes produced up to then are dropped along
// with the Writer.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void WriteFail(const std::string& what) {
    throw WriteError(what);
}

class Writer {
public:
    explicit Writer(const Graph& graph) : graph_(graph) {}

    std::vector<std::uint8_t> Run() {
        Byte(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
        Int32(graph_.root_id);
        Int32(-1);
        // Version 1.0, the one Reader::Run accepts.
        Int32(1);
        Int32(0);
        queue_.push_back(graph_.root_id);
        while (!queue_.empty()) {
            const std::int32_t id = queue_.front();
            queue_.pop_front();
            // An id can be queued several times before its turn comes, so the check is made here
            // as well as when queueing.
            if (!written_.contains(id)) {
                WriteObject(id);
            }
        }
        Byte(static_cast<std::uint8_t>(RecordType::MessageEnd));
        return std::move(out_);
    }

private:
    void Byte(std::uint8_t b) { out_.push_back(b); }
    void Raw(std::uint64_t v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    void Int32(std::int32_t v) { Raw(static_cast<std::uint32_t>(v), 4); }
    void String(const std::string& s) {
        if (s.size() > 0x7FFFFFFFu) {
            WriteFail("a string is too long");
        }
        auto length = static_cast<std::uint32_t>(s.size());
        do {
            // Low seven bits first, with the top bit set while more follow: 300 becomes 0x2C |
            // 0x80 = AC, then 300 >> 7 = 2, so AC 02.
            std::uint8_t b = length & 0x7F;
            length >>= 7;
            if (length != 0) {
                b |= 0x80;
            }
            Byte(b);
        } while (length != 0);
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void WritePrimitive(const Primitive& p) {
        if (p.type == PrimitiveType::Char) {
            // Encodes the code point as UTF-8, the reverse of ReadPrimitive: 0x20AC falls in the
            // three-byte range and gives E2 82 AC.
            const auto cp = static_cast<std::uint32_t>(p.bits);
            if (cp < 0x80) {
                Byte(static_cast<std::uint8_t>(cp));
            } else if (cp < 0x800) {
                Byte(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
                Byte(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                Byte(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
                Byte(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                Byte(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
            } else if (cp < 0x110000) {
                Byte(static_cast<std::uint8_t>(0xF0 | (cp >> 18)));
                Byte(static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
                Byte(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                Byte(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
            } else {
                WriteFail("a character is out of range");
            }
            return;
        }
        const std::size_t size = PrimitiveSize(p.type);
        if (size == 0) {
            WriteFail("an unsupported primitive type");
        }
        // Raw takes the low `size` bytes, so an Int16 of -2 leaves as FE FF although its upper
        // bits are all set. Any nonzero Boolean is written as 1.
        Raw(p.type == PrimitiveType::Boolean ? (p.bits != 0 ? 1 : 0) : p.bits, size);
    }

    const Object& Target(std::int32_t id) const {
        const Object* o = graph_.Get(id);
        if (o == nullptr) {
            WriteFail("a reference names no object");
        }
        return *o;
    }

    // Must run before the tag byte of the record that needs the library, as it may emit a whole
    // record of its own. Each library is written once, because the reader refuses a repeated id.
    void EnsureLibrary(std::int32_t id) {
        if (id == kSystemLibrary || libraries_written_.contains(id)) {
            return;
        }
        const auto it = graph_.libraries.find(id);
        if (it == graph_.libraries.end()) {
            WriteFail("a class names an unknown library");
        }
        Byte(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
        Int32(id);
        String(it->second);
        libraries_written_.insert(id);
    }

    void WriteObject(std::int32_t id) {
        // Marked before the contents are written, so an object that leads back to itself is
        // written as a reference instead of recursing without end.
        written_.insert(id);
        const Object& object = Target(id);
        if (const auto* c = std::get_if<ClassRecord>(&object)) {
            WriteClass(id, *c);
        } else if (const auto* s = std::get_if<StringRecord>(&object)) {
            Byte(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
            Int32(id);
            String(s->value);
        } else if (const auto* p = std::get_if<PrimitiveArray>(&object)) {
            Byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
            Int32(id);
            Int32(static_cast<std::int32_t>(p->items.size()));
            Byte(static_cast<std::uint8_t>(p->type));
            for (const auto& item : p->items) {
                if (item.type != p->type) {
                    WriteFail("an array element does not match its array type");
                }
                WritePrimitive(item);
            }
        } else {
            WriteArray(id, std::get<ObjectArray>(object));
        }
    }

    void WriteClass(std::int32_t id, const ClassRecord& c) {
        // The layout and the values are paired by index below, so the counts have to agree.
        if (c.values.size() != c.members.size()) {
            WriteFail("a class record's values do not match its members");
        }
        EnsureLibrary(c.library_id);
        for (const auto& m : c.members) {
            if (m.type == BinaryType::Class) {
                EnsureLibrary(m.library_id);
            }
        }
        bool reuse = false;
        std::int32_t metadata_id = 0;
        // A class whose name, library and members all equal an earlier one is written in the short
        // form, naming the id under which that layout was spelled out.
        for (const auto& [mid, meta] : metadata_) {
            if (meta->name == c.name && meta->library_id == c.library_id &&
                meta->members == c.members) {
                reuse = true;
                metadata_id = mid;
                break;
            }
        }
        if (reuse) {
            Byte(static_cast<std::uint8_t>(RecordType::ClassWithId));
            Int32(id);
            Int32(metadata_id);
        } else {
            // The system form has its own tag and leaves out the library id at the end; the reader
            // picks its path by that tag.
            const bool system = c.library_id == kSystemLibrary;
            Byte(static_cast<std::uint8_t>(system ? RecordType::SystemClassWithMembersAndTypes
                                                  : RecordType::ClassWithMembersAndTypes));
            Int32(id);
            String(c.name);
            Int32(static_cast<std::int32_t>(c.members.size()));
            // Three passes, in the order in which ReadMemberInfos reads them back.
            for (const auto& m : c.members) {
                String(m.name);
            }
            for (const auto& m : c.members) {
                Byte(static_cast<std::uint8_t>(m.type));
            }
            for (const auto& m : c.members) {
                switch (m.type) {
                    case BinaryType::Primitive:
                    case BinaryType::PrimitiveArray:
                        Byte(static_cast<std::uint8_t>(m.primitive));
                        break;
                    case BinaryType::SystemClass: String(m.class_name); break;
                    case BinaryType::Class:
                        String(m.class_name);
                        Int32(m.library_id);
                        break;
                    default: break;
                }
            }
            if (!system) {
                Int32(c.library_id);
            }
            // Stored before the values are written, matching the reader, so that a nested object
            // of the same class can already use the short form.
            metadata_.emplace(id, &c);
        }
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            const MemberInfo& m = c.members[i];
            const Value& v = c.values[i];
            if (m.type == BinaryType::Primitive) {
                const auto* p = std::get_if<Primitive>(&v);
                // A primitive is written without a tag, so a value of another type would be
                // misread or shift all that follows.
                if (p == nullptr || p->type != m.primitive) {
                    WriteFail("member \"" + m.name + "\" does not hold its primitive type");
                }
                WritePrimitive(*p);
            } else {
                // Boxing is allowed just for members declared as Object, whose declared type does
                // not say what they hold.
                WriteValue(v, m.type == BinaryType::Object);
            }
        }
    }

    // A value in record form: null, a boxed primitive, an inline string or
    // value type at its first use, else a reference.
    void WriteValue(const Value& v, bool may_box) {
        if (std::holds_alternative<Null>(v)) {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNull));
            return;
        }
        if (const auto* p = std::get_if<Primitive>(&v)) {
            if (!may_box) {
                WriteFail("a primitive stands where an object is expected");
            }
            Byte(static_cast<std::uint8_t>(RecordType::MemberPrimitiveTyped));
            Byte(static_cast<std::uint8_t>(p->type));
            WritePrimitive(*p);
            return;
        }
        const std::int32_t id = std::get<Ref>(v).id;
        const Object& target = Target(id);
        const auto* c = std::get_if<ClassRecord>(&target);
        // Strings and value types are written in place where first met; other classes and arrays
        // become references, written later from the queue. A long chain of ordinary objects
        // therefore does not deepen the call stack.
        const bool inline_value =
            std::holds_alternative<StringRecord>(target) || (c != nullptr && c->value_type);
        if (inline_value && !written_.contains(id)) {
            // 64 nested levels pass and the 65th is refused.
            if (++depth_ > 64) {
                WriteFail("value types are nested too deeply");
            }
            WriteObject(id);
            --depth_;
            return;
        }
        // Value types are written in place and never as references, so a second use, or one that
        // contains itself, has no valid form. A repeated string goes on to the reference below.
        if (c != nullptr && c->value_type) {
            WriteFail("a value type is reached twice");
        }
        Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
        Int32(id);
        // A string that gets here has already been written, so what is queued is an array or an
        // ordinary class.
        if (!written_.contains(id)) {
            queue_.push_back(id);
        }
    }

    // Picks the shortest form for `count`, which must be at least 1: one null takes 1 byte, 2 to
    // 255 take 2 bytes, and 256 or more take 5.
    void WriteNullRun(std::size_t count) {
        if (count == 1) {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNull));
        } else if (count < 256) {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
            Byte(static_cast<std::uint8_t>(count));
        } else {
            Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
            Int32(static_cast<std::int32_t>(count));
        }
    }

    void WriteArray(std::int32_t id, const ObjectArray& a) {
        switch (a.element_type) {
            case BinaryType::String:
                Byte(static_cast<std::uint8_t>(RecordType::ArraySingleString));
                Int32(id);
                Int32(static_cast<std::int32_t>(a.items.size()));
                break;
            case BinaryType::Object:
                Byte(static_cast<std::uint8_t>(RecordType::ArraySingleObject));
                Int32(id);
                Int32(static_cast<std::int32_t>(a.items.size()));
                break;
            // Element types without a tag of their own use the general array form, which spells
            // out shape, rank, length and element type.
            default:
                if (a.element_type == BinaryType::Class) {
                    // Comes ahead of the array's tag, so the library record does not land in the
                    // middle of the array header.
                    EnsureLibrary(a.element_library);
                }
                Byte(static_cast<std::uint8_t>(RecordType::BinaryArray));
                Int32(id);
                Byte(0);  // single
                Int32(1);
                Int32(static_cast<std::int32_t>(a.items.size()));
                Byte(static_cast<std::uint8_t>(a.element_type));
                switch (a.element_type) {
                    case BinaryType::Primitive:
                    case BinaryType::PrimitiveArray:
                        Byte(static_cast<std::uint8_t>(a.element_primitive));
                        break;
                    case BinaryType::SystemClass: String(a.element_class); break;
                    case BinaryType::Class:
                        String(a.element_class);
                        Int32(a.element_library);
                        break;
                    default: break;
                }
                break;
        }
        // Primitive elements follow each other without tags, so they can hold neither nulls nor
        // references.
        if (a.element_type == BinaryType::Primitive) {
            for (const auto& item : a.items) {
                const auto* p = std::get_if<Primitive>(&item);
                if (p == nullptr || p->type != a.element_primitive) {
                    WriteFail("an array element does not match its array type");
                }
                WritePrimitive(*p);
            }
            return;
        }
        // Nulls are counted and written as one run when a real element or the end comes. For null,
        // null, x that is a run of 2 followed by x.
        std::size_t nulls = 0;
        for (const auto& item : a.items) {
            if (std::holds_alternative<Null>(item)) {
                ++nulls;
                continue;
            }
            if (nulls > 0) {
                WriteNullRun(nulls);
                nulls = 0;
            }
            WriteValue(item, a.element_type == BinaryType::Object);
        }
        // Nulls at the end have no element after them to trigger the write, and without this the
        // array would come out short.
        if (nulls > 0) {
            WriteNullRun(nulls);
        }
    }

    // Borrowed: the graph must outlive the Writer and stay unchanged, as metadata_ points to
    // records inside it.
    const Graph& graph_;
    std::vector<std::uint8_t> out_;
    // Ids still to be written, taken in the order in which references to them were met.
    std::deque<std::int32_t> queue_;
    std::set<std::int32_t> written_;
    std::set<std::int32_t> libraries_written_;
    std::map<std::int32_t, const ClassRecord*> metadata_;
    int depth_ = 0;
};

}  // namespace

Primitive Primitive::Bool(bool v) {
    return {PrimitiveType::Boolean, v ? 1u : 0u};
}
Primitive Primitive::Int32(std::int32_t v) {
    // Sign-extended the way WidenBits does it, so a value built here has the same bits as one that
    // was read: -1 sets all 64.
    return {PrimitiveType::Int32, static_cast<std::uint64_t>(static_cast<std::int64_t>(v))};
}
Primitive Primitive::Int64(std::int64_t v) {
    return {PrimitiveType::Int64, static_cast<std::uint64_t>(v)};
}
Primitive Primitive::Double(double v) {
    return {PrimitiveType::Double, std::bit_cast<std::uint64_t>(v)};
}
// Meant for Single and Double. The bits are reinterpreted and not converted, so an integer type
// would not give its numeric value.
double Primitive::AsDouble() const {
    if (type == PrimitiveType::Single) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    }
    return std::bit_cast<double>(bits);
}

const Value* ClassRecord::Find(std::string_view member) const {
    // Stops at the shorter list, so a record with fewer values than members is not read past its
    // end. The first member of that name wins, and the pointer goes into `values`, so changing
    // that list may invalidate it.
    for (std::size_t i = 0; i < members.size() && i < values.size(); ++i) {
        if (members[i].name == member) {
            return &values[i];
        }
    }
    return nullptr;
}

const Object* Graph::Get(std::int32_t id) const {
    const auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

const Object* Graph::Get(const Value& value) const {
    // Null, a primitive and a reference to an unknown id all give nullptr.
    const auto* ref = std::get_if<Ref>(&value);
    return ref == nullptr ? nullptr : Get(ref->id);
}

std::optional<Graph> Read(std::span<const std::uint8_t> bytes, const ReadLimits& limits,
                          std::string* error) {
    try {
        return Reader(bytes, limits).Run();
    } catch (const ReadError& e) {
        if (error != nullptr) {
            *error = e.what();
        }
    } catch (const std::bad_alloc&) {
        // A stream within the limits may still need more memory than there is, and that too is
        // reported as a failed read.
        if (error != nullptr) {
            *error = "out of memory";
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Write(const Graph& graph, std::string* error) {
    try {
        return Writer(graph).Run();
    } catch (const WriteError& e) {
        if (error != nullptr) {
            *error = e.what();
        }
    }
    return std::nullopt;
}

std::int32_t GraphBuilder::Library(const std::string& name) {
    // Reuses the id of an equal name, so asking repeatedly for one library adds a single entry.
    for (const auto& [id, existing] : graph_.libraries) {
        if (existing == name) {
            return id;
        }
    }
    // Libraries and objects draw from the same counter, so no id handed out here names both.
    const std::int32_t id = next_id_++;
    graph_.libraries.emplace(id, name);
    return id;
}

Ref GraphBuilder::String(std::string value) {
    return Add(StringRecord{std::move(value)});
}

Ref GraphBuilder::Add(Object object) {
    const std::int32_t id = next_id_++;
    graph_.objects.emplace(id, std::move(object));
    return Ref{id};
}

// Callable just on an expiring builder, since the graph is moved out of it:
// std::move(builder).Finish(root).
Graph GraphBuilder::Finish(Ref root) && {
    graph_.root_id = root.id;
    return std::move(graph_);
}

}  // namespace engine::nrbf
