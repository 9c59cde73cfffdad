/* Says, in the X server's own order, each top-level window that is mapped or unmapped on the
 * screen: "map ID NAME" and "unmap ID", ID in decimal as xdotool writes it, one line each and
 * flushed at once; "ready" first, once it watches. It runs until it is killed.  Usage: xorder */
#include <X11/Xlib.h>
#include <stdio.h>

static int ignore(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0; /* a window gone before its name was read */
}

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xorder: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            char* name = NULL;
            XFetchName(display, event.xmap.window, &name);
            printf("map %lu %s\n", event.xmap.window, name ? name : "");
            if (name) XFree(name);
        } else if (event.type == UnmapNotify) {
            printf("unmap %lu\n", event.xunmap.window);
        } else {
            continue;
        }
        fflush(stdout);
    }
}
