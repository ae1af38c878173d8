#pragma once
// JsonWriter: the one writer of the JSON the app sends. Objects keep their members in the
// order written, nothing is indented. In texts it escapes `"` and `\`, uses the short escapes
// \b \f \n \r \t, writes other control characters as \u00XX, and leaves `/` and every
// non-ASCII byte as it is.
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

namespace tally {

class JsonWriter {
public:
    JsonWriter();
    JsonWriter& Text(std::string_view name, std::string_view value);
    JsonWriter& Bool(std::string_view name, bool value);
    JsonWriter& Value(std::string_view name, const boost::json::value& value);
    // Closes the object and hands over its text; the writer is then empty.
    std::string Finish();

    static void AppendString(std::string& out, std::string_view text);
    static void AppendValue(std::string& out, const boost::json::value& value);

private:
    void Name(std::string_view name);
    std::string out_;
    bool first_ = true;
};

}  // namespace tally
