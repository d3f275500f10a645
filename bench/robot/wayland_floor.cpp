// The floor for the game on Wayland: the least a Wayland client can do to
// show a go signal and time a key. No toolkit: wl_shm buffers drawn once,
// an xdg_shell toplevel of the game's client size with BOX in BOX's place.
// Each game is a new toplevel, as each of the robot's games is a new Form1:
// BOX red, then green at a random moment (attached, damaged and committed at
// once, with no wait for a frame callback), and the first key press after
// that ends the game, its time taken as the event is handled.
//
// It plays for robot_bench --sitting, one line at a time on stdin and
// stdout (see robot_bench.cpp): "play LIGHT" is answered with "window 0"
// once the toplevel has the keyboard; "watching" starts the game, which
// ends with a "game ..." line of steady_clock times. When weston gives
// presentation feedback on CLOCK_MONOTONIC, the green frame's presentation
// time is on that line too.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <random>
#include <string>

#include "display/colors.h"
#include "presentation-time-client-protocol.h"
#include "window/color_rule.h"
#include "window/form_layout.h"
#include "xdg-shell-client-protocol.h"

namespace zapwit {
namespace {

using Steady = std::chrono::steady_clock;

long long Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             Steady::now().time_since_epoch())
      .count();
}

constexpr PixelRect kSize = {0, 0, TwipsToPixels(kClientWidth),
                             TwipsToPixels(kClientHeight)};
constexpr PixelRect kBoxPixels = ToPixels(kBox);

std::uint32_t Argb(ColorWord word) {
  const ResolvedColor c = Resolve(word);
  return 0xFF000000u | (std::uint32_t{c.red} << 16) |
         (std::uint32_t{c.green} << 8) | c.blue;
}

struct Client {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* shell = nullptr;
  wl_seat* seat = nullptr;
  wl_keyboard* keyboard = nullptr;
  wp_presentation* presentation = nullptr;
  clockid_t presentation_clock = CLOCK_REALTIME;
  wl_buffer* red = nullptr;
  wl_buffer* green = nullptr;

  // The current game's window and what has happened in it.
  wl_surface* surface = nullptr;
  xdg_surface* shell_surface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  bool configured = false, focused = false, going = false;
  long long key_arrived = 0, presented = -1;
};

// A buffer of the client size, the form's grey with BOX in `box`.
wl_buffer* MakeBuffer(Client& c, ColorWord box) {
  const int stride = kSize.width * 4;
  const int bytes = stride * kSize.height;
  const int fd = memfd_create("zapwit-floor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, bytes) != 0) return nullptr;
  void* data = mmap(nullptr, static_cast<std::size_t>(bytes),
                    PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  auto* pixels = static_cast<std::uint32_t*>(data);
  for (int y = 0; y < kSize.height; ++y) {
    for (int x = 0; x < kSize.width; ++x) {
      const bool in_box = x >= kBoxPixels.left && y >= kBoxPixels.top &&
                          x < kBoxPixels.left + kBoxPixels.width &&
                          y < kBoxPixels.top + kBoxPixels.height;
      pixels[y * kSize.width + x] = in_box ? Argb(box) : 0xFFF0F0F0u;
    }
  }
  munmap(data, static_cast<std::size_t>(bytes));
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, bytes);
  wl_buffer* buffer = wl_shm_pool_create_buffer(
      pool, 0, kSize.width, kSize.height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

// --- listeners -------------------------------------------------------

void Ping(void* /*data*/, xdg_wm_base* shell, std::uint32_t serial) {
  xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener kShellListener = {Ping};

void Configure(void* data, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<Client*>(data)->configured = true;
}
const xdg_surface_listener kSurfaceListener = {Configure};

void ToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t,
                       wl_array*) {}
void ToplevelClose(void*, xdg_toplevel*) {}
void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {
    ToplevelConfigure, ToplevelClose, ToplevelBounds, ToplevelCapabilities};

void Keymap(void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) {
  close(fd);  // any key will do: no keymap needed
}
// The listeners' types are libwayland's: `surface` cannot be const.
// cppcheck-suppress [constParameter,constParameterCallback]
void Enter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
           wl_array*) {
  auto* c = static_cast<Client*>(data);
  if (surface == c->surface) c->focused = true;
}
// cppcheck-suppress [constParameter,constParameterCallback]
void Leave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
  auto* c = static_cast<Client*>(data);
  if (surface == c->surface) c->focused = false;
}
void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t,
         std::uint32_t, std::uint32_t state) {
  const long long now = Now();
  auto* c = static_cast<Client*>(data);
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED && c->going && c->key_arrived == 0) {
    c->key_arrived = now;
  }
}
void Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t,
               std::uint32_t, std::uint32_t, std::uint32_t) {}
