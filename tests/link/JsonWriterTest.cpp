/*
 * Checks the JSON text the writer produces character by character, because a comparison of parsed
 * values would miss needless escapes, added spaces or a changed member order.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "link/JsonWriter.h"

namespace tally {
namespace {

TEST(JsonWriterTest, EscapesOnlyWhatJsonNeeds) {
    // The control character case passes its length, 3, since the text would otherwise end at the
    // zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", R"("plain")"},
        {"quote \" backslash \\", R"("quote \" backslash \\")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
        {"a/b", R"("a/b")"},
        {"Grüße ☕ \x7f", "\"Grüße ☕ \x7f\""},
    };
    for (const auto& [text, expected] : cases) {
        std::string out;
        JsonWriter::AppendString(out, text);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(boost::json::parse(out).as_string(), text);  // and it reads back
    }
}

TEST(JsonWriterTest, WritesMembersInOrderCompactly) {
    JsonWriter w;
    w.Text("z", "1")
        .Bool("a", false)
        .Value("n", boost::json::parse(R"({"k":[1,-2,2.5,null,"s"],"b":true})"));
    EXPECT_EQ(w.Finish(), R"({"z":"1","a":false,"n":{"k":[1,-2,2.5,null,"s"],"b":true}})");
    // Finish also empties the writer, so a second call gives an object without members.
    EXPECT_EQ(w.Finish(), "{}");
}

}  // namespace
}  // namespace tally
