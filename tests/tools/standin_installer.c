/* Stands in for an installer that takes its time to come up. Usage:
 *   standin_installer LOG MODE DELAY_MS [LIFETIME_MS]
 * After DELAY_MS it writes "MODE-asked <CLOCK_REALTIME ns>" to LOG, does what MODE says, writes
 * "MODE <CLOCK_REALTIME ns>", and stays until LIFETIME_MS (default 5000) have passed since its
 * start. The first note comes before anything the launcher could see, the second once it is done:
 *   map     maps a 300 x 200 top-level window named "installer", with _NET_WM_PID, and draws
 *           into it when it is exposed, as toolkits do;
 *   map-nopid  the same window without _NET_WM_PID, as Xt's toolkit maps one;
 *   notify  reports its start-up complete (the "remove" start-up message for the id in
 *           DESKTOP_STARTUP_ID) and maps nothing;
 *   notify-map  reports its start-up complete, then maps the window 200 ms later, as a toolkit
 *           whose report overtakes the window manager's showing of its window;
 *   blank   maps the window without a background, so its map draws nothing, and never draws;
 *   blank-draw  the same, then draws into it 700 ms later, as a toolkit busy before its first
 *           frame: it notes "drawing-asked" and, once the server has it, "drawn";
 *   held-draw  blank-draw with the window made and mapped while it holds the server, so it is
 *           mapped before any other client hears of it (as a window manager quick to frame a new
 *           window can have it): a watch on its drawing begins on a window already mapped;
 *   stay    does nothing at all. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void sleep_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void note(const char* log, const char* what) {
    FILE* f = fopen(log, "a");
    if (!f) return;
    fprintf(f, "%s %lld\n", what, now_ns());
    fclose(f);
}

/* Maps the window and returns it once the server says it is mapped; one with a background is
 * drawn into at its first exposure. A blank one has no background: the server paints nothing
 * into it as it is mapped. */
static Window map_window(Display* display, int with_pid, int blank, int held) {
    Window root = DefaultRootWindow(display);
    if (held) XGrabServer(display);
    XSetWindowAttributes none = {.background_pixmap = None};
    Window window = blank ? XCreateWindow(display, root, 50, 50, 300, 200, 0, CopyFromParent,
                                          InputOutput, CopyFromParent, CWBackPixmap, &none)
                          : XCreateSimpleWindow(display, root, 50, 50, 300, 200, 0, 0, 0x3366cc);
    XStoreName(display, window, "installer");
    long pid = getpid();
    if (with_pid)
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, (unsigned char*)&pid, 1);
    XSelectInput(display, window, StructureNotifyMask | (blank ? 0 : ExposureMask));
    XMapWindow(display, window);
    if (held) XUngrabServer(display);
    int mapped = 0, drawn = blank;
    while (!mapped || !drawn) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) mapped = 1;
        if (event.type == Expose && !drawn) {
            GC gc = XCreateGC(display, window, 0, NULL);
            XSetForeground(display, gc, 0xcc6633);
            XFillRectangle(display, window, gc, 20, 20, 260, 160);
            XFreeGC(display, gc);
            XFlush(display);
            drawn = 1;
        }
    }
    return window;
}

/* The start-up message, sent to the root window in pieces of 20 bytes as toolkits send it. */
static void report_started(Display* display) {
    const char* id = getenv("DESKTOP_STARTUP_ID");
    char text[512];
    snprintf(text, sizeof text, "remove: ID=\"%s\"", id ? id : "");
    Window root = DefaultRootWindow(display);
    Window sender = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    size_t length = strlen(text) + 1; /* the NUL ends the message */
    for (size_t at = 0; at < length; at += 20) {
        XEvent event;
        memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = sender;
        event.xclient.format = 8;
        event.xclient.message_type =
            XInternAtom(display, at == 0 ? "_NET_STARTUP_INFO_BEGIN" : "_NET_STARTUP_INFO", False);
        memcpy(event.xclient.data.b, text + at, length - at < 20 ? length - at : 20);
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
    XSync(display, False);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr,
                "usage: standin_installer LOG "
                "map|map-nopid|notify|notify-map|blank|blank-draw|held-draw|stay DELAY_MS "
                "[LIFETIME_MS]\n");
        return 2;
    }
    const char* log = argv[1];
    const char* mode = argv[2];
    long delay = atol(argv[3]);
    long lifetime = argc > 4 ? atol(argv[4]) : 5000;
    long long start = now_ns();
    note(log, "started");
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        note(log, "no-display");
        return 1;
    }
    sleep_ms(delay);
    char asked[64];
    snprintf(asked, sizeof asked, "%s-asked", mode);
    note(log, asked);
    if (strcmp(mode, "map") == 0 || strcmp(mode, "map-nopid") == 0) {
        map_window(display, strcmp(mode, "map") == 0, 0, 0);
    } else if (strcmp(mode, "blank") == 0 || strcmp(mode, "blank-draw") == 0 ||
               strcmp(mode, "held-draw") == 0) {
        Window window = map_window(display, 1, 1, strcmp(mode, "held-draw") == 0);
        if (strcmp(mode, "blank") != 0) {
            sleep_ms(700);
            note(log, "drawing-asked");
            GC gc = XCreateGC(display, window, 0, NULL);
            XSetForeground(display, gc, 0x3366cc);
            XFillRectangle(display, window, gc, 0, 0, 300, 200);
            XSync(display, False);
            note(log, "drawn");
        }
    } else if (strcmp(mode, "notify") == 0) {
        report_started(display);
    } else if (strcmp(mode, "notify-map") == 0) {
        report_started(display);
        sleep_ms(200);
        map_window(display, 1, 0, 0);
    }
    note(log, mode);
    long left = lifetime - (long)((now_ns() - start) / 1000000);
    if (left > 0) sleep_ms(left);
    XCloseDisplay(display);
    return 0;
}
