#include "host/sdl_window.h"

#include <SDL.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "host/text_output.h"
#include "machine/bios.h"
#include "machine/machine.h"
#include "machine/realtime_timer.h"
#include "player/player_main.h"

namespace palomire {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int signal) {
  g_signal = signal;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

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

// The largest 4:3 rectangle that fits the window, centred.
SDL_Rect Letterbox(int width, int height) {
  int w = width;
  int h = width * 3 / 4;
  if (h > height) {
    h = height;
    w = height * 4 / 3;
  }
  return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

class Window {
 public:
  bool Open(const std::string& title, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    int width = 640, height = 480;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w >= 1200 && mode.h >= 900) {
      width = 960;
      height = 720;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
      *error = SDL_GetError();
      return false;
    }
    return true;
  }

  ~Window() {
    if (picture_ != nullptr) SDL_FreeSurface(picture_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Show(const ScanoutImage& image) {
    if (picture_ == nullptr || picture_->w != image.width || picture_->h != image.height) {
      if (picture_ != nullptr) SDL_FreeSurface(picture_);
      picture_ = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32,
                                                SDL_PIXELFORMAT_XRGB8888);
      if (picture_ == nullptr) return;
    }
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
      auto widen = [](uint8_t v) { return uint32_t(v << 2 | v >> 4); };
      colours[i] = widen(image.dac[3 * i]) << 16 | widen(image.dac[3 * i + 1]) << 8 |
                   widen(image.dac[3 * i + 2]);
    }
    SDL_LockSurface(picture_);
    for (int y = 0; y < image.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture_->pixels) +
                                              size_t(y) * picture_->pitch);
      const uint8_t* src = &image.pixels[size_t(y) * image.width];
      for (int x = 0; x < image.width; ++x) row[x] = colours[src[x]];
    }
    SDL_UnlockSurface(picture_);
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr) return;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Rect target = Letterbox(screen->w, screen->h);
    SDL_BlitScaled(picture_, nullptr, screen, &target);
    SDL_UpdateWindowSurface(window_);
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Surface* picture_ = nullptr;
};

}  // namespace

void WindowHost::VideoModeSet(uint8_t mode) {
  graphics_wanted_.store(mode != Bios::kTextMode3, std::memory_order_release);
}

int WindowHost::Run(const std::vector<std::string>& args) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C is ours, not an SDL quit event
  InstallSignalHandlers();
  Machine machine(TimeMode::kReal);
  machine.SetObserver(this);
  RealtimeTimer timer(machine);
  std::atomic<bool> done{false};
  int status = 0;
  std::thread program([&] {
    status = RunProgram(machine, args);
    done.store(true, std::memory_order_release);
  });

  const std::string title =
      args.empty() ? "PALOMIRE" : std::filesystem::path(args[0]).filename().string();
  std::unique_ptr<Window> window;
  bool window_failed = false;
  std::string error;
  auto image = std::make_unique<ScanoutImage>();
  uint64_t shown = ~uint64_t{0};
  while (!done.load(std::memory_order_acquire)) {
    if (g_signal != 0) machine.RequestBreak(128 + g_signal);
    const bool wanted = graphics_wanted_.load(std::memory_order_acquire);
    if (wanted && !window && !window_failed) {
      window = std::make_unique<Window>();
      if (!window->Open(title, &error)) {
        window.reset();
        window_failed = true;
        machine.RequestBreak(1);
      }
      shown = ~uint64_t{0};
    } else if (!wanted && window) {
      window.reset();
    }
    if (!window) {
      SDL_Delay(5);
      continue;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        machine.RequestBreak(0);
      } else if (event.type == SDL_KEYDOWN && !event.key.repeat &&
                 !IsModifierOnly(event.key.keysym.sym)) {
        const SDL_Keycode sym = event.key.keysym.sym;
        machine.keyboard.Push({uint8_t(event.key.keysym.scancode), uint8_t(sym < 128 ? sym : 0)});
      } else if (event.type == SDL_WINDOWEVENT) {
        shown = ~uint64_t{0};  // resized or exposed: paint again
      }
    }
    const uint64_t changes = machine.vga.ChangeCount();
    if (changes != shown) {
      shown = changes;
      machine.vga.Scanout(*image);
      if (image->graphics) window->Show(*image);
    }
    SDL_Delay(8);
  }
  program.join();
  timer.Stop();
  window.reset();
  std::vector<TextLine> lines = machine.dos.TakeLines();
  if (window_failed) {
    lines.push_back(
        {Dos::kStderr, "palomire: there is no display to show the picture on (" + error + ")"});
  }
  PrintTextLines(lines, machine.bios.TextScreenClears() > 0);
  return status;
}

}  // namespace palomire
