/*
 * Builds one JSON object as text, member by member. The text in out_ starts with an open brace,
 * each member goes through Name for its comma and key, and Finish adds the closing brace, so out_
 * is not valid JSON before that. Nested arrays and objects come in through Value, which hands them
 * to the recursive AppendValue. Member names are not checked for duplicates.
 */
#include "link/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace tally {

JsonWriter::JsonWriter() {
    out_.reserve(96);
    out_.push_back('{');
}

void JsonWriter::Name(std::string_view name) {
    if (!first_) out_.push_back(',');
    first_ = false;
    AppendString(out_, name);
    out_.push_back(':');
}

JsonWriter& JsonWriter::Text(std::string_view name, std::string_view value) {
    Name(name);
    AppendString(out_, value);
    return *this;
}

JsonWriter& JsonWriter::Bool(std::string_view name, bool value) {
    Name(name);
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Value(std::string_view name, const boost::json::value& value) {
    Name(name);
    AppendValue(out_, value);
    return *this;
}

std::string JsonWriter::Finish() {
    out_.push_back('}');
    std::string text = std::move(out_);
    // A moved-from string has no promised content, so it is cleared before the brace that lets the
    // writer start its next object.
    out_.clear();
    out_.push_back('{');
    first_ = true;
    return text;
}

void JsonWriter::AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and be taken for control
        // characters.
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Copies the plain bytes since the last escape in one go. For a"b the a is copied at i =
        // 1, run becomes 2, and the append after the loop adds the b.
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

void JsonWriter::AppendValue(std::string& out, const boost::json::value& value) {
    // Room for the longest 64-bit integer (20 characters) and the longest shortest-form double
    // (24), so to_chars cannot run out of space and its error code is not looked at.
    char digits[32];
    switch (value.kind()) {
        case boost::json::kind::null:
            out += "null";
            return;
        case boost::json::kind::bool_:
            out += value.get_bool() ? "true" : "false";
            return;
        case boost::json::kind::int64: {
            auto r = std::to_chars(digits, digits + sizeof digits, value.get_int64());
            out.append(digits, r.ptr);
            return;
        }
        case boost::json::kind::uint64: {
            auto r = std::to_chars(digits, digits + sizeof digits, value.get_uint64());
            out.append(digits, r.ptr);
            return;
        }
        case boost::json::kind::double_: {
            double d = value.get_double();
            if (!std::isfinite(d)) {
                out += "null";  // JSON has no spelling for these
                return;
            }
            // Gives the shortest text that reads back as the same double; 2.0 is written as 2,
            // with no decimal point.
            auto r = std::to_chars(digits, digits + sizeof digits, d);
            out.append(digits, r.ptr);
            return;
        }
        case boost::json::kind::string:
            AppendString(out, value.get_string());
            return;
        case boost::json::kind::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& v : value.get_array()) {
                if (!first) out.push_back(',');
                first = false;
                AppendValue(out, v);
            }
            out.push_back(']');
            return;
        }
        case boost::json::kind::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& member : value.get_object()) {
                if (!first) out.push_back(',');
                first = false;
                AppendString(out, member.key());
                out.push_back(':');
                AppendValue(out, member.value());
            }
            out.push_back('}');
            return;
        }
    }
}

}  // namespace tally
