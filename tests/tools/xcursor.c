/* Says which cursor the X server shows now, as the XFIXES extension reads it back: its size, its
 * name (the cursor theme's name for it; none for a core font cursor), the pixel at its centre,
 * and whether every pixel is black, white or clear, as a core font cursor's are.
 * Usage: xcursor
 * Prints: "WxH name=NAME centre=AARRGGBB two-colour=yes|no" */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    int events, errors;
    if (!display || !XFixesQueryExtension(display, &events, &errors)) {
        fprintf(stderr, "xcursor: needs an X display with XFIXES\n");
        return 1;
    }
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor) {
        fprintf(stderr, "xcursor: the server gave no cursor image\n");
        return 1;
    }
    int twoColour = 1;
    for (int i = 0; i < cursor->width * cursor->height; ++i) {
        unsigned long p = cursor->pixels[i] & 0xFFFFFFFFul;
        if (p != 0 && p != 0xFF000000ul && p != 0xFFFFFFFFul) twoColour = 0;
    }
    unsigned long centre = cursor->pixels[cursor->height / 2 * cursor->width + cursor->width / 2];
    printf("%dx%d name=%s centre=%08lX two-colour=%s\n", cursor->width, cursor->height,
           cursor->name ? cursor->name : "", centre & 0xFFFFFFFFul, twoColour ? "yes" : "no");
    XFree(cursor);
    XCloseDisplay(display);
    return 0;
}
