// The DLL search narrowed as the process starts (see Win32DllSearch.h). What the loader brings
// in before that are the DLLs the launcher imports (KERNEL32, USER32, GDI32, msvcrt) and
// theirs: known system libraries, which Windows takes from the system folder whatever lies
// beside the launcher.
#include "vcl/win32/Win32DllSearch.h"

namespace vcl::win32 {

namespace {

// Constant-initialised: the start-up callback runs before any static initialiser.
constinit DllSearchHistory history;

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
    FARPROC function = module ? GetProcAddress(module, name) : nullptr;
    // Through a function type that takes nothing, the one cast between function types allowed.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(function));
}

// Runs in the loader, before the C runtime starts: only kernel32 is called, nothing of the
// runtime. A thread's start comes here too, with another reason.
void NTAPI AtProcessStart(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_PROCESS_ATTACH || history.atProcessStart) return;
    EnsureDllSearchNarrowed();
    history.atProcessStart = true;
}

}  // namespace

// The executable's thread-local-storage callbacks, which the loader runs as the process starts
// and before its entry point: the earliest code of ours that runs. The C runtime's own come
// after this one (its table runs .CRT$XLA to .CRT$XLZ in name order).
extern "C" {
__attribute__((section(".CRT$XLB"), used)) PIMAGE_TLS_CALLBACK autorunDllSearchAtStart =
    AtProcessStart;
}

DllSearchCalls SystemDllSearchCalls() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return {Lookup<decltype(DllSearchCalls::setDefaultDllDirectories)>(kernel,
                                                                       "SetDefaultDllDirectories"),
            Lookup<decltype(DllSearchCalls::setDllDirectory)>(kernel, "SetDllDirectoryW"),
            Lookup<decltype(DllSearchCalls::setSearchPathMode)>(kernel, "SetSearchPathMode")};
}

DllSearch NarrowDllSearch(const DllSearchCalls& calls) {
    if (calls.setDefaultDllDirectories &&
        calls.setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return DllSearch::SystemFolderOnly;
    // Older systems: the launcher's folder stays first, but the current folder (a planted
    // folder the user was in) leaves the search, and SearchPath looks there last.
    bool narrowed = calls.setDllDirectory && calls.setDllDirectory(L"");
    if (calls.setSearchPathMode && calls.setSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE |
                                                           BASE_SEARCH_PATH_PERMANENT))
        narrowed = true;
    return narrowed ? DllSearch::SafeSearch : DllSearch::Default;
}

DllSearch EnsureDllSearchNarrowed() {
    if (history.search == DllSearch::Default)
        history.search = NarrowDllSearch(SystemDllSearchCalls());
    return history.search;
}

const DllSearchHistory& ProcessDllSearchHistory() {
    return history;
}

void NoteFirstWindow() {
    if (history.firstWindowMade) return;
    history.firstWindowMade = true;
    history.atFirstWindow = history.search;
}

}  // namespace vcl::win32
