// Where the launcher's process looks for DLLs. By default Windows looks in the launcher's own
// folder first, and a medium's folder is whatever the user extracted it into (Downloads, a USB
// stick): a version.dll or uxtheme.dll lying there would run inside the launcher. So the search
// is narrowed to the system folder before anything can load a DLL.
#pragma once

#include "vcl/win32/Win32.h"

namespace vcl::win32 {

enum class DllSearch {
    Default,           // as Windows has it: the launcher's folder first
    SystemFolderOnly,  // SetDefaultDllDirectories (Windows 8, or 7 with its update)
    SafeSearch,        // older systems: no current folder, safe search mode
};

// kernel32's calls, each missing (null) where the system is too old for it.
struct DllSearchCalls {
    BOOL(WINAPI* setDefaultDllDirectories)(DWORD flags);
    BOOL(WINAPI* setDllDirectory)(LPCWSTR path);
    BOOL(WINAPI* setSearchPathMode)(DWORD flags);
};

// Looked up in kernel32 by name: imported, a missing one would stop the launcher from starting
// at all on the systems that lack it.
DllSearchCalls SystemDllSearchCalls();

// The narrowest search the system offers, through calls.
DllSearch NarrowDllSearch(const DllSearchCalls& calls);

// The process's own search, narrowed once: the loader does it as the process starts (before
// the C runtime and every static initialiser), and the window system asks again before its
// first window in case that start was skipped.
DllSearch EnsureDllSearchNarrowed();

struct DllSearchHistory {
    DllSearch search = DllSearch::Default;
    bool atProcessStart = false;                   // narrowed by the loader's start-up callback
    bool firstWindowMade = false;                  // the window system has made a window
    DllSearch atFirstWindow = DllSearch::Default;  // the search when it made its first
};
const DllSearchHistory& ProcessDllSearchHistory();
// Called by the window system just before it makes its first window.
void NoteFirstWindow();

}  // namespace vcl::win32
