#pragma once

// The page around the web host: every call into its JavaScript goes through
// these (page_calls.cpp, compiled with Emscripten; a native test brings a
// page of its own).
namespace palomire::page {

// How long a yield lasts, as the page is told.
enum YieldUntil : int {
  kNextRefresh = 0,  // the page's next display refresh, where it paints
  kWoken = 1,        // held: until the page changes something
  kSoon = 2,         // running ahead: only long enough for the page to answer
};

// The page's clock, performance.now(), in milliseconds.
double NowMs();
// The program set a graphics mode, or the text mode.
void VideoModeSet(bool graphics);
// Every stop of the program: a presentation, or a frame's end. `next` is
// what the controls decided there (PlaybackNext).
void Stopped(bool frame_end, int pass, int frame, int chunk, int type, double ticks,
             double presentation, int next);
// Gives the page's thread back to the browser until the page wakes the
// program again (`until`; at the next refresh, the first one at least
// `delay_ms` from now).
void YieldToBrowser(YieldUntil until, double delay_ms);

}  // namespace palomire::page
