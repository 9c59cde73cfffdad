// WinExec on Windows is the system's own; this adds only the one mend: a program whose manifest
// asks for administrator rights (or that the system takes for an installer) is refused to a
// caller that is not elevated, and would otherwise leave the click on Install without effect.
#include "vcl/win32/Win32Exec.h"

#include "vcl/win32/Win32.h"
// After windows.h: the shell's declarations depend on it.
#include <shellapi.h>

namespace vcl::win32 {

namespace {

// How long a started program may take to be ready for input, as WinExec itself waits.
constexpr DWORD kInputIdleWait = 30000;

unsigned SystemWinExec(const char* commandLine, unsigned showCommand) {
    return ::WinExec(commandLine, showCommand);
}

unsigned long SystemLastError() {
    return GetLastError();
}

// A relative program is looked for beside the launcher first, as WinExec looks for it; the
// shell would otherwise look only in the current directory.
std::wstring BesideLauncher(const std::wstring& program) {
    if (program.empty() || program[0] == L'\\' || program[0] == L'/' ||
        (program.size() > 1 && program[1] == L':'))
        return program;
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return program;
    std::wstring path(self, n);
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + program;
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ? path : program;
}

// The shell is loaded only for this rare start: imported, it and the libraries it brings would
// be loaded at every start of the launcher, before its window shows. shell32 is one of the
// system's known libraries, so it comes from the system folder whatever lies beside us.
using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

ShellExecuteExFunction ShellExecuteExFromShell() {
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    FARPROC function = shell ? GetProcAddress(shell, "ShellExecuteExW") : nullptr;
    // Through a function type that takes nothing, the one cast between function types allowed.
    return reinterpret_cast<ShellExecuteExFunction>(reinterpret_cast<void (*)()>(function));
}

bool SystemShellExecute(const std::wstring& program, const std::wstring& parameters,
                        int showCommand) {
    ShellExecuteExFunction shellExecuteEx = ShellExecuteExFromShell();
    if (!shellExecuteEx) return false;
    std::wstring file = BesideLauncher(program);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = showCommand;
    if (!shellExecuteEx(&info)) return false;
    if (info.hProcess) {
        WaitForInputIdle(info.hProcess, kInputIdleWait);
        CloseHandle(info.hProcess);
    }
    return true;
}

// WinExec takes the command line in the system's code page.
std::string SystemCodePage(const std::wstring& wide) {
    if (wide.empty()) return {};
    int n =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

}  // namespace

const ProgramStarter& SystemStarter() {
    static const ProgramStarter starter{SystemWinExec, SystemLastError, SystemShellExecute};
    return starter;
}

ProgramAndParameters SplitProgram(const std::wstring& line) {
    std::size_t pos = line.find_first_not_of(L" \t");
    if (pos == std::wstring::npos) return {};
    ProgramAndParameters split;
    bool quoted = false;
    for (; pos < line.size() && (quoted || (line[pos] != L' ' && line[pos] != L'\t')); ++pos) {
        if (line[pos] == L'"') {
            quoted = !quoted;
        } else {
            split.program += line[pos];
        }
    }
    pos = line.find_first_not_of(L" \t", pos);
    if (pos != std::wstring::npos) split.parameters = line.substr(pos);
    return split;
}

unsigned StartProgram(const std::string& commandLine, unsigned showCommand,
                      const ProgramStarter& starter) {
    std::wstring wide = Widen(commandLine);
    unsigned result = starter.winExec(SystemCodePage(wide).c_str(), showCommand);
    if (result > 31 || starter.lastError() != kElevationRequired) return result;
    ProgramAndParameters split = SplitProgram(wide);
    return starter.shellExecute(split.program, split.parameters, int(showCommand)) ? 33 : 0;
}

}  // namespace vcl::win32
