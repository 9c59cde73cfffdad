// Starting the installer on Windows: kernel32's WinExec, and where Windows refuses it because
// the program asks for administrator rights, the same command line again through the shell,
// which asks the user for consent. The calls come in through a table so a test can stand in
// for the system.
#pragma once

#include <string>

namespace vcl::win32 {

inline constexpr unsigned long kElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED

struct ProgramStarter {
    // kernel32's WinExec: above 31 once the program runs.
    unsigned (*winExec)(const char* commandLine, unsigned showCommand);
    // The thread's last error, right after a failed winExec.
    unsigned long (*lastError)();
    // Starts program with parameters through the shell; true once it runs.
    bool (*shellExecute)(const std::wstring& program, const std::wstring& parameters,
                         int showCommand);
};

// The system's own calls.
const ProgramStarter& SystemStarter();

// WinExec's result; after an elevation refusal, what the shell's start gave (33 or 0).
unsigned StartProgram(const std::string& commandLine, unsigned showCommand,
                      const ProgramStarter& starter = SystemStarter());

// The program of a command line as Windows reads it (quotes only group) and the rest, as given.
struct ProgramAndParameters {
    std::wstring program;
    std::wstring parameters;
};
ProgramAndParameters SplitProgram(const std::wstring& commandLine);

}  // namespace vcl::win32
