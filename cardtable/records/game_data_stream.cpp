// The cloud form of the player record: an MS-NRBF object stream.
//
// Layout (chosen to match what the format's own writer produces for these
// classes, so the stream reads the same way wherever that writer's layout is
// expected):
// - Our classes are named by their plain type names ("GameData",
//   "DailyStreakData", "MissionConfig", ...) in the library
//   "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
// - Every field is a member by its field name, in declaration order; int,
//   long and bool as Int32, Int64 and Boolean primitives; strings as string
//   members (an empty string is written as null and read back as empty).
// - The game type is the enumeration's usual form: an inline value object of
//   class "GameType" with one Int32 member "value__".
// - A list is a core-library object of class
//   "System.Collections.Generic.List`1[[<element type>, <library>]]" with the
//   members "_items" (the element array), "_size" (Int32, elements in use) and
//   "_version" (Int32, written 0, ignored on reading). Int and long lists hold
//   a primitive array, string lists a string array, record lists an array of
//   the record class (its "_items" member is typed "<Class>[]"). Only the
//   first "_size" elements count; null elements of a record list are skipped.
// - A nested record that is absent is a null member.
//
// Reading accepts exactly this: the root must be our "GameData", each member
// must hold the kind its field has, each nested object must be the class its
// field names. A member that is missing keeps the plain default (an older
// writer may lack it); anything else makes LoadBytes return nothing. Nothing is
// ever built from a type named in the stream: the field lists decide.

#include <string>

#include "cardtable/records/game_data.h"
#include "cardtable/records/record_fields.h"
#include "engine/base/log.h"
#include "engine/nrbf/nrbf.h"

namespace {

namespace nrbf = engine::nrbf;

// Written into the stream and compared as a whole in ExpectClass, and also part of the name of
// each record list. Changing one character makes LoadBytes refuse the streams already written.
const std::string kLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// The element is given with its library, hence the double brackets: "System.String, mscorlib, ..."
// becomes "System.Collections.Generic.List`1[[System.String, mscorlib, ...]]". Writer and reader
// both build the name here, so the two cannot drift apart.
std::string ListName(const std::string& element) {
    return "System.Collections.Generic.List`1[[" + element + "]]";
}

// Gives the stream's primitive kind and full type name for a C++ element type. The general form
// has no definition, so using it with another type does not compile.
template <class T>
struct ListElement;
template <>
struct ListElement<int> {
    static constexpr nrbf::PrimitiveType kType = nrbf::PrimitiveType::Int32;
    static std::string Name() { return "System.Int32, " + kCoreLibrary; }
};
template <>
struct ListElement<std::int64_t> {
    static constexpr nrbf::PrimitiveType kType = nrbf::PrimitiveType::Int64;
    static std::string Name() { return "System.Int64, " + kCoreLibrary; }
};

// The overload chosen by the C++ type decides the kind written, which lets one template serve both
// int and long lists.
nrbf::Primitive ToPrimitive(int v) {
    return nrbf::Primitive::Int32(v);
}
nrbf::Primitive ToPrimitive(std::int64_t v) {
    return nrbf::Primitive::Int64(v);
}

// Thrown by the reading helpers at any depth and caught in LoadBytes. It carries no detail,
// because each mismatch ends in the same result and the same log line.
struct Failure {};

// --- Writing ---------------------------------------------------------------

template <NestedRecord R>
nrbf::Ref AddRecord(nrbf::GraphBuilder& builder, std::int32_t library, const R& record);

// Visitor for R::Fields that fills one class record before that record joins the graph. Strings,
// lists and nested records are added to the builder on the way, and the member here only holds the
// reference to them.
struct StreamWriter {
    nrbf::GraphBuilder& builder;
    std::int32_t library;
    nrbf::ClassRecord& record;

