/* Runs a program with transparent huge pages off for it and for whatever it starts (the setting
   is inherited across exec): its start as on a machine without them, whatever this one has.

   no_thp PROGRAM ARGS... */
#include <stdio.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: no_thp PROGRAM ARGS...\n");
        return 2;
    }
    if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
        perror("no_thp: prctl(PR_SET_THP_DISABLE)");
        return 1;
    }
    execvp(argv[1], argv + 1);
    fprintf(stderr, "no_thp: cannot run %s: ", argv[1]);
    perror(NULL);
    return 127;
}
