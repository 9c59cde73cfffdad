// The program's data on Windows: real resources compiled into the executable by windres (see
// resources/autorun.rc), the window definition, pictures and carried faces as RCDATA, read in
// place through the resource API. The icon is an icon group and reaches the window by name.
#include <cstdint>
#include <vector>

#include "vcl/Resources.h"
#include "vcl/win32/Win32.h"

namespace vcl {

namespace {
std::span<const std::uint8_t> Bytes(HRSRC found) {
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    // Resources live as long as the module: the span never dangles.
    return {static_cast<const std::uint8_t*>(data), SizeofResource(nullptr, found)};
}

BOOL CALLBACK AddName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR table) {
    auto& names = *reinterpret_cast<std::vector<std::string>*>(table);
    if (!IS_INTRESOURCE(name)) names.push_back(win32::Narrow(name));
    return TRUE;
}
}  // namespace

std::span<const std::uint8_t> FindResource(std::string_view name) {
    return Bytes(FindResourceW(nullptr, win32::Widen(name).c_str(), MAKEINTRESOURCEW(10)));
}

// Every RCDATA resource, under the name Windows keeps (upper case), in the order it lists them.
std::span<const ResourceEntry> ProgramResources() {
    static const std::vector<ResourceEntry> table = [] {
        static std::vector<std::string> names;
        EnumResourceNamesW(nullptr, MAKEINTRESOURCEW(10), AddName,
                           reinterpret_cast<LONG_PTR>(&names));
        std::vector<ResourceEntry> entries;
        for (const std::string& name : names) entries.push_back({name, FindResource(name)});
        return entries;
    }();
    return table;
}

}  // namespace vcl
