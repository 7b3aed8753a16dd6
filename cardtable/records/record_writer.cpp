/*
 * Builds JSON text by appending to the caller's string, with a stack of flags deciding where
 * commas go. Key() goes through Element(), so objects and arrays share one comma rule, and the
 * value written after a key adds no separator of its own. Inside an array the caller must call
 * Element() before each value, including a nested BeginObject() or BeginArray(). IntArray,
 * NestedIntArray and Value place their inner commas themselves and leave the stack alone.
 */
#include "cardtable/records/record_writer.h"

#include <charconv>

#include "cardtable/records/record_json.h"

namespace records_json {

// An indent of -1 selects the compact form, and false leaves valid UTF-8 unescaped. The replace
// handler matters because the library's default throws on invalid UTF-8.
std::string DumpCompact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void RecordWriter::BeginObject() {
    out_ += '{';
    // The new container starts with no member, so its first Key() or Element() writes no comma.
    // Each Begin needs its matching End, which pops this flag and brings back the outer
    // container's.
    opened_.push_back(false);
}

void RecordWriter::EndObject() {
    out_ += '}';
    opened_.pop_back();
}

void RecordWriter::BeginArray() {
    out_ += '[';
    opened_.push_back(false);
}

void RecordWriter::EndArray() {
    out_ += ']';
    opened_.pop_back();
}

void RecordWriter::Element() {
    // A value at the top level has no container and needs no separator.
    if (opened_.empty()) return;
    if (opened_.back()) out_ += ',';
    opened_.back() = true;
}

void RecordWriter::Key(std::string_view key) {
    Element();
    out_ += '"';
    out_ += key;
    out_ += "\":";
}

void RecordWriter::Integer(std::int64_t value) {
    char buffer[24];
    // The longest int64 text is 20 characters, so the buffer always suffices. to_chars writes no
    // terminating zero, hence the length taken from the returned pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void RecordWriter::ThroughDouble(std::int64_t value) {
    // Every int and every tick count of a real date stays whole; only values
    // near the 64-bit ends become doubles, which the library prints.
    if (value >= -(std::int64_t{1} << 53) && value <= (std::int64_t{1} << 53)) {
        Integer(value);
        return;
    }
    // The qualified name picks the free function over this method. A value such as 2^53 + 1 is
    // rounded there and still printed as an integer, 9007199254740992.
    const Json stored = records_json::ThroughDouble(value);
    if (stored.is_number_integer()) {
        Integer(stored.get<std::int64_t>());
    } else {
        out_ += DumpCompact(stored);
    }
}

void RecordWriter::String(std::string_view value) {
    // Printable ASCII other than the quote and the backslash prints as it
    // stands; everything else (escapes, UTF-8 to check) goes to the library.
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') {
            // Nothing has been appended yet at this point, so the library's text, with its own
            // quotes, stands for the whole string.
            out_ += DumpCompact(Json(value));
            return;
        }
    }
    out_ += '"';
    out_ += value;
    out_ += '"';
}

void RecordWriter::IntArray(const std::vector<int>& values) {
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out_ += ',';
        ThroughDouble(values[i]);
    }
    out_ += ']';
}

void RecordWriter::NestedIntArray(const std::vector<std::vector<int>>& lists) {
    out_ += '[';
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (i) out_ += ',';
        IntArray(lists[i]);
    }
    out_ += ']';
}

void RecordWriter::Value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: Null(); return;
        case Json::value_t::boolean: Bool(value.get<bool>()); return;
        // Written with all its digits, not rounded through a double, because dump() prints a
        // stored integer exactly.
        case Json::value_t::number_integer: Integer(value.get<std::int64_t>()); return;
        // Kept apart from the signed case because values above the int64 range would not fit
        // Integer().
        case Json::value_t::number_unsigned: {
            char buffer[24];
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, value.get<std::uint64_t>());
            out_.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
            return;
        }
        case Json::value_t::string: String(value.get_ref<const std::string&>()); return;
        case Json::value_t::array: {
            out_ += '[';
            bool first = true;
            for (const Json& element : value) {
                if (!first) out_ += ',';
                first = false;
                Value(element);
            }
            out_ += ']';
            return;
        }
        case Json::value_t::object: {
            out_ += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out_ += ',';
                first = false;
                // Keys of an arbitrary tree may need escapes, so they go through String() and not
                // Key(), which copies its text as it stands.
                String(it.key());
                out_ += ':';
                Value(*it);
            }
            out_ += '}';
            return;
        }
        case Json::value_t::number_float:
        case Json::value_t::binary:
        case Json::value_t::discarded: break;
    }
    // Fractional numbers print through the library's shortest round-trip form.
    out_ += DumpCompact(value);
}

}  // namespace records_json
