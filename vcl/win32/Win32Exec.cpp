// WinExec on Windows is the system's own; this adds only the one mend: a program whose manifest
// asks for administrator rights (or that the system takes for an installer) is refused to a
// caller that is not elevated, and would otherwise leave the click on Install without effect.
#include "vcl/win32/Win32Exec.h"

#include <algorithm>

#include "vcl/win32/Win32.h"
// After windows.h: the shell's declarations depend on it.
#include <shellapi.h>

namespace vcl::win32 {

namespace {

// How often the wait without WaitForInputIdle looks for the program's window.
constexpr unsigned long kWindowLookInterval = 50;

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
// be loaded at every start of the launcher, before its window shows. From the system folder, by
// name: a shell32.dll beside the launcher is never the one. Systems without that flag (7 without
// its update) refuse it, and get the system folder's copy by its full path.
using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

HMODULE LoadShell() {
    HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (shell) return shell;
    wchar_t folder[MAX_PATH];
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    return LoadLibraryW((std::wstring(folder, n) + L"\\shell32.dll").c_str());
}

ShellExecuteExFunction ShellExecuteExFromShell() {
    HMODULE shell = LoadShell();
    FARPROC function = shell ? GetProcAddress(shell, "ShellExecuteExW") : nullptr;
    // Through a function type that takes nothing, the one cast between function types allowed.
    return reinterpret_cast<ShellExecuteExFunction>(reinterpret_cast<void (*)()>(function));
}

bool SystemShellExecute(const std::wstring& program, const std::wstring& parameters,
                        const std::wstring& directory, int showCommand) {
    ShellExecuteExFunction shellExecuteEx = ShellExecuteExFromShell();
    if (!shellExecuteEx) return false;
    std::wstring file = BesideLauncher(program);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    // An elevated program would otherwise start in the system folder.
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = showCommand;
    if (!shellExecuteEx(&info)) return false;
    if (info.hProcess) {
        WaitUntilUp(info.hProcess);
        CloseHandle(info.hProcess);
    }
    return true;
}

std::wstring SystemCurrentDirectory() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring directory(n, L'\0');
    n = n ? GetCurrentDirectoryW(n, directory.data()) : 0;
    directory.resize(n < directory.size() ? n : 0);
    return directory;
}

unsigned long SystemWaitForInputIdle(void* process, unsigned long ms) {
    return WaitForInputIdle(process, ms);
}

bool SystemWaitForEnd(void* process, unsigned long ms) {
    return WaitForSingleObject(process, ms) != WAIT_TIMEOUT;
}

struct WindowSearch {
    DWORD processId;
    bool found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM l) {
    auto* search = reinterpret_cast<WindowSearch*>(l);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
    search->found = true;
    return FALSE;
}

bool SystemHasWindow(void* process) {
    WindowSearch search{GetProcessId(process), false};
    if (search.processId) EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

unsigned long long SystemNow() {
    return GetTickCount64();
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
    static const ProgramStarter starter{SystemWinExec, SystemLastError, SystemShellExecute,
                                        SystemCurrentDirectory};
    return starter;
}

const StartedProcess& SystemStartedProcess() {
    static const StartedProcess process{SystemWaitForInputIdle, SystemWaitForEnd, SystemHasWindow,
                                        SystemNow};
    return process;
}

void WaitUntilUp(void* process, const StartedProcess& system, unsigned long limitMs) {
    unsigned long long start = system.now();
    if (system.waitForInputIdle(process, limitMs) != kWaitFailed) return;
    for (;;) {
        unsigned long long spent = system.now() - start;
        if (spent >= limitMs || system.hasWindow(process)) return;
        unsigned long step = std::min<unsigned long long>(kWindowLookInterval, limitMs - spent);
        if (system.waitForEnd(process, step)) return;
    }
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
    return starter.shellExecute(split.program, split.parameters, starter.currentDirectory(),
                                int(showCommand))
               ? 33
               : 0;
}

}  // namespace vcl::win32