    // Members and values are parallel lists: entry i of one describes entry i of the other. Adding
    // both in one place keeps them in step.
    void Member(nrbf::MemberInfo info, nrbf::Value value) {
        record.members.push_back(std::move(info));
        record.values.push_back(value);
    }
    void operator()(const char* name, const int& v) {
        Member({name,
                nrbf::BinaryType::Primitive,
                nrbf::PrimitiveType::Int32,
                {},
                nrbf::kSystemLibrary},
               nrbf::Primitive::Int32(v));
    }
    void operator()(const char* name, const std::int64_t& v) {
        Member({name,
                nrbf::BinaryType::Primitive,
                nrbf::PrimitiveType::Int64,
                {},
                nrbf::kSystemLibrary},
               nrbf::Primitive::Int64(v));
    }
    void operator()(const char* name, const bool& v) {
        Member({name,
                nrbf::BinaryType::Primitive,
                nrbf::PrimitiveType::Boolean,
                {},
                nrbf::kSystemLibrary},
               nrbf::Primitive::Bool(v));
    }
    void operator()(const char* name, const std::string& v) {
        // The member is declared as a string even when its value is null, so the class has the
        // same shape for an empty and a filled field.
        nrbf::Value value = nrbf::Null{};
        if (!v.empty()) {
            value = builder.String(v);
        }
        Member(
            {name, nrbf::BinaryType::String, nrbf::PrimitiveType::None, {}, nrbf::kSystemLibrary},
            value);
    }
    void operator()(const char* name, const GameType& v) {
        nrbf::ClassRecord e;
        e.name = "GameType";
        // Our library, not the system one: the reader checks the enumeration's class with the same
        // library rule as the records.
        e.library_id = library;
        e.members.push_back({"value__",
                             nrbf::BinaryType::Primitive,
                             nrbf::PrimitiveType::Int32,
                             {},
                             nrbf::kSystemLibrary});
        e.values.emplace_back(nrbf::Primitive::Int32(static_cast<std::int32_t>(v)));
        // Marks the object to be written in place, as the layout above asks for an enumeration.
        e.value_type = true;
        Member({name, nrbf::BinaryType::Class, nrbf::PrimitiveType::None, "GameType", library},
               builder.Add(std::move(e)));
    }

    // Wraps a finished element array in the list object. The caller supplies items_info because
    // the array's kind differs by element type, and leaves its name blank for this method to fill
    // in.
    void List(const char* name, const std::string& element_name, nrbf::MemberInfo items_info,
              nrbf::Object items, std::size_t size) {
        nrbf::ClassRecord list;
        list.name = ListName(element_name);
        list.library_id = nrbf::kSystemLibrary;
        items_info.name = "_items";
        list.members.push_back(std::move(items_info));
        list.values.emplace_back(builder.Add(std::move(items)));
        list.members.push_back({"_size",
                                nrbf::BinaryType::Primitive,
                                nrbf::PrimitiveType::Int32,
                                {},
                                nrbf::kSystemLibrary});
        // The writer keeps no spare room: three elements give an array of three and a size of 3.
        // The reader also takes a longer array and then stops at the size.
        list.values.emplace_back(nrbf::Primitive::Int32(static_cast<std::int32_t>(size)));
        list.members.push_back({"_version",
                                nrbf::BinaryType::Primitive,
                                nrbf::PrimitiveType::Int32,
                                {},
                                nrbf::kSystemLibrary});
        list.values.emplace_back(nrbf::Primitive::Int32(0));
        Member({name, nrbf::BinaryType::SystemClass, nrbf::PrimitiveType::None, list.name,
                nrbf::kSystemLibrary},
               builder.Add(std::move(list)));
    }

