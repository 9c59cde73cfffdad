/* Stands in for the installer the launcher starts: writes the moment it began (CLOCK_MONOTONIC,
   nanoseconds, the clock the benchmark clicks by) to "started" beside itself. Then it ends, or,
   when BENCH_INSTALLER_WINDOW_MS is set (the launcher hands its environment on), it maps its
   window that many milliseconds after its start, as a slow installer does, and ends 0.5 s later. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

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

int main(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char path[PATH_MAX], partial[PATH_MAX + 16], started[PATH_MAX + 16];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return 1;
    path[n] = '\0';
    *strrchr(path, '/') = '\0';
    snprintf(partial, sizeof partial, "%s/started.part", path);
    snprintf(started, sizeof started, "%s/started", path);
    FILE* f = fopen(partial, "w");
    if (!f) return 1;
    fprintf(f, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    /* Renamed whole, so a reader never sees half a number. */
    if (fclose(f) != 0 || rename(partial, started) != 0) return 1;
    const char* window_ms = getenv("BENCH_INSTALLER_WINDOW_MS");
    return window_ms ? show_window(&now, atol(window_ms)) : 0;
}
