/*
 * Builds JSON text by walking a value recursively into one output string. Objects and arrays are
 * written here so that nested keys get sorted too, doubles are formatted here, and the remaining
 * kinds go to Boost's serializer. For example {"b":1,"a":[0.1,true]} becomes
 * {"a":[0.10000000000000001,true],"b":1}.
 */
#include "SortedJson.h"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <charconv>
#include <vector>

namespace obssim {

namespace {

void Write(std::string& out, const boost::json::value& v) {
    switch (v.kind()) {
        case boost::json::kind::double_: {
            // As "%.17g" would, but with '.' whatever the C locale of the process.
            char digits[40];
            // Seventeen significant digits need at most 24 characters with sign, point and
            // exponent, so the buffer has room.
            auto r = std::to_chars(digits, digits + sizeof digits, v.get_double(),
                                   std::chars_format::general, 17);
            out.append(digits, r.ptr);
            return;
        }
        case boost::json::kind::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& e : v.get_array()) {
                if (!first) out.push_back(',');
                first = false;
                Write(out, e);
            }
            out.push_back(']');
            return;
        }
        case boost::json::kind::object: {
            // Sorts pointers, leaving the value untouched and uncopied. Keys within an object are
            // unique, so no tie can make the order vary.
            std::vector<const boost::json::key_value_pair*> members;
            for (const auto& m : v.get_object()) members.push_back(&m);
            std::sort(members.begin(), members.end(),
                      [](auto* a, auto* b) { return a->key() < b->key(); });
            out.push_back('{');
            bool first = true;
            for (const auto* m : members) {
                if (!first) out.push_back(',');
                first = false;
                // Going through a JSON string value adds the quotes and escapes the key.
                out += boost::json::serialize(boost::json::value(m->key()));
                out.push_back(':');
                Write(out, m->value());
            }
            out.push_back('}');
            return;
        }
        default:
            out += boost::json::serialize(v);
    }
}

}  // namespace

std::string SortedJson(const boost::json::value& value) {
    std::string out;
    Write(out, value);
    return out;
}

}  // namespace obssim
