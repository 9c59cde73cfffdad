/* The Wayland floor: the least a program can do to show the launcher's start screen as a bare
   Wayland client with libwayland-client and libjpeg, as the reference shared-memory client does
   it. Asks for the globals (one round trip) and for what binding them tells (a second, so it can
   check that wl_shm takes XRGB8888), makes an xdg_toplevel of 639 x 481 that cannot be resized,
   decodes the built-in picture while the compositor answers its first commit, and commits the
   stretched picture in one wl_shm buffer at the first configure. Ends with 0 on SIGTERM or when
   the compositor asks it to close. The benchmark compares the launcher with this. */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include "background.h"
#include "xdg-shell-client-protocol.h"

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wm_base;
static int has_xrgb, configured, closed;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static void shm_format(void* data, struct wl_shm* shm_, uint32_t format) {
    (void)data, (void)shm_;
    if (format == WL_SHM_FORMAT_XRGB8888) has_xrgb = 1;
}
static const struct wl_shm_listener shm_listener = {shm_format};

static void ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {ping};

static void surface_configure(void* data, struct xdg_surface* surface, uint32_t serial) {
    (void)data;
    xdg_surface_ack_configure(surface, serial);
    configured = 1;
}
static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h,
                               struct wl_array* states) {
    (void)data, (void)toplevel, (void)w, (void)h, (void)states;
}
static void toplevel_close(void* data, struct xdg_toplevel* toplevel) {
    (void)data, (void)toplevel;
    closed = 1;
}
static void toplevel_bounds(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h) {
    (void)data, (void)toplevel, (void)w, (void)h;
}
static void toplevel_capabilities(void* data, struct xdg_toplevel* toplevel,
                                  struct wl_array* caps) {
    (void)data, (void)toplevel, (void)caps;
}
static const struct xdg_toplevel_listener toplevel_listener = {
    toplevel_configure, toplevel_close, toplevel_bounds, toplevel_capabilities};

int main(void) {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, NULL);
    int signals = signalfd(-1, &term, SFD_CLOEXEC);

    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "floor_wayland: cannot connect to the compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base) return 1;
    wl_shm_add_listener(shm, &shm_listener, NULL);
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    wl_display_roundtrip(display);
    if (!has_xrgb) return 1;

    struct wl_surface* surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "floor");
    xdg_toplevel_set_app_id(toplevel, "floor");
    xdg_toplevel_set_min_size(toplevel, WINDOW_WIDTH, WINDOW_HEIGHT);
    xdg_toplevel_set_max_size(toplevel, WINDOW_WIDTH, WINDOW_HEIGHT);
    wl_surface_commit(surface);
    wl_display_flush(display);

    /* Decoded while the compositor answers. */
    uint32_t* picture = load_background();
    if (!picture) return 1;
    const int stride = WINDOW_WIDTH * 4, size = stride * WINDOW_HEIGHT;
    int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return 1;
    uint32_t* pixels = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return 1;
    memcpy(pixels, picture, (size_t)size);
    free(picture);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, WINDOW_WIDTH, WINDOW_HEIGHT,
                                                         stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);

    while (!configured)
        if (wl_display_dispatch(display) < 0) return 1;
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    wl_surface_commit(surface);

    while (!closed) {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        wl_display_flush(display);
        struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {signals, POLLIN, 0}};
        poll(fds, 2, -1);
        if (fds[0].revents) {
            if (wl_display_read_events(display) < 0) return 1;
        } else {
            wl_display_cancel_read(display);
        }
        wl_display_dispatch_pending(display);
        if (fds[1].revents) break;
    }
    wl_buffer_destroy(buffer);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdg);
    wl_surface_destroy(surface);
    wl_display_disconnect(display);
    return 0;
}
