/* Watches the handover from the launcher to the installer as the screen shows it: grabs the whole
   screen (the root window, which under an X11 compositing manager holds its composited output)
   every 4 ms and says, for every grab that differs from the one before, what the launcher's
   rectangle shows.

   handover_watch save FILE                      the screen as a PPM file (the empty desktop)
   handover_watch ready READY.ppm DESKTOP.ppm X Y
                                                 waits (10 s at most) until the launcher's ready
                                                 look is on the screen at X,Y; exit 1 if never
   handover_watch watch READY.ppm PENDING.ppm DESKTOP.ppm X Y [KEEP_DIR]
                                                 records until the installer has been shown alone
                                                 for 500 ms (15 s at most: "timeout", exit 3);
                                                 KEEP_DIR gets the last 32 changed grabs as PPM

   One line per changed grab, CLOCK_MONOTONIC ms when the grab returned, and a last one with the
   number of grabs, their mean interval and the longest one since the last grab that showed the
   whole launcher (the handover's blind spot):
     T CLASS launcher=full|partial|gone pending=0|1 installer=PIXELS other=PERCENT
     T end|timeout grabs=N every=MEANms longest=LONGESTms
   CLASS: ready, pending (the launcher whole, nothing else), both (the launcher whole and the
   installer), fading (the launcher neither whole nor gone, no installer), fading+installer,
   installer (the launcher gone), empty (the launcher gone, nothing else: the bare desktop).

   The cues. The launcher: its rectangle's pixels against the two looks render_form draws (the
   screen shows them exactly, unscaled), every second pixel in both directions; a pixel where a
   look matches the desktop anyway says nothing and is left out. The installer: the background
   colour of a GTK 3 window in its default theme, #F6F5F4 (1 level a channel apart at most),
   which neither look has anywhere; its pixels, with a margin for the title bar and shadow, are left
   out of the launcher's count. The desktop: a grab of the screen with no window on it. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum {
    WIDTH = 639,
    HEIGHT = 481,
    STEP = 2,           /* every second pixel, both ways */
    TOLERANCE = 2,      /* per channel: a compositor's rounding, no more */
    INSTALLER_MIN = 50, /* sampled pixels of the installer's colour that count as its window */
    MARGIN = 48,        /* its title bar and shadow around them */
    EVERY_MS = 4, /* a grab at most this often: a compositor's frame (16.7 ms at 60 Hz) is seen
                     several times, and the watcher leaves the compositor a core */
    STABLE_MS = 500,
    TIMEOUT_MS = 15000,
    READY_TIMEOUT_MS = 10000,
    KEEP_MAX = 32
};
static const unsigned char kInstaller[3] = {0xF6, 0xF5, 0xF4};

typedef struct {
    int width, height;
    unsigned char* rgb;
} Picture;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void die(const char* what) {
    fprintf(stderr, "handover_watch: %s\n", what);
    exit(2);
}

/* A binary PPM (P6, maxval 255), as ImageMagick's convert writes it. */
static Picture read_ppm(const char* path) {
    Picture p = {0, 0, NULL};
    FILE* f = fopen(path, "rb");
    int max = 0;
    if (!f || fscanf(f, "P6 %d %d %d", &p.width, &p.height, &max) != 3 || max != 255 ||
        fgetc(f) == EOF)
        die("cannot read a P6 picture (maxval 255)");
    size_t size = (size_t)p.width * p.height * 3;
    p.rgb = malloc(size);
    if (!p.rgb || fread(p.rgb, 1, size, f) != size) die("a picture is cut short");
    fclose(f);
    return p;
}

static void write_ppm(const char* path, const Picture* p) {
    FILE* f = fopen(path, "wb");
    if (!f) die("cannot write a picture");
    fprintf(f, "P6\n%d %d\n255\n", p->width, p->height);
    fwrite(p->rgb, 3, (size_t)p->width * p->height, f);
    fclose(f);
}

/* The screen, grabbed through shared memory into a picture of its own. */
typedef struct {
    Display* display;
    XImage* image;
    XShmSegmentInfo shm;
    int rshift, gshift, bshift;
    Picture screen;
} Grabber;

static int shift_of(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}

static void open_grabber(Grabber* g) {
    g->display = XOpenDisplay(NULL);
    if (!g->display) die("cannot open the display");
    if (!XShmQueryExtension(g->display)) die("the X server has no MIT-SHM");
    int screen = DefaultScreen(g->display);
    Visual* visual = DefaultVisual(g->display, screen);
    int width = DisplayWidth(g->display, screen), height = DisplayHeight(g->display, screen);
    g->image = XShmCreateImage(g->display, visual, DefaultDepth(g->display, screen), ZPixmap, NULL,
                               &g->shm, width, height);
    if (!g->image || g->image->bits_per_pixel != 32) die("the screen is not 32 bits a pixel");
    g->shm.shmid = shmget(IPC_PRIVATE, (size_t)g->image->bytes_per_line * height, IPC_CREAT | 0600);
    if (g->shm.shmid < 0) die("no shared memory");
    g->shm.shmaddr = g->image->data = shmat(g->shm.shmid, NULL, 0);
    g->shm.readOnly = False;
    if (!XShmAttach(g->display, &g->shm)) die("cannot attach the shared memory");
    XSync(g->display, False);
    shmctl(g->shm.shmid, IPC_RMID, NULL); /* gone with the last detach, even if we are killed */
    g->rshift = shift_of(visual->red_mask);
    g->gshift = shift_of(visual->green_mask);
    g->bshift = shift_of(visual->blue_mask);
    g->screen.width = width;
    g->screen.height = height;
    g->screen.rgb = malloc((size_t)width * height * 3);
    if (!g->screen.rgb) die("out of memory");
}

