/* Stands in for the installer the launcher starts: writes the moment it began (CLOCK_MONOTONIC,
   nanoseconds, the clock the click is timed by) to "started" beside itself, then ends.
   When a file "hold" beside it names its parent, the launcher, it first stops the launcher where
   the start found it, and lets it go on once "hold" is removed: a test looks at the window as it
   was when the installer started. */
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* The launcher, stopped, if the file hold names this process's parent; else 0. */
static pid_t stop_launcher(const char* hold) {
    FILE* f = fopen(hold, "r");
    long pid = 0;
    if (!f) return 0;
    if (fscanf(f, "%ld", &pid) != 1) pid = 0;
    fclose(f);
    return pid > 0 && pid == (long)getppid() && kill((pid_t)pid, SIGSTOP) == 0 ? (pid_t)pid : 0;
}

int main(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char dir[PATH_MAX], partial[PATH_MAX + 16], started[PATH_MAX + 16], hold[PATH_MAX + 16];
    ssize_t n = readlink("/proc/self/exe", dir, sizeof dir - 1);
    if (n <= 0) return 1;
    dir[n] = '\0';
    *strrchr(dir, '/') = '\0';
    snprintf(hold, sizeof hold, "%s/hold", dir);
    pid_t launcher = stop_launcher(hold);
    snprintf(partial, sizeof partial, "%s/started.part", dir);
    snprintf(started, sizeof started, "%s/started", dir);
    FILE* f = fopen(partial, "w");
    if (!f) return 1;
    fprintf(f, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    /* Renamed whole, so a reader never sees half a number. */
    int ok = fclose(f) == 0 && rename(partial, started) == 0;
    if (launcher) {
        struct timespec tick = {0, 1000000};
        while (access(hold, F_OK) == 0) nanosleep(&tick, NULL);
        kill(launcher, SIGCONT);
    }
    return ok ? 0 : 1;
}
