/* Says, in the X server's own order, each top-level window that is mapped or unmapped on the
 * screen, and the first drawing into each one made after it started: "map ID NAME", "unmap ID
 * NAME" and "drawn ID NAME" (the Damage extension; a window's background painted as it is
 * mapped counts, a window already mapped when its watch began does not until it is drawn
 * again), ID in decimal as xdotool writes it, one line each and flushed at once; "ready"
 * first, once it watches. A window manager's frame, which has no name, is named for maps and
 * unmaps by the window it holds; an unmapped window by the name it had when it was mapped (it
 * may be gone by the time its unmap is read). It runs until it is killed.  Usage: xorder */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <string.h>

static int ignore(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0; /* a window gone before its name was read */
}

/* The window's name into name; where it has none and framed says so, that of the first named
 * window in it (a frame holds its client a level or two down). */
static void name_of(Display* display, Window window, int framed, int depth, char* name,
                    size_t size) {
    char* own = NULL;
    if (XFetchName(display, window, &own) && own) {
        snprintf(name, size, "%s", own);
        XFree(own);
        return;
    }
    Window root, parent, *children = NULL;
    unsigned count = 0;
    if (!framed || depth > 2 || !XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count && !name[0]; ++i)
        name_of(display, children[i], framed, depth + 1, name, size);
    if (children) XFree(children);
}

/* What the watcher knows of each window it has seen, found by the window itself: a window
 * manager's windows and a test's frames are far fewer than the table holds, and no two share an
 * entry (one keyed by part of the id lost the name of the launcher's frame now and then). */
static struct Seen {
    Window window;
    unsigned long since; /* the first request after which its reports are drawing (the one at
                          * its creation, of a window already mapped, is not); 0: not watched */
    char name[64];       /* its name when it was mapped, for its unmap */
} seen[4096];
static size_t seen_count;

/* The window's entry, made where there is none (the oldest entry goes when the table is full). */
static struct Seen* entry(Window window) {
    for (size_t i = 0; i < seen_count; ++i)
        if (seen[i].window == window) return &seen[i];
    size_t at = seen_count < sizeof seen / sizeof seen[0] ? seen_count++ : 0;
    memset(&seen[at], 0, sizeof seen[at]);
    seen[at].window = window;
    return &seen[at];
}

static void remember(Display* display, Window window, char* name, size_t size) {
    name_of(display, window, 1, 0, name, size);
    snprintf(entry(window)->name, sizeof seen[0].name, "%s", name);
}

/* A line for the record: a map names the window (a frame by its client) and remembers the name
 * for the unmap; a drawing names the window itself. */
static void say(Display* display, const char* what, Window window) {
    char name[64] = "";
    if (strcmp(what, "unmap") == 0)
        snprintf(name, sizeof name, "%s", entry(window)->name);
    else if (strcmp(what, "map") == 0)
        remember(display, window, name, sizeof name);
    else
        name_of(display, window, 0, 0, name, sizeof name);
    printf("%s %lu %s\n", what, window, name);
    fflush(stdout);
}

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xorder: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore);
    int damage_events = 0, damage_errors = 0;
    if (!XDamageQueryExtension(display, &damage_events, &damage_errors)) {
        fprintf(stderr, "xorder: the X server has no Damage extension\n");
        return 1;
    }
    Window root = DefaultRootWindow(display), parent, *children = NULL;
    XSelectInput(display, root, SubstructureNotifyMask);
    unsigned count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            char name[64] = "";
            remember(display, children[i], name, sizeof name);
        }
        if (children) XFree(children);
    }
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            /* After the report at creation is cleared, one event at the first drawing, none
             * after: nothing is subtracted again. */
            Window window = event.xcreatewindow.window;
            Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
            entry(window)->since = NextRequest(display);
            XDamageSubtract(display, damage, None, None);
        } else if (event.type == damage_events + XDamageNotify) {
            XDamageNotifyEvent* e = (XDamageNotifyEvent*)&event;
            struct Seen* drawn = entry(e->drawable);
            if (drawn->since != 0 && e->serial >= drawn->since) say(display, "drawn", e->drawable);
        } else if (event.type == MapNotify) {
            say(display, "map", event.xmap.window);
        } else if (event.type == UnmapNotify) {
            say(display, "unmap", event.xunmap.window);
        }
    }
}
