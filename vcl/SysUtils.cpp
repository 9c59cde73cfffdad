// The program's own file on Linux, as the kernel names it.
#include "vcl/SysUtils.h"

#include <unistd.h>

#include <climits>

namespace vcl {

std::string ProgramFileName() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

}  // namespace vcl
