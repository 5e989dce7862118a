/*
 * Paints the control bar, its labels and key messages straight onto an SDL surface, using filled
 * rectangles for everything, glyphs and icons included. Positions come from a finished BarLayout,
 * so nothing here decides where a part of the bar lies. Each drawing function makes one Painter,
 * which remembers whether a fill failed, and returns that result at the end. Later fills cover
 * earlier ones, so backgrounds are painted before what stands on them.
 */
#include "window/bar_drawing.h"

#include <algorithm>

#include "controls/playback_text.h"
#include "window/tiny_font.h"

namespace palomire {

namespace {

constexpr uint32_t kBarColour = 0x202020;
constexpr uint32_t kInkColour = 0xD8D8D8;
constexpr uint32_t kTrackColour = 0x505050;
constexpr uint32_t kPlayedColour = 0xE09030;

// A failed fill clears ok_ for good but does not stop the painting, so callers check once at the
// end.
class Painter {
 public:
  explicit Painter(SDL_Surface* surface) : surface_(surface) {}
  bool ok() const { return ok_; }

  void Fill(int x, int y, int w, int h, uint32_t rgb) {
    // Parts squeezed to nothing by a small picture arrive here with zero or negative sizes and are
    // skipped without counting as a failure.
    if (w <= 0 || h <= 0) return;
    SDL_Rect r{x, y, w, h};
    const uint32_t c =
        SDL_MapRGB(surface_->format, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    if (SDL_FillRect(surface_, &r, c) != 0) ok_ = false;
  }
  void Fill(const PictureRect& r, uint32_t rgb) { Fill(r.x, r.y, r.w, r.h, rgb); }

  // `text` from (x, y), as much as fits in `width` pixels.
  void Text(int x, int y, const std::string& text, int scale, uint32_t rgb, int width) {
    for (char c : text) {
      // Stops before the first glyph that would not fit whole, so a character is never cut in
      // half.
      if ((kGlyphWidth)*scale > width) return;
      const auto& rows = Glyph(c);
      for (int row = 0; row < kGlyphHeight; ++row) {
        for (int col = 0; col < kGlyphWidth; ++col) {
          // The highest of a row's kGlyphWidth bits is its leftmost pixel.
          if ((rows[row] >> (kGlyphWidth - 1 - col)) & 1) {
            Fill(x + col * scale, y + row * scale, scale, scale, rgb);
          }
        }
      }
      x += kGlyphAdvance * scale;
      width -= kGlyphAdvance * scale;
    }
  }

  // A triangle pointing right (or left) in the box (x, y, w, h).
  void Triangle(int x, int y, int w, int h, bool right, uint32_t rgb) {
    for (int row = 0; row < h; ++row) {
      const int half = h / 2;
      // The row's length grows to the full w at the middle and shrinks again. With w and h both 8,
      // half is 4: row 0 gives 0, row 4 gives 8 and row 7 gives 2. The max avoids dividing by zero
      // when h is 1.
      const int reach = w * (half - std::abs(row - half)) / std::max(half, 1);
      Fill(right ? x : x + w - reach, y + row, reach, 1, rgb);
    }
  }

 private:
  SDL_Surface* surface_;
  bool ok_ = true;
};

// A text on its own dark strip, `height` high, standing on the line `bottom`.
void Label(Painter& p, int x, int bottom, int max_right, const std::string& text, int scale) {
  const int pad = 2 * scale;
  // The strip ends at max_right at the latest, and the text is cut to what remains between the
  // pads.
  const int w = std::min(TextWidth(text) * scale + 2 * pad, max_right - x);
  const int h = kGlyphHeight * scale + 2 * pad;
  p.Fill(x, bottom - h, w, h, kBarColour);
  p.Text(x + pad, bottom - h + pad, text, scale, kInkColour, w - 2 * pad);
}

}  // namespace

bool DrawBar(SDL_Surface* surface, const BarLayout& l, const PlaybackState& state, int pointer_x,
             uint32_t hover_frame, const std::string& info) {
  Painter p(surface);
  const int s = l.scale;
  p.Fill(l.bar, kBarColour);
  // Icons in the middle half of their square.
  auto icon_box = [&](const PictureRect& r, int& x, int& y, int& w, int& h) {
    w = r.w / 2;
    h = r.h / 2;
    x = r.x + (r.w - w) / 2;
    y = r.y + (r.h - h) / 2;
  };
  int x, y, w, h;
  icon_box(l.play, x, y, w, h);
  if (state.paused) {
    p.Triangle(x, y, w, h, true, kInkColour);
  } else {
    // Two bars, each a third of the box, with the middle third left open.
    p.Fill(x, y, w / 3, h, kInkColour);
    p.Fill(x + w - w / 3, y, w / 3, h, kInkColour);
  }
  icon_box(l.back, x, y, w, h);
  p.Fill(x, y, std::max(1, w / 5), h, kInkColour);
  p.Triangle(x + w / 4, y, w - w / 4, h, false, kInkColour);
  icon_box(l.forward, x, y, w, h);
  p.Triangle(x, y, w - w / 4, h, true, kInkColour);
  p.Fill(x + w - std::max(1, w / 5), y, std::max(1, w / 5), h, kInkColour);

  // The seek bar: the track, the part played of this pass, a knob.
  const int track_h = std::max(2, l.seek.h / 5);
  const int track_y = l.seek.y + (l.seek.h - track_h) / 2;
  p.Fill(l.seek.x, track_y, l.seek.w, track_h, kTrackColour);
  // A negative frame counts as 0; cast directly, it would become a huge number and fill the whole
  // track.
  const int played = SeekColumn(l, uint32_t(std::max(state.frame, 0)), state.frame_count);
  p.Fill(l.seek.x, track_y, played - l.seek.x, track_h, kPlayedColour);
  // The knob is 2 * s wide and centred on the column where the played part ends.
  p.Fill(played - s, l.seek.y + l.seek.h / 4, 2 * s, l.seek.h / 2, kInkColour);

  const int text_y = l.bar.y + (l.bar.h - kGlyphHeight * s) / 2;
  p.Text(l.speed.x + 4 * s, text_y, SpeedName(state.speed_step), s, kInkColour, l.speed.w);
  p.Text(l.label.x + 2 * s, text_y, FileLabel(state) + " " + FrameLabel(state), s, kInkColour,
         l.label.w - 4 * s);

  const int right = l.bar.x + l.bar.w;
  if (!info.empty()) Label(p, l.bar.x, l.bar.y, right, info, s);
  if (hover_frame != 0) {
    const std::string number = std::to_string(hover_frame);
    // The same width Label works out for itself: the text plus a pad of 2 * s on either side. When
    // the info line is shown, the number moves up by (kGlyphHeight + 4) * s, exactly one strip's
    // height, and stands on top of it.
    const int width = TextWidth(number) * s + 4 * s;
    Label(p, std::clamp(pointer_x - width / 2, l.bar.x, right - width),
          info.empty() ? l.bar.y : l.bar.y - (kGlyphHeight + 4) * s, right, number, s);
  }
  return p.ok();
}

int MessageScale(PictureRect picture) {
  // A picture 480 pixels high gives 3; below 320 it stays at 1.
  return std::max(1, picture.h / 160);
}

bool DrawMessage(SDL_Surface* surface, PictureRect picture, const std::string& text) {
  Painter p(surface);
  const int s = MessageScale(picture);
  const int margin = 4 * s;
  const int right = picture.x + picture.w - margin;
  const int bottom = picture.y + margin + (kGlyphHeight + 4) * s;
  // A picture too small for the strip gets no message, and that still counts as success.
  if (picture.w > 2 * margin && picture.h > bottom - picture.y) {
    Label(p, picture.x + margin, bottom, right, text, s);
  }
  return p.ok();
}

}  // namespace palomire
