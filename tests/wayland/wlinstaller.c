/* An installer stand-in on Wayland that records how it was started and when it came up, as a
 * GTK program would come up: it shows its window DELAY ms after it starts (one buffer, drawn in
 * full, committed once it is configured), asks the compositor to activate it with the token it
 * was given, and notes when the launcher that started it (its parent) has ended.
 * Usage: wlinstaller LOG DELAY_MS STAY_MS. LOG gets lines name=value: token, startup, started,
 * shown, launcher_gone (times in ms of CLOCK_MONOTONIC; launcher_gone=never when the launcher
 * still ran when the installer left). */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wm_base;
static struct xdg_activation_v1* activation;
static int configured;

static long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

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
    else if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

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
}
static void toplevel_bounds(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h) {
    (void)data, (void)toplevel, (void)w, (void)h;
}
static void toplevel_capabilities(void* data, struct xdg_toplevel* toplevel,
                                  struct wl_array* capabilities) {
    (void)data, (void)toplevel, (void)capabilities;
}
static const struct xdg_toplevel_listener toplevel_listener = {
    toplevel_configure, toplevel_close, toplevel_bounds, toplevel_capabilities};

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: wlinstaller LOG DELAY_MS STAY_MS\n");
        return 2;
    }
    long started = now_ms();
    int launcher = (int)syscall(SYS_pidfd_open, getppid(), 0);
    FILE* log = fopen(argv[1], "a");
    if (!log) return 1;
    setvbuf(log, NULL, _IOLBF, 0);
    const char* token = getenv("XDG_ACTIVATION_TOKEN");
    const char* startup = getenv("DESKTOP_STARTUP_ID");
    fprintf(log, "token=%s\nstartup=%s\nstarted=%ld\n", token ? token : "", startup ? startup : "",
            started);
    usleep((useconds_t)atoi(argv[2]) * 1000);

    struct wl_display* display = wl_display_connect(NULL);
    if (!display) return 1;
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base) return 1;
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    struct wl_surface* surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "Setup");
    xdg_toplevel_set_app_id(toplevel, "setup");
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) continue;

    /* A window of its own size, drawn in one colour, in one commit. */
    const int width = 400, height = 300, stride = width * 4;
    int fd = memfd_create("setup", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, stride * height) != 0) return 1;
    uint32_t* pixels =
        mmap(NULL, (size_t)(stride * height), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return 1;
    for (int i = 0; i < width * height; ++i) pixels[i] = 0xFF3050C0;
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, stride * height);
    struct wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, width, height);
    wl_surface_commit(surface);
    if (activation && token && *token) xdg_activation_v1_activate(activation, token, surface);
    wl_display_roundtrip(display);
    fprintf(log, "shown=%ld\n", now_ms());

    /* Up for STAY_MS, answering the compositor; the launcher's end noted when it comes. */
    long until = now_ms() + atol(argv[3]);
    int gone = 0;
    while (now_ms() < until) {
        struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {launcher, POLLIN, 0}};
        wl_display_flush(display);
        poll(fds, launcher >= 0 && !gone ? 2 : 1, (int)(until - now_ms()));
        if (fds[0].revents && wl_display_dispatch(display) < 0) break;
        if (!gone && launcher >= 0 && fds[1].revents) {
            gone = 1;
            fprintf(log, "launcher_gone=%ld\n", now_ms());
        }
    }
    if (!gone) fprintf(log, "launcher_gone=never\n");
    wl_display_disconnect(display);
    return 0;
}
