/* Witnesses a click that ends a window. It keeps the window's picture past its end (the Composite
 * extension gives the window a pixmap of its own, and a pixmap named by a client outlives the
 * window), clicks at a point of it and says on stdout the moment of the click (CLOCK_MONOTONIC,
 * nanoseconds, read just before the release the window answers). Then, for each file name read
 * from stdin, it writes the window's picture as the X server holds it to that file as PPM and
 * says "written".  Usage: xwitness WINDOW-ID X Y */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int fail(const char* what) {
    fprintf(stderr, "xwitness: %s\n", what);
    return 1;
}

static int write_ppm(Display* display, Pixmap kept, const XWindowAttributes* window,
                     const char* path) {
    XImage* image =
        XGetImage(display, kept, 0, 0, window->width, window->height, AllPlanes, ZPixmap);
    FILE* file = image ? fopen(path, "wb") : NULL;
    if (file) {
        fprintf(file, "P6\n%d %d\n255\n", window->width, window->height);
        for (int y = 0; y < window->height; ++y)
            for (int x = 0; x < window->width; ++x) {
                unsigned long pixel = XGetPixel(image, x, y);
                unsigned char rgb[3] = {pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF};
                fwrite(rgb, 1, 3, file);
            }
    }
    if (image) XDestroyImage(image);
    return file && fclose(file) == 0;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: xwitness WINDOW-ID X Y\n");
        return 2;
    }
    Window id = strtoul(argv[1], NULL, 0);
    int x = atoi(argv[2]), y = atoi(argv[3]);
    Display* display = XOpenDisplay(NULL);
    if (!display) return fail("cannot open the display");
    int ignored;
    if (!XCompositeQueryExtension(display, &ignored, &ignored))
        return fail("the X server has no Composite extension");
    if (!XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored))
        return fail("the X server has no XTEST extension");
    XWindowAttributes window;
    if (!XGetWindowAttributes(display, id, &window)) return fail("no such window");
    const Visual* visual = window.visual;
    if (visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
        return fail("the window is not in 24-bit colour (0xRRGGBB)");
    /* Automatic: the server goes on showing the window, now from the window's own pixmap. */
    XCompositeRedirectWindow(display, id, CompositeRedirectAutomatic);
    Pixmap kept = XCompositeNameWindowPixmap(display, id);

    int rootX, rootY;
    Window child;
    XTranslateCoordinates(display, id, window.root, x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    struct timespec clicked;
    clock_gettime(CLOCK_MONOTONIC, &clicked);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    printf("%lld\n", (long long)clicked.tv_sec * 1000000000LL + clicked.tv_nsec);
    fflush(stdout);

    char path[4096];
    while (fgets(path, sizeof path, stdin)) {
        path[strcspn(path, "\n")] = '\0';
        if (!write_ppm(display, kept, &window, path)) return fail("cannot write the picture");
        printf("written\n");
        fflush(stdout);
    }
    XFreePixmap(display, kept);
    XCloseDisplay(display);
    return 0;
}
