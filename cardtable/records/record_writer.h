#pragma once
// RecordWriter: appends compact JSON text straight to a string.
//
// The board saves its game after every move, and building a JSON tree only
// to print it and free it again cost most of that save. This writes the same
// bytes the tree's dump() would (compact, insertion order, invalid UTF-8
// replaced by U+FFFD) without the tree. Anything whose exact spelling is not
// trivially ours to reproduce (fractional numbers, text needing escapes) is
// handed to the library's own printer, so the two can never disagree.
//
// The caller places the separators: Key() writes the comma before every key
// but the first of its object, Element() the comma before every element but
// the first of its array.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace records_json {

class RecordWriter {
public:
    using Json = nlohmann::ordered_json;

    explicit RecordWriter(std::string& out) : out_(out) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The comma (when needed) before the next array element.
    void Element();
    // `"key":` with the comma before it when needed; keys are our own fixed
    // names, so they are written as they stand.
    void Key(std::string_view key);

    void Null() { out_ += "null"; }
    void Bool(bool value) { out_ += value ? "true" : "false"; }
    void Integer(std::int64_t value);
    // A number the way ThroughDouble stores it.
    void ThroughDouble(std::int64_t value);
    void String(std::string_view value);
    void IntArray(const std::vector<int>& values);
    void NestedIntArray(const std::vector<std::vector<int>>& lists);
    // Any JSON value, as value.dump() with replacement of bad UTF-8 writes it.
    void Value(const Json& value);

private:
    // One flag per open array or object: whether it has had a member yet.
    std::string& out_;
    std::vector<bool> opened_;
};

// The compact text the library prints for `value`, replacing bad UTF-8.
std::string DumpCompact(const nlohmann::ordered_json& value);

}  // namespace records_json
