// The text of a desktop start-up notification message ("remove: ID=..."), as a started
// program sends it to the root window in pieces of 20 bytes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vcl::x11 {

struct StartupMessage {
    std::string type;                           // new, change or remove
    std::map<std::string, std::string> values;  // ID, NAME, SCREEN...
};

// The message, or nothing when it has no "type:" before its values. A value is quoted with
// double quotes or not at all; a backslash takes the next character as it is.
std::optional<StartupMessage> ParseStartupMessage(std::string_view text);

}  // namespace vcl::x11
