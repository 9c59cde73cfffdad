// Reading the desktop's start-up notification messages that a started program sends.
#include "vcl/x11/StartupMessage.h"

#include <gtest/gtest.h>

namespace vcl::x11 {
namespace {

using Values = std::map<std::string, std::string>;

TEST(ParseStartupMessage, ReadsTheTypeAndEveryValue) {
    const struct {
        std::string_view text;
        std::string type;
        Values values;
    } cases[] = {
        {"remove: ID=autorun-12-1_TIME42", "remove", {{"ID", "autorun-12-1_TIME42"}}},
        {"remove:ID=a", "remove", {{"ID", "a"}}},
        {"new: ID=a NAME=\"Set up\" SCREEN=0",
         "new",
         {{"ID", "a"}, {"NAME", "Set up"}, {"SCREEN", "0"}}},
        // Quotes group, a backslash takes the next character as it is.
        {R"(remove: ID="a b\"c" X=d\ e)", "remove", {{"ID", R"(a b"c)"}, {"X", "d e"}}},
        {R"(remove: ID=a\\b)", "remove", {{"ID", R"(a\b)"}}},
        {"change:  \t ID=a   ", "change", {{"ID", "a"}}},
        {"remove: ID=", "remove", {{"ID", ""}}},
        // A word without a value is passed over; the last of a repeated key counts.
        {"remove: junk ID=a ID=b", "remove", {{"ID", "b"}}},
        {"remove: ID=\"unterminated value", "remove", {{"ID", "unterminated value"}}},
        {"remove:", "remove", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        auto message = ParseStartupMessage(c.text);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->type, c.type);
        EXPECT_EQ(message->values, c.values);
    }
}

TEST(ParseStartupMessage, RefusesTextWithoutAType) {
    for (std::string_view text : {"", "ID=a", ": ID=a", "remove ID=a"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(ParseStartupMessage(text));
    }
}

}  // namespace
}  // namespace vcl::x11
