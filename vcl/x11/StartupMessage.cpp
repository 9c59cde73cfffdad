// Reading a desktop start-up notification message: its type, then KEY=VALUE pairs.
#include "vcl/x11/StartupMessage.h"

namespace vcl::x11 {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A key or a value, from pos to the first blank outside quotes (a key also ends at '=').
std::string Word(std::string_view text, std::size_t& pos, bool key) {
    std::string word;
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (!quoted && (IsBlank(c) || (key && c == '='))) break;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && pos + 1 < text.size()) {
            word += text[++pos];
        } else {
            word += c;
        }
    }
    return word;
}

}  // namespace

std::optional<StartupMessage> ParseStartupMessage(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    StartupMessage message{std::string(text.substr(0, colon)), {}};
    std::size_t pos = colon + 1;
    for (;;) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        if (pos == text.size()) break;
        std::string key = Word(text, pos, true);
        if (pos == text.size() || text[pos] != '=') continue;  // a word without a value
        ++pos;
        message.values[key] = Word(text, pos, false);
    }
    return message;
}

}  // namespace vcl::x11
