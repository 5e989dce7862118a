#include "host/sdl_window.h"

#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "machine/vga_rgba.h"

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
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const PictureRect size = InitialWindowSize(usable.w, usable.h);
  screen->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     size.w, size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (screen->window_ == nullptr) {
    *error = SDL_GetError();
    return nullptr;  // the destructor leaves the video subsystem again
  }
  // Black before it is ever shown: the first thing on the screen is never
  // whatever the window's memory held.
  if (SDL_Surface* surface = SDL_GetWindowSurface(screen->window_)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  SDL_ShowWindow(screen->window_);
  SDL_UpdateWindowSurface(screen->window_);

  int refresh_hz = kFallbackRefreshHz;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(screen->window_);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
    refresh_hz = mode.refresh_rate;
  }
  screen->refresh_period_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::microseconds(1000000 / refresh_hz));
  screen->next_refresh_ = std::chrono::steady_clock::now();
  return screen;
}

WindowScreen::~WindowScreen() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowScreen::Step() {
  using namespace std::chrono;
  auto now = steady_clock::now();
  const auto wait = ceil<milliseconds>(next_refresh_ - now).count();
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, int(std::max<int64_t>(wait, 0))) != 0) {
    HandleEvent(event);
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }
  now = steady_clock::now();
  if (now < next_refresh_) return;
  next_refresh_ += refresh_period_;
  if (next_refresh_ < now) next_refresh_ = now + refresh_period_;
  if (whole_ || machine_.vga.ChangeCount() != shown_changes_) Repaint();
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
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
  if (surface == nullptr) return;
  shown_changes_ = machine_.vga.ChangeCount();  // before the scanout: a change during it repaints
  machine_.vga.Scanout(*image_);
  if (!image_->graphics) return;
  const PictureRect target = Letterbox(surface->w, surface->h);
  bool whole = whole_ || image_->width != shown_->width || image_->height != shown_->height ||
               image_->dac != shown_->dac || int(x_map_.size()) != target.w;
  int first = 0, last = image_->height;
  if (!whole && !ChangedRows(first, last)) return;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_Rect band{target.x, target.y, target.w, 0};
  DrawRows(surface, target, first, last, band);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (band.h > 0) {
    SDL_UpdateWindowSurfaceRects(window_, &band, 1);
  }
  std::swap(image_, shown_);
  whole_ = false;
}

// Scales scanout rows [first, last) into the picture rectangle of the
// window surface; `band` receives the window rows that were written.
void WindowScreen::DrawRows(SDL_Surface* surface, PictureRect target, int first, int last,
                            SDL_Rect& band) {
  const ScanoutImage& image = *image_;
  x_map_.resize(size_t(std::max(target.w, 0)));
  for (int x = 0; x < target.w; ++x) x_map_[x] = int(int64_t(x) * image.width / target.w);
  const std::array<uint32_t, 256> rgb = DacToArgb32(image.dac);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] =
        SDL_MapRGB(surface->format, uint8_t(rgb[i] >> 16), uint8_t(rgb[i] >> 8), uint8_t(rgb[i]));
  }
  const int bytes = surface->format->BytesPerPixel;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  int band_first = -1, band_last = -1, previous_source = -1;
  uint8_t* previous_row = nullptr;
  for (int y = 0; y < target.h; ++y) {
    const int source = int(int64_t(y) * image.height / target.h);
    if (source < first || source >= last) continue;
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + size_t(target.y + y) * surface->pitch +
                   size_t(target.x) * bytes;
    if (source == previous_source) {
      std::memcpy(row, previous_row, size_t(target.w) * bytes);
    } else {
      const uint8_t* src = &image.pixels[size_t(source) * image.width];
      for (int x = 0; x < target.w; ++x) {
        const uint32_t c = colours[src[x_map_[x]]];
        switch (bytes) {
          case 4:
            reinterpret_cast<uint32_t*>(row)[x] = c;
            break;
          case 2:
            reinterpret_cast<uint16_t*>(row)[x] = uint16_t(c);
            break;
          default:
            std::memcpy(row + size_t(x) * bytes, &c, size_t(bytes));  // little-endian hosts
            break;
        }
      }
    }
    previous_source = source;
    previous_row = row;
    if (band_first < 0) band_first = target.y + y;
    band_last = target.y + y;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (band_first >= 0) {
    band.y = band_first;
    band.h = band_last - band_first + 1;
  }
}

}  // namespace palomire
