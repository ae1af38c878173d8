#pragma once
// Reading members of received JSON by one rule: a member that is missing, or whose type is
// not the one wanted, reads as absent text, 0 or false. Numbers of either kind are read as a
// 64-bit float and narrowed.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tally::json_read {

inline std::optional<std::string> Text(const boost::json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    if (!v || !v->is_string()) return std::nullopt;
    return std::string(v->get_string());
}

inline bool Bool(const boost::json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_bool() && v->get_bool();
}

inline double Number(const boost::json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    if (!v || !v->is_number()) return 0.0;
    boost::json::error_code ec;
    double d = v->to_number<double>(ec);
    return ec ? 0.0 : d;
}

inline float Float(const boost::json::object& o, std::string_view key) {
    return static_cast<float>(Number(o, key));
}

}  // namespace tally::json_read
