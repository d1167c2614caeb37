#pragma once
// Inside the level file code only (LevelFile*.cpp, LevelRules.cpp): the JSON document and
// the reader that takes typed fields from it, collecting errors instead of throwing.
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace content {

using Json = nlohmann::ordered_json;

/// Collects errors, each "<file>: <element>: <field>: <problem>", while the reading walks
/// the document. A field reader returns false when the field is absent, and false with an
/// error collected when it is required and missing, of the wrong type or out of range.
class LevelReader {
public:
    explicit LevelReader(std::string file) : file_(std::move(file)) {}

    void fail(const std::string& element, const std::string& field, const std::string& problem);
    std::vector<std::string>& errors() { return errors_; }

    /// "a string", "a whole number", ... for error texts.
    static const char* typeName(const Json& j);

    /// Refuses every member of `obj` not named in `known`, as `problem` of that member of
    /// `element`; with no element (the document itself) each such member is the element.
    void onlyKnown(const Json& obj, const std::string& element, const std::vector<std::string_view>& known,
                   const std::string& problem = "unknown member");

    bool number(const Json& obj, const std::string& element, const char* field, float& out, bool required);
    /// A whole number within plus or minus a million.
    bool integer(const Json& obj, const std::string& element, const char* field, int& out, bool required);
    bool boolean(const Json& obj, const std::string& element, const char* field, bool& out);
    bool string(const Json& obj, const std::string& element, const char* field, std::string& out);
    /// An array of exactly N finite numbers.
    template <std::size_t N>
    bool numbers(const Json& obj, const std::string& element, const char* field, std::array<float, N>& out,
                 bool required) {
        const Json* it = arrayOf(obj, element, field, N, required);
        if (!it) return false;
        for (std::size_t i = 0; i < N; ++i)
            if (!arrayItem(*it, element, field, N, i, out[i])) return false;
        return true;
    }
    /// An object member, or none; anything else is an error.
    const Json* object(const Json& obj, const std::string& element, const char* field);

private:
    const Json* arrayOf(const Json& obj, const std::string& element, const char* field, std::size_t n, bool required);
    bool arrayItem(const Json& array, const std::string& element, const char* field, std::size_t n, std::size_t i,
                   float& out);

    std::string file_;
    std::vector<std::string> errors_;
};

}  // namespace content
