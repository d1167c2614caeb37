// Typed fields out of a level document, each problem collected as one error line.
#include "content/LevelReader.h"
#include <cmath>

namespace content {

// Takes typed values out of JSON objects and turns each mismatch into an error line instead of an
// exception. The getters look the field up, check its type and only then convert it, so the
// library's own type errors are not triggered. An absent field gives false or null, and counts as
// an error only where the caller marked it required. The error list grows over the whole document,
// and callers compare its size before and after a part to see whether that part failed.
void LevelReader::fail(const std::string& element, const std::string& field, const std::string& problem) {
    std::string line = file_ + ": " + element;
    // An empty field drops its part of the line, for problems that concern the whole element.
    if (!field.empty()) line += ": " + field;
    errors_.push_back(line + ": " + problem);
}

const char* LevelReader::typeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a fraction";
        case Json::value_t::number_integer:
        // The parser stores whole numbers from 0 up as unsigned and negative ones as signed; error
        // texts make no difference between them.
        case Json::value_t::number_unsigned:
            return "a whole number";
        default:
            return "something else";
    }
}

// `obj` must be an object, since the members are compared by key. Each unknown member gets its own
// error, in file order.
void LevelReader::onlyKnown(const Json& obj, const std::string& element, const std::vector<std::string_view>& known,
                            const std::string& problem) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (ok) continue;
        if (element.empty())
            fail(it.key(), "", problem);
        else
            fail(element, it.key(), problem);
    }
}

bool LevelReader::number(const Json& obj, const std::string& element, const char* field, float& out, bool required) {
    auto it = obj.find(field);
    if (it == obj.end()) {
        if (required) fail(element, field, "missing");
        return false;
    }
    if (!it->is_number()) {
        fail(element, field, std::string("expected a number, got ") + typeName(*it));
        return false;
    }
    // `out` is written before the range test, so callers must not use it after a false. The test
    // follows the narrowing because a value such as 1e39 fits a double but not a float.
    out = it->get<float>();
    if (!std::isfinite(out)) {
        fail(element, field, "out of range");
        return false;
    }
    return true;
}

bool LevelReader::integer(const Json& obj, const std::string& element, const char* field, int& out, bool required) {
    auto it = obj.find(field);
    if (it == obj.end()) {
        if (required) fail(element, field, "missing");
        return false;
    }
    // 2.0 is stored as a float and therefore refused as "a fraction", although its value is whole.
    if (!it->is_number_integer()) {
        fail(element, field, std::string("expected a whole number, got ") + typeName(*it));
        return false;
    }
    auto v = it->get<long long>();
    // The range is tested before the narrowing to int, so 5000000000 is refused instead of being
    // cut to some other number.
    if (v < -1000000 || v > 1000000) {
        fail(element, field, "out of range");
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// Absent leaves `out` at the caller's default. 0, 1 and "true" are refused, not converted.
bool LevelReader::boolean(const Json& obj, const std::string& element, const char* field, bool& out) {
    auto it = obj.find(field);
    if (it == obj.end()) return false;
    if (!it->is_boolean()) {
        fail(element, field, std::string("expected true or false, got ") + typeName(*it));
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool LevelReader::string(const Json& obj, const std::string& element, const char* field, std::string& out) {
    auto it = obj.find(field);
    if (it == obj.end()) return false;
    if (!it->is_string()) {
        fail(element, field, std::string("expected a string, got ") + typeName(*it));
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// The pointer returned leads into `obj` itself, so it is good only while the document lives
// unchanged.
const Json* LevelReader::arrayOf(const Json& obj, const std::string& element, const char* field, std::size_t n,
                                 bool required) {
    auto it = obj.find(field);
    if (it == obj.end()) {
        if (required) fail(element, field, "missing");
        return nullptr;
    }
    const std::string expected = "expected " + std::to_string(n) + " numbers";
    if (!it->is_array()) {
        fail(element, field, expected + ", got " + typeName(*it));
        return nullptr;
    }
    // An exact match is required here because arrayItem indexes without a bounds check of its own.
    if (it->size() != n) {
        fail(element, field, expected + ", got " + std::to_string(it->size()));
        return nullptr;
    }
    return &*it;
}

bool LevelReader::arrayItem(const Json& array, const std::string& element, const char* field, std::size_t n,
                            std::size_t i, float& out) {
    const Json& v = array[i];
    if (!v.is_number()) {
        // Items count from 0: [1, "a", 3] gives "expected 3 numbers, item 1 is a string". Items
        // before the bad one have already been stored.
        fail(element, field,
             "expected " + std::to_string(n) + " numbers, item " + std::to_string(i) + " is " + typeName(v));
        return false;
    }
    out = v.get<float>();
    if (!std::isfinite(out)) {
        fail(element, field, "out of range");
        return false;
    }
    return true;
}

// Null means absent or of the wrong type, and only the second adds an error, so a caller that must
// tell them apart has to look at the error list.
const Json* LevelReader::object(const Json& obj, const std::string& element, const char* field) {
    auto it = obj.find(field);
    if (it == obj.end()) return nullptr;
    if (!it->is_object()) {
        fail(element, field, std::string("expected an object, got ") + typeName(*it));
        return nullptr;
    }
    return &*it;
}

}  // namespace content
