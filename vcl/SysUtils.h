// The one failure type of the component layer. Everything the platform or a library refuses
// becomes an Exception with a readable message; the application loop reports it.
#pragma once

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
