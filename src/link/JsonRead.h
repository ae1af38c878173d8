#pragma once
// Reading members of received JSON by one rule: a member that is missing, or whose type is
// not the one wanted, reads as absent text, 0 or false. Numbers of either kind are read as a
// 64-bit float and narrowed.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cmath>
#include <cstdint>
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

// A whole number of either JSON kind (an identifier): absent for a fraction, a text, or a
// value out of the 64-bit range.
inline std::optional<std::int64_t> Integer(const boost::json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    if (!v) return std::nullopt;
    if (v->is_int64()) return v->get_int64();
    if (v->is_uint64()) {
        if (v->get_uint64() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v->get_uint64());
    }
    if (v->is_double()) {
        const double d = v->get_double();
        // 2^63 is the first double past the range.
        if (d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

}  // namespace tally::json_read
