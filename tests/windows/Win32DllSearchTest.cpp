// The launcher's DLL search: the narrowest one each system offers, narrowed as the process
// starts and so before the window system makes its first window, and what that changes for a
// DLL lying beside the program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/win32/Win32WindowSystem.h"
// After the layer's headers, as Win32.h asks.
#include "vcl/win32/Win32DllSearch.h"

namespace vcl::win32 {
namespace {

// What a stand-in kernel32 was asked, and whether SetDefaultDllDirectories works on it.
std::vector<std::string> calls;
BOOL defaultDirectoriesWork = TRUE;

BOOL WINAPI StandInSetDefaultDllDirectories(DWORD flags) {
    calls.push_back("SetDefaultDllDirectories " + std::to_string(flags));
    return defaultDirectoriesWork;
}
BOOL WINAPI StandInSetDllDirectory(LPCWSTR path) {
    calls.push_back("SetDllDirectoryW '" + Narrow(path ? path : L"(null)") + "'");
    return TRUE;
}
BOOL WINAPI StandInSetSearchPathMode(DWORD flags) {
    calls.push_back("SetSearchPathMode " + std::to_string(flags));
    return TRUE;
}

TEST(DllSearch, IsNarrowedAsFarAsEachSystemAllows) {
    struct Case {
        const char* system;
        DllSearchCalls kernel;
        BOOL defaultDirectoriesWork;
        DllSearch search;
        std::vector<std::string> calls;
    };
    const std::string systemFolder =
        "SetDefaultDllDirectories 2048";                       // LOAD_LIBRARY_SEARCH_SYSTEM32
    const std::string safeSearch = "SetSearchPathMode 32769";  // enabled, for good
    const Case cases[] = {
        {"8 and later",
         {StandInSetDefaultDllDirectories, StandInSetDllDirectory, StandInSetSearchPathMode},
         TRUE,
         DllSearch::SystemFolderOnly,
         {systemFolder}},
        {"one that refuses the system folder alone",
         {StandInSetDefaultDllDirectories, StandInSetDllDirectory, StandInSetSearchPathMode},
         FALSE,
         DllSearch::SafeSearch,
         {systemFolder, "SetDllDirectoryW ''", safeSearch}},
        {"7 without its update",
         {nullptr, StandInSetDllDirectory, StandInSetSearchPathMode},
         TRUE,
         DllSearch::SafeSearch,
         {"SetDllDirectoryW ''", safeSearch}},
        {"XP SP1",
         {nullptr, StandInSetDllDirectory, nullptr},
         TRUE,
         DllSearch::SafeSearch,
         {"SetDllDirectoryW ''"}},
        {"none of them", {nullptr, nullptr, nullptr}, TRUE, DllSearch::Default, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        defaultDirectoriesWork = c.defaultDirectoriesWork;
        EXPECT_EQ(NarrowDllSearch(c.kernel), c.search) << c.system;
        EXPECT_EQ(calls, c.calls) << c.system;
    }
}

TEST(DllSearch, IsNarrowedAtTheProcessStartBeforeTheFirstWindow) {
    // Made here in case no other test has made one yet.
    auto windows = std::make_unique<Win32WindowSystem>();
    const DllSearchHistory& history = ProcessDllSearchHistory();
    EXPECT_TRUE(history.atProcessStart);
    EXPECT_EQ(history.search, DllSearch::SystemFolderOnly);
    EXPECT_TRUE(history.firstWindowMade);
    EXPECT_EQ(history.atFirstWindow, DllSearch::SystemFolderOnly);
}

// dll_search_probe.dll lies beside this program, as a planted DLL would lie beside the launcher.
TEST(DllSearch, LeavesADllBesideTheProgramUnloadedByName) {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::wstring beside(self, n);
    beside = beside.substr(0, beside.find_last_of(L"\\/") + 1) + L"dll_search_probe.dll";
    ASSERT_NE(GetFileAttributesW(beside.c_str()), INVALID_FILE_ATTRIBUTES) << Narrow(beside);

    EXPECT_EQ(LoadLibraryW(L"dll_search_probe.dll"), nullptr);
    // Named by its full path it loads: the DLL itself is fine, only the search passes it by.
    HMODULE byPath = LoadLibraryW(beside.c_str());
    EXPECT_NE(byPath, nullptr);
    if (byPath) FreeLibrary(byPath);
}

}  // namespace
}  // namespace vcl::win32
