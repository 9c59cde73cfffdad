// WinExec: starts a program from a Windows command line, as the platform's call does.
#pragma once

namespace vcl {

inline constexpr unsigned SW_HIDE = 0;
inline constexpr unsigned SW_SHOWNORMAL = 1;
inline constexpr unsigned SW_SHOWMAXIMIZED = 3;
inline constexpr unsigned SW_SHOWMINNOACTIVE = 7;

// Results below 32 are failures.
inline constexpr unsigned ERROR_BAD_FORMAT = 11;
inline constexpr unsigned ERROR_FILE_NOT_FOUND = 2;
inline constexpr unsigned ERROR_PATH_NOT_FOUND = 3;

// Starts through the running application's window system (so tests can watch the call).
unsigned WinExec(const char* commandLine, unsigned showCommand);

}  // namespace vcl