void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener kKeyboardListener = {Keymap, Enter, Leave, Key,
                                                Modifiers, RepeatInfo};

void Capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
  auto* c = static_cast<Client*>(data);
  if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && c->keyboard == nullptr) {
    c->keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(c->keyboard, &kKeyboardListener, c);
  }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {Capabilities, SeatName};

void ClockId(void* data, wp_presentation*, std::uint32_t clock) {
  static_cast<Client*>(data)->presentation_clock = static_cast<clockid_t>(clock);
}
const wp_presentation_listener kPresentationListener = {ClockId};

void SyncOutput(void*, struct wp_presentation_feedback*, wl_output*) {}
void Presented(void* data, struct wp_presentation_feedback* feedback,
               std::uint32_t sec_hi, std::uint32_t sec_lo, std::uint32_t nsec,
               std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
  auto* c = static_cast<Client*>(data);
  const long long sec = (static_cast<long long>(sec_hi) << 32) | sec_lo;
  const long long at = sec * 1000000000LL + nsec;
  if (c->presentation_clock == CLOCK_MONOTONIC) {
    c->presented = at;
  } else if (c->presentation_clock == CLOCK_MONOTONIC_RAW) {
    // weston's x11 backend reports on the raw clock: moved onto ours.
    timespec raw{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &raw);
    const long long now = Now();
    c->presented = at - (raw.tv_sec * 1000000000LL + raw.tv_nsec) + now;
  }
  wp_presentation_feedback_destroy(feedback);
}
void Discarded(void*, struct wp_presentation_feedback* feedback) {
  wp_presentation_feedback_destroy(feedback);
}
const wp_presentation_feedback_listener kFeedbackListener = {
    SyncOutput, Presented, Discarded};

