#include "window/sdl_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "controls/playback_text.h"
#include "desktop/next_look.h"
#include "machine/machine.h"
#include "window/bar_drawing.h"
#include "window/surface_drawing.h"

namespace palomire {

namespace {

constexpr int kFallbackRefreshHz = 60;  // when the display does not say (Xvfb)
constexpr auto kBarShownFor = std::chrono::seconds(2);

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

// A key of the keyboard controls.
ControlAction ControlOfKey(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_LEFT:
      return ActionOfKey(0, NamedKey::kLeft);
    case SDLK_RIGHT:
      return ActionOfKey(0, NamedKey::kRight);
    case SDLK_HOME:
      return ActionOfKey(0, NamedKey::kHome);
    case SDLK_BACKSPACE:
      return ActionOfKey(0, NamedKey::kBackspace);
    case SDLK_ESCAPE:
      return ActionOfKey(0, NamedKey::kEscape);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return ActionOfKey(0, NamedKey::kEnter);
    case SDLK_PAGEUP:
      return ActionOfKey(0, NamedKey::kPageUp);
    case SDLK_PAGEDOWN:
      return ActionOfKey(0, NamedKey::kPageDown);
    default:
      break;
  }
  if (key.sym <= 0 || key.sym >= 128) return ControlAction::kNone;
  char typed = char(key.sym);
  if ((key.mod & KMOD_SHIFT) != 0) {
    if (typed == '.') typed = '>';
    if (typed == ',') typed = '<';
  }
  if ((key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return ControlAction::kNone;
  return ActionOfKey(typed);
}

// Whether holding the key down repeats it: steps and seeks do, toggles and
// going to another file not.
bool Repeats(ControlAction action) {
  return action != ControlAction::kTogglePause && action != ControlAction::kToggleInfo &&
         action != ControlAction::kQuit && action != ControlAction::kNextFile &&
         action != ControlAction::kPreviousFile;
}

}  // namespace

WindowScreen::WindowScreen(ScreenHost& host) : host_(host) {}

std::unique_ptr<WindowScreen> WindowScreen::Open(ScreenHost& host, const std::string& title,
                                                 const std::string& drivers, std::string* error) {
  // A hint refused is one the user set in the environment, which wins.
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  // Ctrl+C is the host's, not an SDL quit event (unless the user's environment says otherwise).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
  std::unique_ptr<WindowScreen> screen(new WindowScreen(host));
  screen->machine_ = &host.Shown();
  screen->wake_event_ = SDL_RegisterEvents(1);
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
    usable = SDL_Rect{0, 0, 640, 480};  // the display does not say: the smallest window
  }
  // The picture's shape: the mode is set before the window opens.
  const LinearMode linear = screen->machine_->vga.Linear();
  if (linear.on()) screen->shape_ = WindowShape{linear.width, linear.height, true};
  const PictureRect size = InitialWindowSize(usable.w, usable.h, screen->shape_);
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
  screen->schedule_ =
      RepaintSchedule(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::microseconds(1000000 / refresh_hz)));
  screen->schedule_.Reset(std::chrono::steady_clock::now());
  screen->events_ = SdlEventWait(screen->window_);
  return screen;
}

WindowScreen::~WindowScreen() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowScreen::Step() {
  using namespace std::chrono;
  Machine& shown = host_.Shown();
  if (&shown != machine_) {
    machine_ = &shown;  // a replay reached its target, or another file plays: its picture now
    whole_ = true;
  }
  // Asked first: once playback is held, nothing changes after this.
  const bool held = host_.Held();
  auto now = steady_clock::now();
  if (OverlayDue(now)) bar_dirty_ = true;
  // The bar and the message go when their time is over.
  auto deadline = message_.Until(now);
  if (BarShown() && !info_ && bar_until_ > now) deadline = std::min(deadline, bar_until_);
  const bool waiting = whole_ || bar_dirty_ || diff_.Pending(*machine_);
  SDL_Event event;
  if (events_.Next(&event,
                   PollTimeoutMs(schedule_.Look(host_, *machine_, held, waiting, deadline)))) {
    HandleEvent(event);
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }
  now = steady_clock::now();
  if (!schedule_.Due(now)) return;
  if (OverlayDue(now)) bar_dirty_ = true;
  if (!whole_ && !bar_dirty_ && !diff_.Pending(*machine_)) return;
  Repaint();
  schedule_.Painted(now);
}

