#include "host/sdl_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "host/next_look.h"
#include "host/surface_drawing.h"
#include "machine/machine.h"

namespace palomire {

namespace {

constexpr int kFallbackRefreshHz = 60;  // when the display does not say (Xvfb)

bool IsModifierOnly(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

// Alt+Enter and F11 belong to the window, not to the program: the BIOS
// keyboard status call the player uses never reports such extended keys.
bool IsFullscreenToggle(const SDL_Keysym& key) {
  if (key.sym == SDLK_F11) return true;
  return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
}

}  // namespace

WindowScreen::WindowScreen(Machine& machine)
    : machine_(machine),
      image_(std::make_unique<ScanoutImage>()),
      shown_(std::make_unique<ScanoutImage>()) {}

std::unique_ptr<WindowScreen> WindowScreen::Open(Machine& machine, const std::string& title,
                                                 const std::string& drivers, std::string* error) {
  // A hint refused is one the user set in the environment, which wins.
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  // On X11 the window surface goes straight through the driver (shared
  // memory or plain images). SDL would otherwise back it with a GL renderer
  // texture, which loads the whole GL stack (tens of megabytes). Drivers
  // without a surface of their own (Wayland) need that texture.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  std::unique_ptr<WindowScreen> screen(new WindowScreen(machine));
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
    usable = SDL_Rect{0, 0, 640, 480};  // the display does not say: the smallest window
  }
  const PictureRect size = InitialWindowSize(usable.w, usable.h);
  screen->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     size.w, size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (screen->window_ == nullptr) {
    *error = SDL_GetError();
    return nullptr;  // the destructor leaves the video subsystem again
  }
  // Black before it is ever shown: the first thing on the screen is never
  // whatever the window's memory held. A window that cannot be painted is no
  // place for the picture.
  SDL_Surface* surface = SDL_GetWindowSurface(screen->window_);
  if (surface == nullptr ||
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  SDL_ShowWindow(screen->window_);
  if (SDL_UpdateWindowSurface(screen->window_) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }

  int refresh_hz = kFallbackRefreshHz;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(screen->window_);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_hz = mode.refresh_rate;
  }
  screen->refresh_period_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::microseconds(1000000 / refresh_hz));
  screen->next_refresh_ = std::chrono::steady_clock::now();
  screen->events_ = SdlEventWait(screen->window_);
  return screen;
}

WindowScreen::~WindowScreen() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowScreen::Step() {
  using namespace std::chrono;
  // A picture waiting to be shown is painted at the next refresh; with none,
  // the loop sleeps until the program can present again.
  const bool waiting = whole_ || machine_.vga.ChangeCount() != shown_changes_;
  const auto look =
      waiting ? next_refresh_
              : std::max(next_refresh_, NextLook(machine_, steady_clock::now() + refresh_period_));
  SDL_Event event;
  if (events_.Next(&event, PollTimeoutMs(look))) {
    HandleEvent(event);
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }
  const auto now = steady_clock::now();
  if (now < next_refresh_) return;
  if (!whole_ && machine_.vga.ChangeCount() == shown_changes_) return;
  Repaint();
  next_refresh_ = now + refresh_period_;
}

void WindowScreen::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      machine_.RequestBreak(0);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        machine_.RequestBreak(0);
      } else {
        whole_ = true;  // exposed, resized, restored: paint everything again
      }
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat) break;
      if (IsFullscreenToggle(event.key.keysym)) {
        ToggleFullscreen();
      } else if (!IsModifierOnly(event.key.keysym.sym)) {
        const SDL_Keycode sym = event.key.keysym.sym;
        machine_.keyboard.Push({uint8_t(event.key.keysym.scancode), uint8_t(sym < 128 ? sym : 0)});
      }
      break;
    default:
      break;
  }
}

void WindowScreen::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Report(SdlCall::kSetWindowFullscreen);
  }
  whole_ = true;
}

// Rows [first, last) of the new scanout that differ from what is shown.
bool WindowScreen::ChangedRows(int& first, int& last) const {
  const size_t width = size_t(image_->width);
  auto row_differs = [&](int y) {
    return std::memcmp(&image_->pixels[y * width], &shown_->pixels[y * width], width) != 0;
  };
  first = 0;
  while (first < image_->height && !row_differs(first)) ++first;
  if (first == image_->height) return false;
  last = image_->height;
  while (!row_differs(last - 1)) --last;
  return true;
}

void WindowScreen::Repaint() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    Report(SdlCall::kGetWindowSurface);
    return;  // again at the next refresh
  }
  shown_changes_ = machine_.vga.ChangeCount();  // before the scanout: a change during it repaints
  machine_.vga.Scanout(*image_);
  if (!image_->graphics) return;
  const PictureRect target = Letterbox(surface->w, surface->h);
  bool whole = whole_ || image_->width != shown_->width || image_->height != shown_->height ||
               image_->dac != shown_->dac || int(x_map_.size()) != target.w;
  int first = 0, last = image_->height;
  if (!whole && !ChangedRows(first, last)) return;
  // A frame that cannot be painted is skipped; the next one paints the whole
  // window.
  whole_ = true;
  if (whole && SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) != 0) {
    Report(SdlCall::kFillRect);
    return;
  }
  SDL_Rect band{target.x, target.y, target.w, 0};
  if (!DrawScanoutRows(surface, *image_, target, first, last, x_map_, band)) {
    Report(SdlCall::kLockSurface);
    return;
  }
  if (whole ? SDL_UpdateWindowSurface(window_) != 0
            : band.h > 0 && SDL_UpdateWindowSurfaceRects(window_, &band, 1) != 0) {
    Report(SdlCall::kUpdateWindowSurface);
    return;
  }
  std::swap(image_, shown_);
  whole_ = false;
}

void WindowScreen::Report(SdlCall call) {
  static constexpr const char* kNames[] = {"SDL_GetWindowSurface", "SDL_FillRect",
                                           "SDL_LockSurface", "SDL_UpdateWindowSurface",
                                           "SDL_SetWindowFullscreen"};
  static_assert(std::size(kNames) == unsigned(SdlCall::kSetWindowFullscreen) + 1);
  const unsigned bit = 1u << unsigned(call);
  if ((reported_ & bit) != 0) return;  // once: not at every refresh
  reported_ |= bit;
  std::fprintf(stderr, "palomire: %s: %s\n", kNames[unsigned(call)], SDL_GetError());
}

}  // namespace palomire
