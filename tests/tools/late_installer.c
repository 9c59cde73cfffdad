/* An installer stand-in on X11 that maps its window at once and draws it only DRAW_MS later, as a
   slow installer does: until then the window has no content of its own (no background). It names
   its process and its start-up id on the window, as toolkits do, and stays STAY_MS after drawing.
   With "framed", it tells the window manager of its frames as GTK does
   (_NET_WM_SYNC_REQUEST_COUNTER with an extended counter, odd while a frame is drawn): its first
   frame is under way from before the map until the drawing. Its window then has a black
   background, which the server paints at the map (a GTK window's first drawing in X is the same)
   and a compositor may show before the frame is done: not yet the installer's look. */
/* Usage: late_installer DRAW_MS STAY_MS [framed] */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/sync.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void sleep_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

static void set_counter(Display* display, XSyncCounter counter, int value) {
    XSyncValue v;
    XSyncIntToValue(&v, value);
    XSyncSetCounter(display, counter, v);
}

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && strcmp(argv[3], "framed") == 0)) return 2;
    const int framed = argc == 4;
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    int events = 0, errors = 0, major = 0, minor = 0;
    if (framed && !(XSyncQueryExtension(display, &events, &errors) &&
                    XSyncInitialize(display, &major, &minor)))
        return 1;
    /* A GTK 3 window's background colour, which the handover's watch knows as the installer. */
    const unsigned long colour = 0xF6F5F4;
    XSetWindowAttributes attributes = {.background_pixmap = None, .background_pixel = 0};
    Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  framed ? CWBackPixel : CWBackPixmap, &attributes);
    XStoreName(display, window, "Setup");
    long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char*)&pid, 1);
    const char* id = getenv("DESKTOP_STARTUP_ID");
    if (id && *id)
        XChangeProperty(display, window, XInternAtom(display, "_NET_STARTUP_ID", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        (const unsigned char*)id, (int)strlen(id));
    XSyncCounter counters[2] = {0, 0};
    if (framed) {
        XSyncValue zero;
        XSyncIntToValue(&zero, 0);
        counters[0] = XSyncCreateCounter(display, zero);
        counters[1] = XSyncCreateCounter(display, zero);
        unsigned long items[2] = {counters[0], counters[1]};
        XChangeProperty(display, window,
                        XInternAtom(display, "_NET_WM_SYNC_REQUEST_COUNTER", False), XA_CARDINAL,
                        32, PropModeReplace, (unsigned char*)items, 2);
        set_counter(display, counters[1], 1);
    }
    XMapWindow(display, window);
    XSync(display, False);
    sleep_ms(atol(argv[1]));
    XSetWindowBackground(display, window, colour);
    XClearWindow(display, window);
    if (framed) set_counter(display, counters[1], 2);
    XSync(display, False);
    sleep_ms(atol(argv[2]));
    XCloseDisplay(display);
    return 0;
}
