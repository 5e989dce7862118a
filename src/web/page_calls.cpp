#include "web/page_calls.h"

#include <emscripten.h>

namespace {

// clang-format off
// The page's handlers, looked up on the module object when the event comes.
EM_JS(void, NotifyVideoMode, (int graphics), {
  if (Module["onVideoMode"]) Module["onVideoMode"](graphics !== 0);
});
EM_JS(void, NotifyStop, (int frame_end, int pass, int frame, int chunk, int type, double ticks,
                         double presentation), {
  if (Module["onStop"]) {
    Module["onStop"]({frameEnd: frame_end !== 0, pass, frame, chunk, type, ticks, presentation});
  }
});
EM_ASYNC_JS(void, AwaitBrowser, (const char* until, double delay_ms), {
  await Module["yieldToBrowser"](UTF8ToString(until), delay_ms);
});
// clang-format on

}  // namespace

namespace palomire::page {

double NowMs() {
  return emscripten_get_now();
}

void VideoModeSet(bool graphics) {
  NotifyVideoMode(graphics ? 1 : 0);
}

// The page has no use for what the controls decided at the stop.
void Stopped(bool frame_end, int pass, int frame, int chunk, int type, double ticks,
             double presentation, int /*next*/) {
  NotifyStop(frame_end ? 1 : 0, pass, frame, chunk, type, ticks, presentation);
}

// The page hears how long it yields by name.
void YieldToBrowser(YieldUntil until, double delay_ms) {
  switch (until) {
    case kNextRefresh:
      AwaitBrowser("next-refresh", delay_ms);
      return;
    case kWoken:
      AwaitBrowser("woken", delay_ms);
      return;
    case kSoon:
      AwaitBrowser("soon", delay_ms);
      return;
  }
}

}  // namespace palomire::page
