// Another program on a Wayland compositor, as a launcher is: a window that, once the compositor
// has given it the keyboard, asks for an activation token and prints it ("token <token>"). Then
// it reports each change of its own state: "active" or "inactive" as the compositor configures
// the window, "keyboard enter" or "keyboard leave", and the seat's "capabilities <bits>". Runs
// until killed.
#define _GNU_SOURCE
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

// Size of the one buffer the window shows. white_buffer uses four bytes a pixel, so 320 × 240
// gives a 1280-byte stride and 307200 bytes in all.
enum { WIDTH = 320, HEIGHT = 240 };

static struct wl_compositor *compositor;
static struct wl_shm *shm;
static struct wl_seat *seat;
static struct xdg_wm_base *wm_base;
static struct xdg_activation_v1 *activation;
static struct wl_surface *surface;
static struct wl_keyboard *keyboard;
// The serial of the most recent keyboard enter. have_enter_serial is a separate flag, so no serial
// value has to stand for "none yet".
static uint32_t enter_serial;
static int have_enter_serial;
// -1 means no toplevel configure has arrived yet. The first configure yields 0 or 1, which always
// differs from -1, so the first state is always printed.
static int activated = -1;
// Set when the request is sent and never cleared. At most one token is asked for, however often
// focus comes and goes.
static int token_asked;

// Setup failures and a lost connection both end here, with status 2 and the reason on stderr.
_Noreturn static void fail(const char *what)
{
    fprintf(stderr, "activation_token_client: %s\n", what);
    exit(2);
}

// The compositor answers the commit with this event. The printed line is what a reader of the
// output waits for, and the token object is destroyed once its text is out.
static void token_done(void *data, struct xdg_activation_token_v1 *token, const char *text)
{
    (void)data;
    printf("token %s\n", text);
    xdg_activation_token_v1_destroy(token);
}

static const struct xdg_activation_token_v1_listener token_listener = {.done = token_done};

// The compositor lets a token raise another window only when it comes from the window the user
// is working in: the serial of the keyboard's entry into it.
static void ask_token_when_focused(void)
{
    // Three conditions must all hold: no token asked yet, the last configure showed the window
    // activated, and a keyboard enter serial is known. The focus event and the configure can come
    // in either order, so both handlers call this, and whichever completes the set sends the
    // request.
    if (token_asked || activated != 1 || !have_enter_serial)
        return;
    token_asked = 1;
    struct xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(activation);
    xdg_activation_token_v1_add_listener(token, &token_listener, NULL);
    // The serial ties the request to that keyboard entry on this seat, and the surface names the
    // window that asks.
    xdg_activation_token_v1_set_serial(token, enter_serial, seat);
    xdg_activation_token_v1_set_surface(token, surface);
    // Only the commit sends the request. The token comes back later as the done event, during
    // dispatch.
    xdg_activation_token_v1_commit(token);
}

static void keyboard_keymap(void *data, struct wl_keyboard *k, uint32_t format, int32_t fd,
                            uint32_t size)
{
    (void)data, (void)k, (void)format, (void)size;
    // The keymap is not read, but the descriptor arrives with every keymap event, so it is closed
    // at once rather than kept open.
    close(fd);
}

static void keyboard_enter(void *data, struct wl_keyboard *k, uint32_t serial, struct wl_surface *s,
                           struct wl_array *keys)
{
    (void)data, (void)k, (void)s, (void)keys;
    // A later enter overwrites an earlier serial. Once the token has been asked for, the stored
    // serial is no longer read.
    enter_serial = serial;
    have_enter_serial = 1;
    printf("keyboard enter\n");
    ask_token_when_focused();
}

static void keyboard_leave(void *data, struct wl_keyboard *k, uint32_t serial, struct wl_surface *s)
{
    (void)data, (void)k, (void)serial, (void)s;
    // Leave only prints. The stored serial and the activated state stay as they were.
    printf("keyboard leave\n");
}

// The remaining keyboard and seat events are ignored. Their slots are still filled so that every
// event the compositor sends has a function to land in.
static void keyboard_key(void *data, struct wl_keyboard *k, uint32_t serial, uint32_t time,
                         uint32_t key, uint32_t state)
{
    (void)data, (void)k, (void)serial, (void)time, (void)key, (void)state;
}

static void keyboard_modifiers(void *data, struct wl_keyboard *k, uint32_t serial,
                               uint32_t depressed, uint32_t latched, uint32_t locked,
                               uint32_t group)
{
    (void)data, (void)k, (void)serial, (void)depressed, (void)latched, (void)locked, (void)group;
}

static void keyboard_repeat(void *data, struct wl_keyboard *k, int32_t rate, int32_t delay)
{
    (void)data, (void)k, (void)rate, (void)delay;
}

static const struct wl_keyboard_listener keyboard_listener = {
    .keymap = keyboard_keymap,
    .enter = keyboard_enter,
    .leave = keyboard_leave,
    .key = keyboard_key,
    .modifiers = keyboard_modifiers,
    .repeat_info = keyboard_repeat,
};

