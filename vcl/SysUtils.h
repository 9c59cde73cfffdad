// The one failure type of the component layer. Everything the platform or a library refuses
// becomes an Exception with a readable message; the application loop reports it.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vcl {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A platform resource (timer, window, display) could not be had.
class EOutOfResources : public Exception {
    using Exception::Exception;
};

// A window definition could not be read; the message names the line.
class EReadError : public Exception {
    using Exception::Exception;
};

// A picture or icon stream is not what its class can decode.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// A failure the user is not shown (a face, a glyph or a picture that could not be painted): one
// line on stderr, the first time that message comes, however often it is painted again.
void ReportOnce(const std::string& message);

// The program's own file, its full path in UTF-8; empty when the system does not say.
std::string ProgramFileName();

// Every character in lower case as the system does it: Unicode's simple mapping on Linux (the
// same in every locale), the system's own on Windows. UTF-8 in and out.
std::string AnsiLowerCase(std::string_view utf8);

// The character appended to out in UTF-8.
inline void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The length in bytes of the well-formed UTF-8 character that starts text; 0 when none does.
inline std::size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || text.size() < length) return 0;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((at(i) & 0xC0) != 0x80) return 0;
    return length;
}

// The decimal number that starts at at, at least one digit and at most limit, read into value
// with at moved past it; false when there is none or it is larger. Read by hand: glibc 2.38's
// headers make the C library's number readers C23 calls, which older systems lack.
inline bool ReadDecimal(const char*& at, long limit, long& value) {
    if (*at < '0' || *at > '9') return false;
    long read = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (read > (limit - (*at - '0')) / 10) return false;
        read = read * 10 + (*at - '0');
    }
    value = read;
    return true;
}

// Standard streams that the starter left closed are opened on the null device, before anything
// else opens a file or a connection (where the system hands descriptors out again).
void OpenClosedStandardStreams();

// The characters that end a directory in a path on this system.
#ifdef _WIN32
inline constexpr std::string_view kPathDelimiters = "\\/:";
#else
inline constexpr std::string_view kPathDelimiters = "/";
#endif

}  // namespace vcl
