// palomire-render-demo: the frames of the bundled samples as 8-bit indexed PNGs.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/demo_scene.h"
#include "png/png_io.h"
#include "record/frame_files.h"

namespace palomire {
namespace {

constexpr const char* kUsage =
    "Usage: palomire-render-demo OUTDIR --height 200|400 --frames N [--palette-cycle]";

struct RenderOptions {
  std::string out_dir;
  DemoOptions demo;
};

std::optional<int> ParseCount(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoi(text);
}

std::optional<RenderOptions> ParseOptions(int argc, char** argv) {
  RenderOptions options;
  bool have_dir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--palette-cycle") {
      options.demo.palette_cycle = true;
    } else if (word == "--height" || word == "--frames") {
      if (i + 1 >= argc) return std::nullopt;
      const std::optional<int> value = ParseCount(argv[++i]);
      if (!value) return std::nullopt;
      (word == "--height" ? options.demo.height : options.demo.frames) = *value;
    } else if (word.rfind("--", 0) == 0 || have_dir) {
      return std::nullopt;
    } else {
      options.out_dir = word;
      have_dir = true;
    }
  }
  if (!have_dir || (options.demo.height != 200 && options.demo.height != 400) ||
      options.demo.frames < 1) {
    return std::nullopt;
  }
  return options;
}

int RenderMain(int argc, char** argv) {
  const std::optional<RenderOptions> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(options->out_dir, error);
  if (error) {
    std::fprintf(stderr, "palomire-render-demo: cannot create %s\n", options->out_dir.c_str());
    return 1;
  }
  // New frames among an earlier run's would pass for one set.
  if (HoldsFrameFiles(options->out_dir)) {
    std::fprintf(stderr, "palomire-render-demo: %s already holds frames; give an empty folder\n",
                 options->out_dir.c_str());
    return 2;
  }
  for (int i = 0; i < options->demo.frames; ++i) {
    const IndexedFrame frame = RenderDemoFrame(options->demo, i);
    const std::string path = FramePath(options->out_dir, uint64_t(i) + 1);
    std::string why;
    if (!WriteIndexedPng(path, 320, frame.height, frame.pixels.data(), frame.palette, &why)) {
      std::fprintf(stderr, "palomire-render-demo: %s\n", why.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace palomire

int main(int argc, char** argv) {
  return palomire::RenderMain(argc, argv);
}