void Global(void* data, wl_registry* registry, std::uint32_t name,
            const char* interface, std::uint32_t /*version*/) {
  auto* c = static_cast<Client*>(data);
  const auto is = [&](const wl_interface& i) {
    return std::strcmp(interface, i.name) == 0;
  };
  if (is(wl_compositor_interface)) {
    c->compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (is(wl_shm_interface)) {
    c->shm = static_cast<wl_shm*>(
        wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (is(xdg_wm_base_interface)) {
    c->shell = static_cast<xdg_wm_base*>(
        wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(c->shell, &kShellListener, c);
  } else if (is(wl_seat_interface) && c->seat == nullptr) {
    c->seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, 1));
    wl_seat_add_listener(c->seat, &kSeatListener, c);
  } else if (is(wp_presentation_interface)) {
    c->presentation = static_cast<wp_presentation*>(
        wl_registry_bind(registry, name, &wp_presentation_interface, 1));
    wp_presentation_add_listener(c->presentation, &kPresentationListener, c);
  }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// --- the games -------------------------------------------------------

// Handles what the compositor has sent, waiting for it until `deadline`
// (steady_clock ns) at the latest; false once the connection is gone.
bool Dispatch(Client& c, long long deadline) {
  while (wl_display_prepare_read(c.display) != 0) {
    if (wl_display_dispatch_pending(c.display) < 0) return false;
  }
  if (wl_display_flush(c.display) < 0) {
    wl_display_cancel_read(c.display);
    return false;
  }
  const long long wait = deadline - Now();
  pollfd fd{wl_display_get_fd(c.display), POLLIN, 0};
  const int ready =
      poll(&fd, 1, wait <= 0 ? 0 : static_cast<int>(wait / 1000000 + 1));
  if (ready > 0) {
    if (wl_display_read_events(c.display) < 0) return false;
  } else {
    wl_display_cancel_read(c.display);
  }
  return wl_display_dispatch_pending(c.display) >= 0;
}

void OpenWindow(Client& c) {
  c.configured = c.focused = c.going = false;
  c.key_arrived = 0;
  c.presented = -1;
  c.surface = wl_compositor_create_surface(c.compositor);
  c.shell_surface = xdg_wm_base_get_xdg_surface(c.shell, c.surface);
  xdg_surface_add_listener(c.shell_surface, &kSurfaceListener, &c);
  c.toplevel = xdg_surface_get_toplevel(c.shell_surface);
  xdg_toplevel_add_listener(c.toplevel, &kToplevelListener, &c);
  xdg_toplevel_set_title(c.toplevel, "ZAPWIT TEST floor");
  xdg_toplevel_set_min_size(c.toplevel, kSize.width, kSize.height);
  xdg_toplevel_set_max_size(c.toplevel, kSize.width, kSize.height);
  wl_surface_commit(c.surface);
}

void CloseWindow(Client& c) {
  xdg_toplevel_destroy(c.toplevel);
  xdg_surface_destroy(c.shell_surface);
  wl_surface_destroy(c.surface);
  wl_display_roundtrip(c.display);
}

// One game: the window up and focused, then "window 0", then after the
// robot's "watching", green at a random moment and the first key after it.
bool Play(Client& c, std::mt19937& random) {
  constexpr long long kPatience = 15'000'000'000LL;
  OpenWindow(c);
  long long give_up = Now() + kPatience;
  while (!c.configured) {
    if (!Dispatch(c, give_up) || Now() > give_up) return false;
  }
  wl_surface_attach(c.surface, c.red, 0, 0);
  wl_surface_damage(c.surface, 0, 0, kSize.width, kSize.height);
  wl_surface_commit(c.surface);
  while (!c.focused) {
    if (!Dispatch(c, give_up) || Now() > give_up) return false;
  }
  std::printf("window 0\n");
  std::fflush(stdout);
  std::string line;
  if (!std::getline(std::cin, line) || line != "watching") return false;

  // As LIGHT's wait, at any point of the compositor's frame.
  std::uniform_int_distribution<long long> wait(500'000'000LL, 1'500'000'000LL);
  const long long due = Now() + wait(random);
  while (Now() < due) {
    if (!Dispatch(c, due)) return false;
  }
  const long long go_read = Now();
  c.going = true;
  wl_surface_attach(c.surface, c.green, 0, 0);
  wl_surface_damage(c.surface, kBoxPixels.left, kBoxPixels.top,
                    kBoxPixels.width, kBoxPixels.height);
  if (c.presentation != nullptr) {
    wp_presentation_feedback_add_listener(
        wp_presentation_feedback(c.presentation, c.surface), &kFeedbackListener, &c);
  }
  wl_surface_commit(c.surface);
  wl_display_flush(c.display);
  const long long go_frame = Now();

  give_up = Now() + kPatience;
  while (c.key_arrived == 0) {
    if (!Dispatch(c, give_up) || Now() > give_up) break;
  }
  const bool done = c.key_arrived != 0;
  // The presentation feedback may come after the key.
  while (done && c.presentation != nullptr && c.presented < 0 &&
         Now() < give_up) {
    if (!Dispatch(c, Now() + 100'000'000LL)) break;
  }
  // The floor's key is read as it is handled: arrival and reading are one.
  std::printf("game LIGHT %lld %lld %lld %lld %lld -1 %s\n", go_read, go_frame,
              c.key_arrived, c.key_arrived, c.presented, done ? "done" : "lost");
  std::fflush(stdout);
  CloseWindow(c);
  return true;
}

}  // namespace
}  // namespace zapwit

int main(int argc, char** /*argv*/) {
  using namespace zapwit;
  if (argc != 1) {
    std::fprintf(stderr, "usage: wayland_floor   (spoken to by robot_bench --sitting)\n");
    return 2;
  }
  Client c;
  c.display = wl_display_connect(nullptr);
  if (c.display == nullptr) {
    std::fprintf(stderr, "wayland_floor: no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(c.display);
  wl_registry_add_listener(registry, &kRegistryListener, &c);
  wl_display_roundtrip(c.display);
  wl_display_roundtrip(c.display);
  if (c.compositor == nullptr || c.shm == nullptr || c.shell == nullptr ||
      c.keyboard == nullptr) {
    std::fprintf(stderr, "wayland_floor: the compositor lacks wl_shm, xdg_wm_base or a keyboard\n");
    return 1;
  }
  c.red = MakeBuffer(c, kRed);
  c.green = MakeBuffer(c, kGreen);
  if (c.red == nullptr || c.green == nullptr) return 1;
  std::mt19937 random(20261213);
  for (std::string line; std::getline(std::cin, line);) {
    if (line == "quit") break;
    if (line.starts_with("play") && !Play(c, random)) {
      std::fprintf(stderr, "wayland_floor: a game could not be played\n");
      return 1;
    }
  }
  wl_display_disconnect(c.display);
  return 0;
}
