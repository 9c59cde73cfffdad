/* A pointer for a headless Wayland compositor that has none: commands on stdin move it (in the
 * output layout's pixels) and press and release its buttons, through wlroots' virtual pointer.
 *   move X Y | down [BUTTON] | up [BUTTON] | click X Y   (BUTTON: left, the default, or right)
 * Each command is answered with "ok" once the compositor has handled it. Usage: wlpointer W H,
 * the layout's size. */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual-pointer-client-protocol.h"

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static uint32_t button_code(const char* name) {
    return name && strcmp(name, "right") == 0 ? BTN_RIGHT : BTN_LEFT;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: wlpointer LAYOUT_WIDTH LAYOUT_HEIGHT\n");
        return 2;
    }
    uint32_t width = (uint32_t)atoi(argv[1]), height = (uint32_t)atoi(argv[2]);
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wlpointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "wlpointer: the compositor has no virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    setvbuf(stdout, NULL, _IOLBF, 0);
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        char command[32] = "", argument[32] = "";
        unsigned x = 0, y = 0;
        int fields = sscanf(line, "%31s %u %u", command, &x, &y);
        sscanf(line, "%31s %31s", command, argument);
        if ((strcmp(command, "move") == 0 || strcmp(command, "click") == 0) && fields == 3) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
            /* Handled (and the window under it told) before any button goes down there. */
            wl_display_roundtrip(display);
        }
        if (strcmp(command, "down") == 0 || strcmp(command, "click") == 0) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(argument),
                                           WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        if (strcmp(command, "up") == 0 || strcmp(command, "click") == 0) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(argument),
                                           WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "wlpointer: the compositor went away\n");
            return 1;
        }
        printf("ok\n");
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