/* Grabs the screen; the time is when the server's answer was in. */
static double grab(Grabber* g) {
    if (!XShmGetImage(g->display, DefaultRootWindow(g->display), g->image, 0, 0, AllPlanes))
        die("the screen could not be grabbed");
    double at = now_ms();
    unsigned char* out = g->screen.rgb;
    for (int y = 0; y < g->screen.height; ++y) {
        const unsigned int* row =
            (const unsigned int*)(g->image->data + (size_t)y * g->image->bytes_per_line);
        for (int x = 0; x < g->screen.width; ++x) {
            unsigned int v = row[x];
            *out++ = (unsigned char)(v >> g->rshift);
            *out++ = (unsigned char)(v >> g->gshift);
            *out++ = (unsigned char)(v >> g->bshift);
        }
    }
    return at;
}

static int near(const unsigned char* a, const unsigned char* b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (abs(a[i] - b[i]) > tolerance) return 0;
    return 1;
}

static const unsigned char* at(const Picture* p, int x, int y) {
    return p->rgb + ((size_t)y * p->width + x) * 3;
}

typedef struct {
    const char* launcher; /* full, partial, gone */
    int pending;
    int installer; /* sampled pixels of its colour */
    int other;     /* percent of the considered samples that are neither launcher nor desktop */
    const char* name;
} Class;

typedef struct {
    Picture ready, pending, desktop;
    int x, y; /* the launcher's place on the screen */
} Looks;

static Class classify(const Picture* s, const Looks* k) {
    Class c = {"partial", 0, 0, 0, "fading"};
    /* The installer's pixels anywhere, and the box they make with its margin. */
    int left = s->width, top = s->height, right = -1, bottom = -1;
    for (int y = 0; y < s->height; y += STEP)
        for (int x = 0; x < s->width; x += STEP)
            if (near(at(s, x, y), kInstaller, 1)) {
                ++c.installer;
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                if (y > bottom) bottom = y;
            }
    int installer = c.installer >= INSTALLER_MIN;
    if (installer) left -= MARGIN, top -= MARGIN, right += MARGIN, bottom += MARGIN;

    long counted = 0, launcher = 0, desktop = 0, changed = 0, pressed = 0;
    for (int wy = 0; wy < HEIGHT; wy += STEP)
        for (int wx = 0; wx < WIDTH; wx += STEP) {
            int x = k->x + wx, y = k->y + wy;
            if (x < 0 || y < 0 || x >= s->width || y >= s->height) continue;
            if (installer && x >= left && x <= right && y >= top && y <= bottom) continue;
            const unsigned char* p = at(s, x, y);
            const unsigned char* d = at(&k->desktop, x, y);
            const unsigned char* r = at(&k->ready, wx, wy);
            const unsigned char* q = at(&k->pending, wx, wy);
            if (near(r, d, TOLERANCE) || near(q, d, TOLERANCE)) continue;
            ++counted;
            int is_ready = near(p, r, TOLERANCE), is_pending = near(p, q, TOLERANCE);
            if (is_ready || is_pending)
                ++launcher;
            else if (near(p, d, TOLERANCE))
                ++desktop;
            if (!near(r, q, TOLERANCE)) {
                ++changed;
                if (is_pending) ++pressed;
            }
        }
    if (counted == 0) die("nothing of the launcher's rectangle left to judge");
    c.other = (int)(100 * (counted - launcher - desktop) / counted);
    if (launcher * 100 >= counted * 99)
        c.launcher = "full";
    else if (desktop * 100 >= counted * 99)
        c.launcher = "gone";
    c.pending = changed > 0 && pressed * 100 >= changed * 95;
    if (c.launcher[0] == 'f' && c.launcher[1] == 'u')
        c.name = installer ? "both" : c.pending ? "pending" : "ready";
    else if (c.launcher[0] == 'g')
        c.name = installer ? "installer" : "empty";
    else
        c.name = installer ? "fading+installer" : "fading";
    return c;
}

static int wait_ready(Grabber* g, const Looks* k) {
    double until = now_ms() + READY_TIMEOUT_MS;
    while (now_ms() < until) {
        grab(g);
        Class c = classify(&g->screen, k);
        if (strcmp(c.name, "ready") == 0) return 0;
        usleep(20000);
    }
    return 1;
}

/* The last KEEP_MAX changed grabs, kept in memory and written once the watch ends: writing them
   as they come would hold up the next grab. */
typedef struct {
    double at;
    const char* name;
    unsigned char* rgb;
} Kept;