    template <class T>
    requires(std::same_as<T, int> || std::same_as<T, std::int64_t>) void operator()(
        const char* name, const std::vector<T>& v) {
        nrbf::PrimitiveArray items;
        // Set even when the list is empty, since the reader compares the array's type before it
        // looks at the count.
        items.type = ListElement<T>::kType;
        for (const T x : v) {
            items.items.push_back(ToPrimitive(x));
        }
        List(
            name, ListElement<T>::Name(),
            {"", nrbf::BinaryType::PrimitiveArray, ListElement<T>::kType, {}, nrbf::kSystemLibrary},
            std::move(items), v.size());
    }
    void operator()(const char* name, const std::vector<std::string>& v) {
        nrbf::ObjectArray items;
        items.element_type = nrbf::BinaryType::String;
        for (const auto& s : v) {
            // Unlike a string member, an empty string in a list is written as a real empty string.
            // Both forms read back as empty, and the element keeps its position.
            items.items.emplace_back(builder.String(s));
        }
        List(name, "System.String, " + kCoreLibrary,
             {"",
              nrbf::BinaryType::StringArray,
              nrbf::PrimitiveType::None,
              {},
              nrbf::kSystemLibrary},
             std::move(items), v.size());
    }
    template <NestedRecord R>
    void operator()(const char* name, const std::vector<R>& v) {
        nrbf::ObjectArray items;
        items.element_type = nrbf::BinaryType::Class;
        // The reader compares this class name with the one its field expects, so it has to be
        // filled in for an empty list too.
        items.element_class = std::string(R::kTypeName);
        items.element_library = library;
        for (const auto& r : v) {
            // Each record joins the graph first; the array then holds only the references.
            items.items.emplace_back(AddRecord(builder, library, r));
        }
        const std::string type_name(R::kTypeName);
        // The same type appears in two spellings: for MissionConfig the list's name contains
        // "MissionConfig, Assembly-CSharp, ..." while the "_items" member is typed
        // "MissionConfig[]".
        List(name, type_name + ", " + kLibrary,
             {"", nrbf::BinaryType::Class, nrbf::PrimitiveType::None, type_name + "[]", library},
             std::move(items), v.size());
    }
    template <NestedRecord R>
    void operator()(const char* name, const std::optional<R>& v) {
        // Only the value depends on whether the record is there. The member is declared either
        // way, and unlike the JSON form this one keeps an absent record absent.
        nrbf::Value value = nrbf::Null{};
        if (v) {
            value = AddRecord(builder, library, *v);
        }
        Member({name, nrbf::BinaryType::Class, nrbf::PrimitiveType::None, std::string(R::kTypeName),
                library},
               value);
    }
};

// Calls itself through StreamWriter for nested records, so children are added to the builder
// before their parent and the outermost record comes last.
template <NestedRecord R>
nrbf::Ref AddRecord(nrbf::GraphBuilder& builder, std::int32_t library, const R& record) {
    nrbf::ClassRecord out;
    out.name = std::string(R::kTypeName);
    out.library_id = library;
    StreamWriter writer{builder, library, out};
    R::Fields(record, writer);
    // Added only after Fields has run, because the record is moved away here and writer still
    // refers to it until then.
    return builder.Add(std::move(out));
}

// --- Reading ---------------------------------------------------------------

template <NestedRecord R>
R ReadRecord(const nrbf::Graph& graph, const nrbf::Value& value);

// Resolves a value to a class object and checks its name and its library. With `ours` the library
// must be kLibrary, otherwise the system library. The result refers into the graph, so the graph
// has to outlive it.
const nrbf::ClassRecord& ExpectClass(const nrbf::Graph& graph, const nrbf::Value& value,
                                     std::string_view name, bool ours) {
    // get_if gives null both for a null pointer and for another kind of object, so one test covers
    // a value that leads nowhere and one of the wrong kind.
    const auto* record = std::get_if<nrbf::ClassRecord>(graph.Get(value));
    if (record == nullptr || record->name != name) {
        throw Failure{};
    }
    if (ours) {
        // Library ids are numbers local to one stream, so the id is looked up and the library's
        // text is compared instead.
        const auto it = graph.libraries.find(record->library_id);
        if (it == graph.libraries.end() || it->second != kLibrary) {
            throw Failure{};
        }
    } else if (record->library_id != nrbf::kSystemLibrary) {
        throw Failure{};
    }
    return *record;
}

// The kind must match exactly, with no widening or narrowing: an Int64 in an int field is a
// failure even when its number would fit.
nrbf::Primitive ExpectPrimitive(const nrbf::Value& value, nrbf::PrimitiveType type) {
    const auto* p = std::get_if<nrbf::Primitive>(&value);
    if (p == nullptr || p->type != type) {
        throw Failure{};
    }
    return *p;
}

std::string ExpectString(const nrbf::Graph& graph, const nrbf::Value& value) {
    // Undoes the writer's null for an empty string.
    if (std::holds_alternative<nrbf::Null>(value)) {
        return {};
    }
    const auto* s = std::get_if<nrbf::StringRecord>(graph.Get(value));
    if (s == nullptr) {
        throw Failure{};
    }
    return s->value;
}

// The list object's elements in use: its array and the count.
template <class Array>
std::pair<const Array*, std::size_t> ExpectList(const nrbf::Graph& graph, const nrbf::Value& value,
                                                const std::string& element_name) {
    // The element type is part of the name, so a list of longs is refused where a list of ints is
    // expected.
    const auto& list = ExpectClass(graph, value, ListName(element_name), false);
    const nrbf::Value* items = list.Find("_items");
    const nrbf::Value* size = list.Find("_size");
    if (items == nullptr || size == nullptr) {
        throw Failure{};
    }
    const auto* array = std::get_if<Array>(graph.Get(*items));
    const std::int32_t count = ExpectPrimitive(*size, nrbf::PrimitiveType::Int32).AsInt32();
    // The callers index up to the count without checking again, so the bounds are settled here.
    // With four items in the array a size of 3 or 4 passes, while 5 or -1 fails.
    if (array == nullptr || count < 0 || static_cast<std::size_t>(count) > array->items.size()) {
        throw Failure{};
    }
    return {array, static_cast<std::size_t>(count)};
}

// The reading counterpart of StreamWriter, driven by the same Fields list. Members are found by
// name, so their order in the stream does not matter and members that no field names are ignored.
struct StreamReader {
    const nrbf::Graph& graph;
    const nrbf::ClassRecord& record;

