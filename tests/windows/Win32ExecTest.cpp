// The installer's start on Windows: WinExec as given, and only when Windows refuses it for want
// of elevation, the same command line and show command through the shell.
#include <gtest/gtest.h>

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
    std::vector<std::wstring> shellCalls;  // program | parameters | show
};
System* current = nullptr;

const ProgramStarter kStandIn{
    [](const char* line, unsigned show) {
        current->winExecCalls.push_back(std::string(line) + " | " + std::to_string(show));
        return current->winExecResult;
    },
    [] { return current->lastError; },
    [](const std::wstring& program, const std::wstring& parameters, int show) {
        current->shellCalls.push_back(program + L" | " + parameters + L" | " +
                                      std::to_wstring(show));
        return current->shellStarts;
    },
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
        {"elevation required", 0, kElevationRequired, true, L"system\\setup.exe |  | 0", 33},
        {"elevation refused by the user", 0, kElevationRequired, false, L"system\\setup.exe |  | 0",
         0},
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

TEST(StartProgram, GivesTheShellTheSameProgramArgumentsAndShowCommand) {
    struct Line {
        const char* commandLine;
        unsigned show;
        const wchar_t* shellCall;
    };
    const Line lines[] = {
        {"\"C:\\Program Files\\x\\setup.exe\" /S /D=C:\\y", 7,
         L"C:\\Program Files\\x\\setup.exe | /S /D=C:\\y | 7"},
        {"  system\\setup.exe   -a \"b c\"", 1, L"system\\setup.exe | -a \"b c\" | 1"},
        {"安装\\setup.exe", 0, L"\u5b89\u88c5\\setup.exe |  | 0"},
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

}  // namespace
}  // namespace vcl::win32