static void write_kept(const char* keep, Kept* kept, long count, const Picture* screen) {
    long first = count > KEEP_MAX ? count - KEEP_MAX : 0;
    for (long i = first; i < count; ++i) {
        Kept* k = &kept[i % KEEP_MAX];
        char path[4096];
        snprintf(path, sizeof path, "%s/%03ld-%.1f-%s.ppm", keep, i, k->at, k->name);
        Picture p = {screen->width, screen->height, k->rgb};
        write_ppm(path, &p);
    }
}

static int watch(Grabber* g, const Looks* k, const char* keep) {
    Atom cm = XInternAtom(g->display, "_NET_WM_CM_S0", False);
    Window owner = XGetSelectionOwner(g->display, cm);
    printf("# screen %dx%d, launcher at +%d+%d, compositing manager %s (0x%lx)\n", g->screen.width,
           g->screen.height, k->x, k->y, owner ? "running" : "NONE", owner);
    size_t size = (size_t)g->screen.width * g->screen.height * 3;
    unsigned char* last = calloc(1, size);
    Kept kept[KEEP_MAX] = {{0}};
    if (!last) die("out of memory");
    double start = now_ms(), alone_since = -1, previous = start, longest = 0;
    int whole = 1; /* the last grab showed the whole launcher */
    long grabs = 0, changes = 0;
    int status = -1;
    while (status < 0) {
        double next = start + (double)grabs * EVERY_MS;
        if (now_ms() < next) {
            struct timespec at = {(time_t)(next / 1e3), (long)(fmod(next, 1e3) * 1e6)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL);
        }
        double t = grab(g);
        ++grabs;
        /* A busy machine can starve the watcher too, and what the screen showed between two grabs
           is unknown: the longest such time of the handover, from the launcher's last whole
           grab on. */
        if (whole || t - previous > longest) longest = t - previous;
        previous = t;
        if (memcmp(last, g->screen.rgb, size) != 0) {
            memcpy(last, g->screen.rgb, size);
            Class c = classify(&g->screen, k);
            whole = strcmp(c.launcher, "full") == 0;
            printf("%.1f %s launcher=%s pending=%d installer=%d other=%d\n", t, c.name, c.launcher,
                   c.pending, c.installer, c.other);
            if (keep) {
                Kept* slot = &kept[changes % KEEP_MAX];
                if (!slot->rgb && !(slot->rgb = malloc(size))) die("out of memory");
                memcpy(slot->rgb, g->screen.rgb, size);
                slot->at = t;
                slot->name = c.name;
            }
            ++changes;
            if (strcmp(c.name, "installer") == 0) {
                if (alone_since < 0) alone_since = t;
            } else {
                alone_since = -1;
            }
        }
        if (alone_since >= 0 && t - alone_since >= STABLE_MS) {
            printf("%.1f end", t);
            status = 0;
        } else if (t - start >= TIMEOUT_MS) {
            printf("%.1f timeout", t);
            status = 3;
        }
        if (status >= 0)
            printf(" grabs=%ld every=%.1fms longest=%.1fms\n", grabs, (t - start) / (double)grabs,
                   longest);
    }
    if (keep) write_kept(keep, kept, changes, &g->screen);
    return status;
}

int main(int argc, char** argv) {
    setvbuf(stdout, NULL, _IOLBF, 0);
    Grabber g;
    if (argc == 3 && strcmp(argv[1], "save") == 0) {
        open_grabber(&g);
        grab(&g);
        write_ppm(argv[2], &g.screen);
        return 0;
    }
    Looks k;
    if (argc == 6 && strcmp(argv[1], "ready") == 0) {
        k.ready = k.pending = read_ppm(argv[2]);
        k.desktop = read_ppm(argv[3]);
        k.x = atoi(argv[4]);
        k.y = atoi(argv[5]);
        open_grabber(&g);
        if (k.desktop.width != g.screen.width || k.desktop.height != g.screen.height)
            die("the desktop picture is not the screen's size");
        return wait_ready(&g, &k);
    }
    if ((argc == 7 || argc == 8) && strcmp(argv[1], "watch") == 0) {
        k.ready = read_ppm(argv[2]);
        k.pending = read_ppm(argv[3]);
        k.desktop = read_ppm(argv[4]);
        k.x = atoi(argv[5]);
        k.y = atoi(argv[6]);
        if (k.ready.width != WIDTH || k.ready.height != HEIGHT || k.pending.width != WIDTH ||
            k.pending.height != HEIGHT)
            die("the looks are not 639 x 481");
        open_grabber(&g);
        if (k.desktop.width != g.screen.width || k.desktop.height != g.screen.height)
            die("the desktop picture is not the screen's size");
        if (argc == 8 && mkdir(argv[7], 0755) != 0 && errno != EEXIST) die("cannot make KEEP_DIR");
        return watch(&g, &k, argc == 8 ? argv[7] : NULL);
    }
    fprintf(stderr,
            "usage: handover_watch save FILE | ready READY.ppm DESKTOP.ppm X Y |"
            " watch READY.ppm PENDING.ppm DESKTOP.ppm X Y [KEEP_DIR]\n");
    return 2;
}
