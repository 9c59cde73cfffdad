/* Keeps the X server from resetting between starts: the server resets when its last client
   leaves, and this client stays until it is ended. What a start then meets is a server that has
   served earlier starts (its memory grown and faulted in), as a desktop's server has.

   keep_server   (connects to $DISPLAY, prints "kept" once connected) */
#include <X11/Xlib.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "keep_server: cannot open the display\n");
        return 1;
    }
    printf("kept\n");
    fflush(stdout);
    pause();
    return 0;
}
