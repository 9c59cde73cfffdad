/* Stands in for the installer the launcher starts: writes the moment it began (CLOCK_MONOTONIC,
   nanoseconds, the clock the click is timed by) to "started" beside itself. Then it ends, or:
   - when a file "hold" beside it names its parent, the launcher, it stops the launcher where the
     start found it and lets it go on once "hold" is removed: a test looks at the window as it
     was when the installer started;
   - built with STANDIN_WINDOW (the benchmark's build) and BENCH_INSTALLER_WINDOW_MS set (the
     launcher hands its environment on), it maps its window that many milliseconds after its
     start, as a slow installer does, and ends 0.5 s later. */
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#ifdef STANDIN_WINDOW
#include <X11/Xatom.h>
#include <X11/Xlib.h>

static void sleep_until(const struct timespec* start, long ms) {
    long long ns = (long long)start->tv_sec * 1000000000LL + start->tv_nsec + ms * 1000000LL;
    struct timespec at = {(time_t)(ns / 1000000000LL), (long)(ns % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) != 0) {
    }
}

static int show_window(const struct timespec* start, long after_ms) {
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    sleep_until(start, after_ms);
    Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0x336699);
    XStoreName(display, window, "installer");
    long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char*)&pid, 1);
    XMapWindow(display, window);
    XSync(display, False);
    sleep_until(start, after_ms + 500);
    XCloseDisplay(display);
    return 0;
}
#endif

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
    if (!ok) return 1;
#ifdef STANDIN_WINDOW
    const char* window_ms = getenv("BENCH_INSTALLER_WINDOW_MS");
    if (window_ms) return show_window(&now, atol(window_ms));
#endif
    return 0;
}
