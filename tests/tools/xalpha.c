/* Says how opaque a window's pixels are, as the X server holds them: the depth of its visual, how
 * many bits of a pixel no colour channel uses (an alpha channel: 8 in a 32-bit ARGB visual), and
 * how many pixels do not have all of those bits set, that is, would be drawn translucent by a
 * compositing manager that honours alpha. Usage: xalpha WINDOW-ID
 * Prints: "depth D alpha A translucent T of N" */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: xalpha WINDOW-ID\n");
        return 2;
    }
    Window id = strtoul(argv[1], NULL, 0);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xalpha: cannot open the display\n");
        return 1;
    }
    XWindowAttributes window;
    if (!XGetWindowAttributes(display, id, &window)) {
        fprintf(stderr, "xalpha: no such window\n");
        return 1;
    }
    const Visual* visual = window.visual;
    unsigned long all = window.depth >= 32 ? 0xFFFFFFFFul : (1ul << window.depth) - 1;
    unsigned long alpha = all & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    XImage* image = XGetImage(display, id, 0, 0, window.width, window.height, AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "xalpha: cannot read the window's pixels\n");
        return 1;
    }
    long translucent = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
            if ((XGetPixel(image, x, y) & alpha) != alpha) ++translucent;
    int bits = 0;
    for (unsigned long rest = alpha; rest; rest >>= 1) bits += (int)(rest & 1);
    printf("depth %d alpha %d translucent %ld of %ld\n", window.depth, bits, translucent,
           (long)window.width * window.height);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
