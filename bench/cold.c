/* Runs a program whose file has just been dropped from the page cache, as on its first start from
   the medium: its pages come from the disk again as they are touched. The libraries it loads are
   not dropped (other programs hold them).

   cold PROGRAM ARGS...   (PROGRAM with a slash, as run.sh gives it) */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: cold PROGRAM ARGS...\n");
        return 2;
    }
    int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    /* Written pages stay cached until they are on the disk. */
    int error = fd < 0 || fdatasync(fd) != 0 ? -1 : posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    if (fd < 0 || error != 0) {
        fprintf(stderr, "cold: cannot drop %s from the page cache\n", argv[1]);
        return 1;
    }
    close(fd);
    execv(argv[1], argv + 1);
    fprintf(stderr, "cold: cannot run %s: ", argv[1]);
    perror(NULL);
    return 127;
}
