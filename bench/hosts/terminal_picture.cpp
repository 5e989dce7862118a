// Compares the terminal host's half blocks with libchafa on the frames of an
// animation: bytes sent per frame and the error of the picture a terminal
// then shows. Built and run by bench/hosts.sh; not part of the build.
//
//   terminal_picture FRAMES_DIR COLSxROWS...
//
// The picture error is measured on a grid of 8x8 points per cell (chafa's
// glyphs are 8x8): each point's colour on the terminal against the average
// of the scanout pixels under it, as root mean square over R, G and B.
#include <chafa.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/vga_rgba.h"
#include "png/png_io.h"
#include "terminal/cell_painter.h"
#include "terminal/terminal_cells.h"

namespace {

using palomire::Cell;
using palomire::CellRect;
using palomire::ScanoutImage;

constexpr int kGlyph = 8;

struct Frame {
  std::unique_ptr<ScanoutImage> image = std::make_unique<ScanoutImage>();
  std::vector<uint8_t> rgba;
};

// A terminal picture as points: cols * 8 by rows * 8 colours.
using Points = std::vector<uint32_t>;

Points Reference(const ScanoutImage& image, int cols, int rows) {
  std::vector<Cell> cells;
  // Sampling 8x8 points per cell is the same box average at finer steps:
  // cells of an (8 cols) x (4 rows) picture, top and bottom halves.
  palomire::SampleCells(image, cols * kGlyph, rows * kGlyph / 2, cells);
  Points points(size_t(cols) * kGlyph * rows * kGlyph);
  const int width = cols * kGlyph;
  for (int r = 0; r < rows * kGlyph / 2; ++r) {
    for (int c = 0; c < width; ++c) {
      points[size_t(2 * r) * width + c] = cells[size_t(r) * width + c].top;
      points[size_t(2 * r + 1) * width + c] = cells[size_t(r) * width + c].bottom;
    }
  }
  return points;
}

double Error(const Points& a, const Points& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int shift : {16, 8, 0}) {
      const double d = double((a[i] >> shift) & 0xFF) - double((b[i] >> shift) & 0xFF);
      sum += d * d;
    }
  }
  return std::sqrt(sum / (3.0 * double(a.size())));
}

Points HalfBlockPoints(const std::vector<Cell>& cells, int cols, int rows) {
  Points points(size_t(cols) * kGlyph * rows * kGlyph);
  const int width = cols * kGlyph;
  for (int y = 0; y < rows * kGlyph; ++y) {
    for (int x = 0; x < width; ++x) {
      const Cell& cell = cells[size_t(y / kGlyph) * cols + x / kGlyph];
      points[size_t(y) * width + x] = (y % kGlyph) < kGlyph / 2 ? cell.top : cell.bottom;
    }
  }
  return points;
}

struct Chafa {
  ChafaSymbolMap* map = nullptr;
  ChafaCanvasConfig* config = nullptr;
  ChafaTermInfo* term = nullptr;

