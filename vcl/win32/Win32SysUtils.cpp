// The program's own file on Windows, asked of the system in UTF-16 so that any name survives, and
// the system's lower case.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "vcl/SysUtils.h"
#include "vcl/win32/Win32.h"

namespace vcl {

std::string ProgramFileName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) return win32::Narrow({path.data(), n});
        path.resize(path.size() * 2);  // a long path: the name was cut, ask again
    }
}

// Lowered by the system on the wide text, as every other Windows program's names are.
std::string AnsiLowerCase(std::string_view utf8) {
    std::wstring wide = win32::Widen(utf8);
    if (!wide.empty()) CharLowerBuffW(wide.data(), DWORD(wide.size()));
    return win32::Narrow(wide);
}

// A Windows program's standard handles are not numbers the system hands out again to the next
// file or window it opens, so a missing one cannot be mistaken for anything: nothing to do.
void OpenClosedStandardStreams() {}

}  // namespace vcl

// The C++ runtime's own last word on an exception nobody caught names the exception's type,
// which brings a symbol demangler and a printf (some 80 KB) into the one file that ships. The
// layer catches what it throws; should anything slip past, the end is said plainly.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    static constexpr char kSaid[] = "autorun: ended by an error nobody caught\n";
    std::fwrite(kSaid, 1, sizeof kSaid - 1, stderr);
    std::abort();
}
}  // namespace __gnu_cxx
