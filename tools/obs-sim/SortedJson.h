#pragma once
// Writes JSON as obs-websocket 4.x does: compact, object keys sorted, doubles with up to 17
// significant digits, "/" not escaped.
#include <boost/json/value.hpp>
#include <string>

namespace obssim {

std::string SortedJson(const boost::json::value& value);

}  // namespace obssim
