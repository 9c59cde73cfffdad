// The program start behind WinExec on POSIX systems: a Windows command line split by the Windows
// rules, the program started without a shell in a session of its own, and that session watched.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "vcl/WinExec.h"

namespace vcl {

// The program and its arguments, split by the Windows command-line rules.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// What tells the desktop that a window of the started program is the one the user asked for:
// X11's start-up id, handed on as DESKTOP_STARTUP_ID, and Wayland's activation token, handed on
// as XDG_ACTIVATION_TOKEN. An empty one is not set.
struct StartupNotice {
    std::string_view startupId;
    std::string_view activationToken;
};

// Starts the program here and now. Returns above 31 once the program runs, otherwise 0, 2, 3 or
// 11; never waits for it to end. started, when given, receives its process id, which is also its
// session's.
unsigned StartProcess(std::string_view commandLine, const StartupNotice& notice = {},
                      pid_t* started = nullptr);

// Whether any process of that session still runs. The session's leader, when it is our child
// and has ended, is reaped, so it is not counted (nor left behind) as a zombie.
bool SessionRuns(pid_t session);

// The session of a running process; -1 when there is no such process.
pid_t SessionOf(pid_t process);

}  // namespace vcl