    template <class T>
    void operator()(const char* name, T& field) {
        if (const nrbf::Value* v = record.Find(name)) {
            Assign(*v, field);
        }
    }

    void Assign(const nrbf::Value& v, int& f) {
        f = ExpectPrimitive(v, nrbf::PrimitiveType::Int32).AsInt32();
    }
    void Assign(const nrbf::Value& v, std::int64_t& f) {
        f = ExpectPrimitive(v, nrbf::PrimitiveType::Int64).AsInt64();
    }
    void Assign(const nrbf::Value& v, bool& f) {
        f = ExpectPrimitive(v, nrbf::PrimitiveType::Boolean).AsBool();
    }
    void Assign(const nrbf::Value& v, std::string& f) { f = ExpectString(graph, v); }
    void Assign(const nrbf::Value& v, GameType& f) {
        // A null is a failure here, unlike for strings, lists and nested records, because the
        // writer gives this member an object each time.
        const auto& e = ExpectClass(graph, v, "GameType", true);
        const nrbf::Value* inner = e.Find("value__");
        if (inner == nullptr) {
            throw Failure{};
        }
        f = static_cast<GameType>(ExpectPrimitive(*inner, nrbf::PrimitiveType::Int32).AsInt32());
    }
    template <class T>
    requires(std::same_as<T, int> ||
             std::same_as<T, std::int64_t>) void Assign(const nrbf::Value& v, std::vector<T>& f) {
        // Cleared before the null test, so a null list reads as an empty one.
        f.clear();
        if (std::holds_alternative<nrbf::Null>(v)) {
            return;
        }
        const auto [array, count] =
            ExpectList<nrbf::PrimitiveArray>(graph, v, ListElement<T>::Name());
        // Checked once for the whole array, so that the loop can read each element as the kind it
        // holds.
        if (array->type != ListElement<T>::kType) {
            throw Failure{};
        }
        for (std::size_t i = 0; i < count; ++i) {
            if constexpr (std::same_as<T, int>) {
                f.push_back(array->items[i].AsInt32());
            } else {
                f.push_back(array->items[i].AsInt64());
            }
        }
    }
    void Assign(const nrbf::Value& v, std::vector<std::string>& f) {
        f.clear();
        if (std::holds_alternative<nrbf::Null>(v)) {
            return;
        }
        const auto [array, count] =
            ExpectList<nrbf::ObjectArray>(graph, v, "System.String, " + kCoreLibrary);
        if (array->element_type != nrbf::BinaryType::String) {
            throw Failure{};
        }
        for (std::size_t i = 0; i < count; ++i) {
            // A null element becomes an empty string and still counts: three in use with the
            // second null give three strings.
            f.push_back(ExpectString(graph, array->items[i]));
        }
    }
    template <NestedRecord R>
    void Assign(const nrbf::Value& v, std::vector<R>& f) {
        f.clear();
        if (std::holds_alternative<nrbf::Null>(v)) {
            return;
        }
        const std::string type_name(R::kTypeName);
        const auto [array, count] =
            ExpectList<nrbf::ObjectArray>(graph, v, type_name + ", " + kLibrary);
        // Only the class name is compared here; the library is checked for each element when
        // ReadRecord reads it.
        if (array->element_type != nrbf::BinaryType::Class || array->element_class != type_name) {
            throw Failure{};
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Skipping shortens the list: three in use with the second null give two records, and
            // the third moves up to index 1.
            if (!std::holds_alternative<nrbf::Null>(array->items[i])) {
                f.push_back(ReadRecord<R>(graph, array->items[i]));
            }
        }
    }
    template <NestedRecord R>
    void Assign(const nrbf::Value& v, std::optional<R>& f) {
        if (std::holds_alternative<nrbf::Null>(v)) {
            f.reset();
        } else {
            f = ReadRecord<R>(graph, v);
        }
    }
};

// Starts from the constructor defaults and overwrites the fields whose members are present. An
// object referred to from two places is read twice, into two separate copies.
template <NestedRecord R>
R ReadRecord(const nrbf::Graph& graph, const nrbf::Value& value) {
    const auto& record = ExpectClass(graph, value, R::kTypeName, true);
    R out{};
    StreamReader reader{graph, record};
    R::Fields(out, reader);
    return out;
}

}  // namespace

