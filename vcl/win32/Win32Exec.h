// Starting the installer on Windows: kernel32's WinExec, and where Windows refuses it because
// the program asks for administrator rights, the same command line again through the shell,
// which asks the user for consent. The calls come in through a table so a test can stand in
// for the system.
#pragma once

#include <string>

namespace vcl::win32 {

inline constexpr unsigned long kElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED
// How long a started program may take to be up, as WinExec itself waits.
inline constexpr unsigned long kStartWait = 30000;
inline constexpr unsigned long kWaitFailed = 0xFFFFFFFF;  // WAIT_FAILED

struct ProgramStarter {
    // kernel32's WinExec: above 31 once the program runs.
    unsigned (*winExec)(const char* commandLine, unsigned showCommand);
    // The thread's last error, right after a failed winExec.
    unsigned long (*lastError)();
    // Starts program with parameters in directory through the shell, and waits until it is up
    // (WaitUntilUp); true once it runs.
    bool (*shellExecute)(const std::wstring& program, const std::wstring& parameters,
                         const std::wstring& directory, int showCommand);
    // The process's current directory, where WinExec starts a program.
    std::wstring (*currentDirectory)();
};

// The system's own calls.
const ProgramStarter& SystemStarter();

// WinExec's result; after an elevation refusal, what the shell's start gave (33 or 0).
unsigned StartProgram(const std::string& commandLine, unsigned showCommand,
                      const ProgramStarter& starter = SystemStarter());

// What the wait for a program started through the shell asks of the system.
struct StartedProcess {
    // WaitForInputIdle: 0 once the program waits for input, 258 when the time ran out, and
    // kWaitFailed when the system cannot tell (as for a program started elevated, whose handle
    // the shell gives without that right).
    unsigned long (*waitForInputIdle)(void* process, unsigned long ms);
    // Waits at most ms for the process to end; true once it has.
    bool (*waitForEnd)(void* process, unsigned long ms);
    // True once the process shows a top-level window.
    bool (*hasWindow)(void* process);
    // A steady clock, in milliseconds.
    unsigned long long (*now)();
};

const StartedProcess& SystemStartedProcess();

// Returns once process waits for input, or, when the system cannot tell, once its first window
// is up or it has ended; at most limitMs in all. The pending look stays on the screen until then.
void WaitUntilUp(void* process, const StartedProcess& system = SystemStartedProcess(),
                 unsigned long limitMs = kStartWait);

// The program of a command line as Windows reads it (quotes only group) and the rest, as given.
struct ProgramAndParameters {
    std::wstring program;
    std::wstring parameters;
};
ProgramAndParameters SplitProgram(const std::wstring& commandLine);

}  // namespace vcl::win32
