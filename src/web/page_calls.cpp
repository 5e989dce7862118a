#include "web/page_calls.h"

#include <emscripten.h>

namespace {

// clang-format off
// The page's handlers, looked up on the module object when the event comes.
EM_JS(void, NotifyVideoMode, (int graphics), {
  if (Module["onVideoMode"]) Module["onVideoMode"](graphics !== 0);
});
EM_JS(void, NotifyStop, (int frame_end, int pass, int frame, int chunk, int type, double ticks,
                         double presentation, int next), {
  if (Module["onStop"]) {
    Module["onStop"](frame_end !== 0, pass, frame, chunk, type, ticks, presentation, next);
  }
});
EM_ASYNC_JS(void, AwaitBrowser, (int until, double delay_ms), {
  await Module["yieldToBrowser"](until, delay_ms);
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

void Stopped(bool frame_end, int pass, int frame, int chunk, int type, double ticks,
             double presentation, int next) {
  NotifyStop(frame_end ? 1 : 0, pass, frame, chunk, type, ticks, presentation, next);
}

void YieldToBrowser(YieldUntil until, double delay_ms) {
  AwaitBrowser(int(until), delay_ms);
}

}  // namespace palomire::page
