/* An installer stand-in on X11 that maps its window at once and draws it only DRAW_MS later, as a
   slow installer does: until then the window has no content of its own (no background). It names
   its process and its start-up id on the window, as toolkits do, and stays STAY_MS after drawing.
   Usage: late_installer DRAW_MS STAY_MS */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void sleep_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    XSetWindowAttributes attributes = {.background_pixmap = None};
    Window window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixmap, &attributes);
    XStoreName(display, window, "Setup");
    long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char*)&pid, 1);
    const char* id = getenv("DESKTOP_STARTUP_ID");
    if (id && *id)
        XChangeProperty(display, window, XInternAtom(display, "_NET_STARTUP_ID", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        (const unsigned char*)id, (int)strlen(id));
    XMapWindow(display, window);
    XSync(display, False);
    sleep_ms(atol(argv[1]));
    /* A GTK 3 window's background colour, which the handover's watch knows as the installer. */
    XSetWindowBackground(display, window, 0xF6F5F4);
    XClearWindow(display, window);
    XSync(display, False);
    sleep_ms(atol(argv[2]));
    XCloseDisplay(display);
    return 0;
}