bool WindowScreen::OverlayDue(std::chrono::steady_clock::time_point now) {
  const bool bar = BarShown();
  if (bar != bar_on_screen_) return true;
  if (bar) {
    const PlaybackState state = host_.State();
    if (state.frame != bar_state_.frame || state.paused != bar_state_.paused ||
        state.speed_step != bar_state_.speed_step || state.file != bar_state_.file ||
        (info_ && state.ticks != bar_state_.ticks)) {
      return true;
    }
  }
  if (!message_.Shown(now)) return !message_shown_.empty();
  return message_.Text(host_.State(), now) != message_shown_;
}

void WindowScreen::Retitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

void WindowScreen::Wake() {
  SDL_Event event{};
  event.type = wake_event_;
  SDL_PushEvent(&event);  // any thread
}

bool WindowScreen::BarShown() const {
  return info_ || std::chrono::steady_clock::now() < bar_until_;
}

BarLayout WindowScreen::Bar() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // Room for the longest label of this file: its name and "frame N/N".
  const PlaybackState state = bar_state_;
  const std::string longest = FileLabel(state) + " frame " + std::to_string(state.frame_count) +
                              "/" + std::to_string(state.frame_count);
  return LayOutBar(Letterbox(w, h, shape_), int(longest.size()));
}

void WindowScreen::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      host_.Quit(0);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        host_.Quit(0);
      } else {
        whole_ = true;  // exposed, resized, restored: paint everything again
      }
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_MOUSEMOTION:
      HandleMotion(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      HandleClick(event.button);
      break;
    default:
      break;
  }
}

void WindowScreen::HandleKey(const SDL_KeyboardEvent& key) {
  if (IsFullscreenToggle(key.keysym)) {
    if (!key.repeat) ToggleFullscreen();
    return;
  }
  if (IsModifierOnly(key.keysym.sym)) return;
  if (!host_.KeyboardControls()) {
    if (key.repeat) return;
    const SDL_Keycode sym = key.keysym.sym;
    host_.ProgramKey({uint8_t(key.keysym.scancode), uint8_t(sym < 128 ? sym : 0)});
    return;
  }
  const ControlAction action = ControlOfKey(key.keysym);
  if (key.repeat && !Repeats(action)) return;
  Act(action);
}

void WindowScreen::Act(ControlAction action) {
  if (action == ControlAction::kNone) return;
  if (action == ControlAction::kQuit) {
    host_.Quit(0);
    return;
  }
  if (action == ControlAction::kToggleInfo) {
    info_ = !info_;
    bar_dirty_ = true;
  } else {
    host_.Control(action);
  }
  message_.Show(action, std::chrono::steady_clock::now(), info_);
}

void WindowScreen::HandleMotion(int x, int y) {
  // The first position is where the pointer already was (the window opened
  // under it): no move.
  const bool moved = pointer_known_ && (x != pointer_x_ || y != pointer_y_);
  pointer_known_ = true;
  pointer_x_ = x;
  pointer_y_ = y;
  if (!moved) return;
  bar_state_ = host_.State();
  bar_until_ = std::chrono::steady_clock::now() + kBarShownFor;
  const BarLayout bar = Bar();
  const uint32_t hover =
      HitBar(bar, x, y) == BarPart::kSeek ? SeekFrameAt(bar, x, bar_state_.frame_count) : 0;
  if (hover != hover_frame_ || !bar_on_screen_) bar_dirty_ = true;
  hover_frame_ = hover;
}