static void seat_capabilities(void *data, struct wl_seat *s, uint32_t capabilities)
{
    (void)data;
    printf("capabilities %u\n", capabilities);
    // Capabilities may be sent again. The !keyboard test asks for a keyboard only the first time
    // the bit is seen, and a later event without the bit does not release it.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard) {
        keyboard = wl_seat_get_keyboard(s);
        wl_keyboard_add_listener(keyboard, &keyboard_listener, NULL);
    }
}

static void seat_name(void *data, struct wl_seat *s, const char *name)
{
    (void)data, (void)s, (void)name;
}

static const struct wl_seat_listener seat_listener
    = {.capabilities = seat_capabilities, .name = seat_name};

static void wm_base_ping(void *data, struct xdg_wm_base *base, uint32_t serial)
{
    (void)data;
    // Answering each ping with its serial keeps the compositor from treating the window as
    // unresponsive.
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {.ping = wm_base_ping};

static void registry_global(void *data, struct wl_registry *registry, uint32_t name,
                            const char *interface, uint32_t version)
{
    (void)data, (void)version;
    // Binds each global at a fixed version, regardless of the advertised one. A second
    // announcement of the compositor, shm, wm_base or activation rebinds and overwrites the
    // pointer; only the seat is taken once.
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        // Only the first seat is kept. Its keyboard supplies the serial, and the token request
        // names this same seat.
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 5);
        wl_seat_add_listener(seat, &seat_listener, NULL);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    } else if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void registry_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener
    = {.global = registry_global, .global_remove = registry_remove};

static void xdg_surface_configure(void *data, struct xdg_surface *xdg_surface, uint32_t serial)
{
    (void)data;
    // Every configure is acknowledged with its serial. The first one, received during the second
    // roundtrip in main, must be acked before a buffer may be attached.
    xdg_surface_ack_configure(xdg_surface, serial);
}

static const struct xdg_surface_listener xdg_surface_listener
    = {.configure = xdg_surface_configure};

static void toplevel_configure(void *data, struct xdg_toplevel *toplevel, int32_t width,
                               int32_t height, struct wl_array *states)
{
    (void)data, (void)toplevel, (void)width, (void)height;
    // Only the activated state is read; width and height are ignored because the buffer size is
    // fixed. For example, states [maximized, activated] give 1, and an empty array gives 0.
    int now = 0;
    const uint32_t *state;
    wl_array_for_each(state, states)
    {
        if (*state == XDG_TOPLEVEL_STATE_ACTIVATED)
            now = 1;
    }
    // Prints only on a change, so repeated configures with the same state print nothing. A change
    // to active may be the last condition the token request was waiting for.
    if (now != activated) {
        activated = now;
        printf("%s\n", now ? "active" : "inactive");
        ask_token_when_focused();
    }
}

static void toplevel_close(void *data, struct xdg_toplevel *toplevel)
{
    (void)data, (void)toplevel;
}

static const struct xdg_toplevel_listener toplevel_listener
    = {.configure = toplevel_configure, .close = toplevel_close};

// Creates an anonymous memory file and sizes it to one frame. It fills the frame with 0xff bytes,
// which is white in XRGB8888, then wraps it in a single buffer. The pool and the descriptor are
// released before returning, and only the buffer is kept.
static struct wl_buffer *white_buffer(void)
{
    const int stride = WIDTH * 4;
    const int size = stride * HEIGHT;
    const int fd = memfd_create("activation-token-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) < 0)
        fail("no shared memory");
    void *pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        fail("no shared memory");
    // The mapping is needed only to write the pixels. The compositor reads the same memory through
    // the file.
    memset(pixels, 0xff, size);
    munmap(pixels, size);
    struct wl_shm_pool *pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer *buffer
        = wl_shm_pool_create_buffer(pool, 0, WIDTH, HEIGHT, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

int main(void)
{
    // Line buffering pushes each printed line out as it is written, even into a pipe. A test
    // reading the output then sees each state change when it happens.
    setvbuf(stdout, NULL, _IOLBF, 0);
    struct wl_display *display = wl_display_connect(NULL);
    if (!display)
        fail("no compositor");
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    // Waits until the globals announced so far have been bound, so the checks below see them. The
    // seat's capabilities may arrive only in later dispatches.
    wl_display_roundtrip(display);
    if (!compositor || !shm || !seat || !wm_base)
        fail("the compositor lacks a basic interface");
    if (!activation)
        fail("the compositor has no xdg_activation_v1");

    surface = wl_compositor_create_surface(compositor);
    struct xdg_surface *xdg_surface = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg_surface, &xdg_surface_listener, NULL);
    struct xdg_toplevel *toplevel = xdg_surface_get_toplevel(xdg_surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "other");
    // This first commit carries no buffer. It asks for the initial configure, which the following
    // roundtrip receives and acknowledges.
    wl_surface_commit(surface);
    wl_display_roundtrip(display);
    // The buffer is attached only after that acknowledgement, and this commit maps the window.
    wl_surface_attach(surface, white_buffer(), 0, 0);
    wl_surface_commit(surface);

    // Runs all listeners until wl_display_dispatch returns -1, which happens only when the
    // connection fails.
    while (wl_display_dispatch(display) != -1) { }
    fail("the compositor went away");
}
