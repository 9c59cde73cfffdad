// The process on Linux: the program's own file as the kernel names it, and standard streams that
// are there.
#include "vcl/SysUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace vcl {

std::string ProgramFileName() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

// A file manager may start us with standard streams closed. The next descriptor opened would
// then take the place of one: the X connection as standard error, say, and the first line of a
// diagnostic would be written into the protocol stream. Each closed one is /dev/null instead.
void OpenClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is the one just found closed.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened > fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

}  // namespace vcl