void WindowScreen::HandleClick(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT) return;
  bar_state_ = host_.State();
  const BarLayout bar = Bar();
  const BarPart part = BarShown() ? HitBar(bar, button.x, button.y) : BarPart::kOutside;
  switch (part) {
    case BarPart::kPlay:
      host_.Control(ControlAction::kTogglePause);
      break;
    case BarPart::kBack:
      host_.Control(ControlAction::kFrameBack);
      break;
    case BarPart::kForward:
      host_.Control(ControlAction::kFrameForward);
      break;
    case BarPart::kSeek:
      host_.SeekInPass(SeekFrameAt(bar, button.x, bar_state_.frame_count));
      break;
    case BarPart::kSpeed:
      // x1, x2, x4, then round to x1/4, x1/2.
      if (bar_state_.speed_step == PlaybackControls::kFastestStep) {
        for (int i = PlaybackControls::kSlowestStep; i < PlaybackControls::kFastestStep; ++i) {
          host_.Control(ControlAction::kSlower);
        }
      } else {
        host_.Control(ControlAction::kFaster);
      }
      break;
    case BarPart::kBar:
      break;
    case BarPart::kOutside: {
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      const PictureRect picture = Letterbox(w, h, shape_);
      if (button.x >= picture.x && button.x < picture.x + picture.w && button.y >= picture.y &&
          button.y < picture.y + picture.h) {
        Act(ControlAction::kTogglePause);
      }
      break;
    }
  }
  if (part != BarPart::kOutside) bar_until_ = std::chrono::steady_clock::now() + kBarShownFor;
  bar_dirty_ = true;
}

void WindowScreen::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Report(SdlCall::kSetWindowFullscreen);
  }
  whole_ = true;
}

void WindowScreen::Repaint() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    Report(SdlCall::kGetWindowSurface);
    return;  // again at the next refresh
  }
  diff_.Take(*machine_);
  const ScanoutImage& image = diff_.image();
  if (!image.graphics) return;
  shape_ = ShapeOf(image);
  const PictureRect target = Letterbox(surface->w, surface->h, shape_);
  const auto now = std::chrono::steady_clock::now();
  const bool bar = BarShown();
  const bool message = message_.Shown(now);
  // Only the bar and the message show the state.
  const PlaybackState state = bar || message ? host_.State() : PlaybackState{};
  if (bar) bar_state_ = state;
  const std::string text = message_.Text(state, now);
  // The bar and the message, and the picture where they were, go in a
  // whole repaint.
  const bool whole = whole_ || bar || bar_on_screen_ || !text.empty() || !message_shown_.empty() ||
                     diff_.NewFormat() || int(x_map_.size()) != target.w;
  int first = 0, last = image.height;
  if (!whole && !diff_.ChangedRows(first, last)) return;
  // A frame that cannot be painted is skipped; the next one paints the whole
  // window.
  whole_ = true;
  if (whole && SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) != 0) {
    Report(SdlCall::kFillRect);
    return;
  }
  SDL_Rect band{target.x, target.y, target.w, 0};
  if (!DrawScanoutRows(surface, image, target, first, last, x_map_, band)) {
    Report(SdlCall::kLockSurface);
    return;
  }
  if (bar && !DrawBar(surface, Bar(), bar_state_, pointer_x_, hover_frame_,
                      info_ ? InfoLine(bar_state_) : std::string())) {
    Report(SdlCall::kFillRect);
    return;
  }
  if (!text.empty() && !DrawMessage(surface, target, text)) {
    Report(SdlCall::kFillRect);
    return;
  }
  bar_on_screen_ = bar;
  message_shown_ = text;
  bar_dirty_ = false;
  if (whole ? SDL_UpdateWindowSurface(window_) != 0
            : band.h > 0 && SDL_UpdateWindowSurfaceRects(window_, &band, 1) != 0) {
    Report(SdlCall::kUpdateWindowSurface);
    return;
  }
  diff_.Shown();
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