std::vector<std::uint8_t> GameData::GetBytes() const {
    // Streams the process-wide record and not *this; StreamOf is the call for any other record.
    return StreamOf(Get());
}

std::vector<std::uint8_t> GameData::StreamOf(const GameData& record) {
    nrbf::GraphBuilder builder;
    // Registered first because each class record of ours carries this id.
    const std::int32_t library = builder.Library(kLibrary);
    const nrbf::Ref root = AddRecord(builder, library, record);
    std::string error;
    // Finish consumes the builder, so nothing can be added after this point.
    auto bytes = nrbf::Write(std::move(builder).Finish(root), &error);
    if (!bytes) {
        engine::Log::Error("The player record could not be written as a stream: " + error);
        // An empty result stands for failure; LoadBytes in turn gives nothing for empty bytes.
        return {};
    }
    return std::move(*bytes);
}

// Builds a separate value and leaves the process-wide record alone; replacing that one is the work
// of LoadGameData.
std::optional<GameData> GameData::LoadBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        engine::Log::Warning("The cloud copy of the player record is empty");
        return std::nullopt;
    }
    std::string error;
    const auto graph = nrbf::Read(bytes, {}, &error);
    if (!graph) {
        engine::Log::Warning("The cloud copy of the player record is unreadable: " + error);
        return std::nullopt;
    }
    try {
        // The root is wrapped as an ordinary reference, so it goes through the same name and
        // library check as a nested record. A failure at any depth drops the half-filled record
        // with it, and the caller gets a whole record or nothing.
        return ReadRecord<GameData>(*graph, nrbf::Ref{graph->root_id});
    } catch (const Failure&) {
        engine::Log::Warning("The cloud copy of the player record is not a player record of ours");
        return std::nullopt;
    }
}
