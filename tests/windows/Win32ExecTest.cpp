// The installer's start on Windows: WinExec as given, and only when Windows refuses it for want
// of elevation, the same command line and show command through the shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vcl/win32/Win32Exec.h"

namespace vcl::win32 {
namespace {

// What the stand-in system was asked, and what it answers.
struct System {
    unsigned winExecResult = 33;
    unsigned long lastError = 0;
    bool shellStarts = true;
    std::vector<std::string> winExecCalls;
    std::vector<std::wstring> shellCalls;  // program | parameters | directory | show
};
System* current = nullptr;

const ProgramStarter kStandIn{
    [](const char* line, unsigned show) {
        current->winExecCalls.push_back(std::string(line) + " | " + std::to_string(show));
        return current->winExecResult;
    },
    [] { return current->lastError; },
    [](const std::wstring& program, const std::wstring& parameters, const std::wstring& directory,
       int show) {
        current->shellCalls.push_back(program + L" | " + parameters + L" | " + directory + L" | " +
                                      std::to_wstring(show));
        return current->shellStarts;
    },
    [] { return std::wstring(L"D:\\product"); },
};

struct Case {
    const char* name;
    unsigned winExecResult;
    unsigned long lastError;
    bool shellStarts;
    const wchar_t* shellCall;  // nullptr: the shell is not asked
    unsigned result;
};

TEST(StartProgram, AsksTheShellOnlyWhenElevationIsRequired) {
    const Case cases[] = {
        {"started", 33, 0, true, nullptr, 33},
        {"started, stale error 740", 33, kElevationRequired, true, nullptr, 33},
        {"not found", 2, 2, true, nullptr, 2},
        {"bad format", 11, 193, true, nullptr, 11},
        {"out of resources", 0, 8, true, nullptr, 0},
        {"elevation required", 0, kElevationRequired, true,
         L"system\\setup.exe |  | D:\\product | 0", 33},
        {"elevation refused by the user", 0, kElevationRequired, false,
         L"system\\setup.exe |  | D:\\product | 0", 0},
    };
    for (const Case& c : cases) {
        System system;
        system.winExecResult = c.winExecResult;
        system.lastError = c.lastError;
        system.shellStarts = c.shellStarts;
        current = &system;
        EXPECT_EQ(StartProgram("system\\setup.exe", 0, kStandIn), c.result) << c.name;
        EXPECT_EQ(system.winExecCalls, std::vector<std::string>{"system\\setup.exe | 0"}) << c.name;
        std::vector<std::wstring> expected;
        if (c.shellCall) expected.push_back(c.shellCall);
        EXPECT_EQ(system.shellCalls, expected) << c.name;
    }
    current = nullptr;
}

// In the current directory, where WinExec starts it: elevated, it would start in the system folder.
TEST(StartProgram, GivesTheShellTheSameProgramArgumentsDirectoryAndShowCommand) {
    struct Line {
        const char* commandLine;
        unsigned show;
        const wchar_t* shellCall;
    };
    const Line lines[] = {
        {"\"C:\\Program Files\\x\\setup.exe\" /S /D=C:\\y", 7,
         L"C:\\Program Files\\x\\setup.exe | /S /D=C:\\y | D:\\product | 7"},
        {"  system\\setup.exe   -a \"b c\"", 1,
         L"system\\setup.exe | -a \"b c\" | D:\\product | 1"},
        {"安装\\setup.exe", 0, L"\u5b89\u88c5\\setup.exe |  | D:\\product | 0"},
    };
    for (const Line& line : lines) {
        System system;
        system.winExecResult = 0;
        system.lastError = kElevationRequired;
        current = &system;
        StartProgram(line.commandLine, line.show, kStandIn);
        EXPECT_EQ(system.shellCalls, std::vector<std::wstring>{line.shellCall}) << line.commandLine;
    }
    current = nullptr;
}

// A started program on a clock of the test's own: when it waits for input, shows its window or
// ends, in milliseconds from the start of the wait (-1: never).
struct Program {
    unsigned long idleResult;
    unsigned long idleTakes;
    long long windowAt;
    long long endsAt;
    unsigned long long clock = 0;
    int windowLooks = 0;
};
Program* program = nullptr;
int handle;  // the process handle the wait is given; only its address matters

const StartedProcess kStartedStandIn{
    [](void* process, unsigned long ms) {
        EXPECT_EQ(process, &handle);
        EXPECT_EQ(ms, kStartWait);
        program->clock += program->idleTakes;
        return program->idleResult;
    },
    [](void* process, unsigned long ms) {
        EXPECT_EQ(process, &handle);
        unsigned long long until = program->clock + ms;
        if (program->endsAt >= 0 && until >= (unsigned long long)program->endsAt) {
            program->clock = std::max(program->clock, (unsigned long long)program->endsAt);
            return true;
        }
        program->clock = until;
        return false;
    },
    [](void* process) {
        EXPECT_EQ(process, &handle);
        ++program->windowLooks;
        return program->windowAt >= 0 && program->clock >= (unsigned long long)program->windowAt;
    },
    [] { return program->clock; },
};

// Where the system cannot tell whether the program waits for input (a program started
// elevated), its first window or its end, at most the same 30 s, ends the wait.
TEST(WaitUntilUp, FallsBackToTheWindowOrTheEndWhenInputIdleFails) {
    struct Case {
        const char* name;
        Program program;
        unsigned long long returnsAt;
        bool looksForAWindow;
    };
    const Case cases[] = {
        {"waits for input at once", {0, 0, -1, -1}, 0, false},
        {"waits for input after 2 s", {0, 2000, -1, -1}, 2000, false},
        {"not ready within 30 s", {258, kStartWait, -1, -1}, kStartWait, false},
        {"cannot tell, window after 1.2 s", {kWaitFailed, 0, 1200, -1}, 1200, true},
        {"cannot tell, window already up", {kWaitFailed, 0, 0, -1}, 0, true},
        {"cannot tell, ends after 0.73 s", {kWaitFailed, 0, -1, 730}, 730, true},
        {"cannot tell, never up", {kWaitFailed, 0, -1, -1}, kStartWait, true},
        {"cannot tell after 10 s, never up", {kWaitFailed, 10000, -1, -1}, kStartWait, true},
        {"cannot tell, window after 31 s", {kWaitFailed, 0, 31000, -1}, kStartWait, true},
    };
    for (const Case& c : cases) {
        Program p = c.program;
        program = &p;
        WaitUntilUp(&handle, kStartedStandIn);
        EXPECT_EQ(p.clock, c.returnsAt) << c.name;
        EXPECT_EQ(p.windowLooks > 0, c.looksForAWindow) << c.name;
    }
    program = nullptr;
}

}  // namespace
}  // namespace vcl::win32