  Chafa(int cols, int rows, bool half_blocks_only) {
    map = chafa_symbol_map_new();
    if (half_blocks_only) {
      chafa_symbol_map_add_by_tags(
          map, ChafaSymbolTags(CHAFA_SYMBOL_TAG_HHALF | CHAFA_SYMBOL_TAG_SPACE));
    } else {  // every block element: halves, quadrants, eighths, shades
      chafa_symbol_map_add_by_tags(
          map, ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    }
    config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_symbol_map(config, map);
    ChafaTermDb* db = chafa_term_db_get_default();
    gchar* env[] = {const_cast<gchar*>("TERM=xterm-256color"),
                    const_cast<gchar*>("COLORTERM=truecolor"), nullptr};
    term = chafa_term_db_detect(db, env);
  }
  ~Chafa() {
    chafa_term_info_unref(term);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(map);
  }

  // The 8x8 shape of a block element (U+2580..U+259F) or the space: the
  // only glyphs the symbol sets below hold. Shades count as their share.
  static bool Covers(gunichar c, int x, int y) {
    const bool left = x < 4, top = y < 4;
    switch (c) {
      case 0x2580:
        return top;
      case 0x2588:
        return true;
      case 0x2590:
        return !left;
      case 0x2591:
        return (x + 2 * y) % 4 == 0;
      case 0x2592:
        return (x + y) % 2 == 0;
      case 0x2593:
        return (x + 2 * y) % 4 != 0;
      case 0x2594:
        return y < 1;
      case 0x2595:
        return x >= 7;
      case 0x2596:
        return left && !top;
      case 0x2597:
        return !left && !top;
      case 0x2598:
        return left && top;
      case 0x2599:
        return !(top && !left);
      case 0x259A:
        return left == top;
      case 0x259B:
        return !(!top && !left);
      case 0x259C:
        return !(!top && left);
      case 0x259D:
        return !left && top;
      case 0x259E:
        return left != top;
      case 0x259F:
        return !(top && left);
      default:
        if (c >= 0x2581 && c <= 0x2587) return y >= 8 - int(c - 0x2580);  // lower eighths
        if (c >= 0x2589 && c <= 0x258F) return x < 8 - int(c - 0x2588);   // left eighths
        return false;                                                     // space
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: terminal_picture FRAMES_DIR COLSxROWS...\n");
    return 2;
  }
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.path().extension() == ".png") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Frame> frames;
  for (const std::string& path : paths) {
    std::string error;
    auto png = palomire::ReadIndexedPng(path, &error);
    if (!png) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    Frame& frame = frames.emplace_back();
    frame.image->width = png->width;
    frame.image->height = png->height;
    frame.image->graphics = true;
    std::copy(png->pixels.begin(), png->pixels.end(), frame.image->pixels.begin());
    for (int i = 0; i < 768; ++i) frame.image->dac[i] = uint8_t(png->palette[i] >> 2);
    const auto colours = palomire::DacToArgb32(frame.image->dac);
    for (uint8_t index : png->pixels) {
      const uint32_t c = colours[index];
      frame.rgba.insert(frame.rgba.end(),
                        {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(255)});
    }
  }
  std::printf("%zu frames from %s\n", frames.size(), argv[1]);
  std::printf("%-9s %-34s %12s %12s %8s %10s\n", "terminal", "method", "first frame", "bytes/frame",
              "error", "ms/frame");
  for (int a = 2; a < argc; ++a) {
    int term_cols = 0, term_rows = 0;
    if (std::sscanf(argv[a], "%dx%d", &term_cols, &term_rows) != 2) return 2;
    const CellRect where = palomire::FitPicture(term_cols, term_rows);
    const int cols = where.cols, rows = where.rows;
    std::vector<Points> references;
    for (const Frame& f : frames) references.push_back(Reference(*f.image, cols, rows));

    auto report = [&](const char* method, double first, double later, double error, double ms) {
      std::printf("%-9s %-34s %12.0f %12.0f %8.2f %10.3f\n", argv[a], method, first, later, error,
                  ms);
    };
    using Clock = std::chrono::steady_clock;
    auto ms_since = [](Clock::time_point start) {
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (palomire::ColourDepth depth :
         {palomire::ColourDepth::kTrueColour, palomire::ColourDepth::k256}) {
      palomire::CellPainter changed(depth), whole(depth);
      double first = 0, changed_bytes = 0, whole_bytes = 0, error = 0, ms = 0;
      std::vector<Cell> cells;
      for (size_t i = 0; i < frames.size(); ++i) {
        const Clock::time_point start = Clock::now();
        palomire::SampleCells(*frames[i].image, cols, rows, cells);
        std::string out;
        changed.Paint(cells, where, out);
        ms += ms_since(start);
        (i == 0 ? first : changed_bytes) += double(out.size());
        out.clear();
        whole.Invalidate();
        whole.Paint(cells, where, out);
        whole_bytes += double(out.size());
        if (depth == palomire::ColourDepth::k256) {
          for (Cell& cell : cells) {
            for (uint32_t* c : {&cell.top, &cell.bottom}) {
              const int index = palomire::Xterm256Index(*c) - 16;
              const int levels[] = {0, 95, 135, 175, 215, 255};
              if (index >= 216) {
                const uint32_t g = uint32_t(8 + 10 * (index - 216));
                *c = g << 16 | g << 8 | g;
              } else {
                *c = uint32_t(levels[index / 36]) << 16 | uint32_t(levels[index / 6 % 6]) << 8 |
                     uint32_t(levels[index % 6]);
              }
            }
          }
        }
        error += Error(HalfBlockPoints(cells, cols, rows), references[i]);
      }
      const double n = double(frames.size());
      const bool truecolour = depth == palomire::ColourDepth::kTrueColour;
      report(truecolour ? "half blocks 24-bit, changed" : "half blocks 256, changed", first,
             changed_bytes / std::max(1.0, n - 1), error / n, ms / n);
      report(truecolour ? "half blocks 24-bit, whole" : "half blocks 256, whole", whole_bytes / n,
             whole_bytes / n, error / n, ms / n);
    }
    for (bool half_only : {true, false}) {
      Chafa chafa(cols, rows, half_only);
      double bytes = 0, first = 0, error = 0, ms = 0, changed_share = 0;
      std::vector<std::array<gint, 3>> previous;
      for (size_t i = 0; i < frames.size(); ++i) {
        const Clock::time_point start = Clock::now();
        ChafaCanvas* canvas = chafa_canvas_new(chafa.config);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, frames[i].rgba.data(),
                                     frames[i].image->width, frames[i].image->height,
                                     frames[i].image->width * 4);
        GString* text = chafa_canvas_print(canvas, chafa.term);
        ms += ms_since(start);
        (i == 0 ? first : bytes) += double(text->len);
        std::vector<std::array<gint, 3>> now;
        g_string_free(text, TRUE);
        Points points(size_t(cols) * kGlyph * rows * kGlyph);
        for (int r = 0; r < rows; ++r) {
          for (int c = 0; c < cols; ++c) {
            const gunichar ch = chafa_canvas_get_char_at(canvas, c, r);
            gint fg = 0, bg = 0;
            chafa_canvas_get_colors_at(canvas, c, r, &fg, &bg);
            now.push_back({gint(ch), fg, bg});
            for (int y = 0; y < kGlyph; ++y) {
              for (int x = 0; x < kGlyph; ++x) {
                points[size_t(r * kGlyph + y) * cols * kGlyph + c * kGlyph + x] =
                    uint32_t(Chafa::Covers(ch, x, y) ? fg : bg) & 0xFFFFFF;
              }
            }
          }
        }
        error += Error(points, references[i]);
        if (i > 0) {
          size_t changed = 0;
          for (size_t k = 0; k < now.size(); ++k) changed += now[k] != previous[k];
          changed_share += double(changed) / double(now.size());
        }
        previous = std::move(now);
        chafa_canvas_unref(canvas);
      }
      const double n = double(frames.size());
      const double later = bytes / std::max(1.0, n - 1);
      report(half_only ? "chafa half blocks, whole" : "chafa all blocks, whole", first, later,
             error / n, ms / n);
      // What chafa's cells would cost with only the changed ones sent (its
      // print has no such mode): the changed share of a whole print.
      report(half_only ? "chafa half blocks, changed (est.)" : "chafa all blocks, changed (est.)",
             first, later * changed_share / std::max(1.0, n - 1), error / n, ms / n);
    }
  }
  return 0;
}
