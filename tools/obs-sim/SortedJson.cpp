#include "SortedJson.h"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <cstdio>
#include <vector>

namespace obssim {

namespace {

void Write(std::string& out, const boost::json::value& v) {
    switch (v.kind()) {
        case boost::json::kind::double_: {
            char digits[40];
            int n = std::snprintf(digits, sizeof digits, "%.17g", v.get_double());
            out.append(digits, static_cast<std::size_t>(n));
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
            std::vector<const boost::json::key_value_pair*> members;
            for (const auto& m : v.get_object()) members.push_back(&m);
            std::sort(members.begin(), members.end(),
                      [](auto* a, auto* b) { return a->key() < b->key(); });
            out.push_back('{');
            bool first = true;
            for (const auto* m : members) {
                if (!first) out.push_back(',');
                first = false;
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
