// palomire-make: indexed PNG frames to an FLI or FLC animation.

#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_help.h"
#include "encode/flic_encoder.h"
#include "encode/flic_writer.h"
#include "flic/picture_sizes.h"
#include "os/atomic_file.h"
#include "png/exact_palette.h"
#include "png/png_io.h"

namespace palomire {
namespace {

constexpr CommandText kCommand = {
    "palomire-make",
    "Usage: palomire-make OUT.fli|OUT.flc FRAME1.png [FRAME2.png ...] [--speed MS]\n"
    "                     [--any-size]\n"
    "       palomire-make --help | --version\n"
    "\n"
    "Writes the frames, in order, as a FLIC animation: an FLI (OUT.fli, 320x200,\n"
    "palette kept in 6 bits) or an FLC (OUT.flc, 320x200 or 320x400). The frames are\n"
    "PNGs, all of one size: indexed (1, 2, 4 or 8 bits per pixel), or true colour\n"
    "with at most 256 colours and no transparency, which are kept exactly.\n"
    "\n"
    "  --speed MS  the file's speed: the delay after every chunk, in milliseconds,\n"
    "              decimal or hexadecimal after '$' (default 70); an FLI keeps it in\n"
    "              1/70 s, at least 1 for any speed above 0, up to 936221 ms\n"
    "  --any-size  an FLC of the frames' own size, any size palomire --any-size\n"
    "              plays (up to 4096 pixels each way, 4194304 in all)\n"
    "  --          every later word is a file name\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Exit status: 0 written, 1 a frame or the output failed, 2 bad command line.\n"
    "See palomire-make(1).\n",
};
constexpr int kDefaultSpeedMs = 70;

struct MakeOptions {
  std::string out;
  FlicKind kind = FlicKind::kFlc;
  std::vector<std::string> frames;
  int speed_ms = kDefaultSpeedMs;
  bool any_size = false;
};

// A command line that does not fit: one line, status 2: the usage line when
// the message is empty, otherwise the message.
struct UsageError : std::runtime_error {
  explicit UsageError(const std::string& message = "") : std::runtime_error(message) {}
};

// Milliseconds, decimal or hexadecimal after "$" as the player takes them;
// nullopt for anything else, a sign included.
std::optional<long long> ParseSpeed(std::string_view text) {
  const bool hex = !text.empty() && text[0] == '$';
  if (hex) text.remove_prefix(1);
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, hex ? 16 : 10);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

FlicKind KindOf(const std::string& out) {
  const size_t dot = out.rfind('.');
  const size_t slash = out.rfind('/');
  std::string extension = dot == std::string::npos || (slash != std::string::npos && slash > dot)
                              ? ""
                              : out.substr(dot);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".fli") return FlicKind::kFli;
  if (extension == ".flc") return FlicKind::kFlc;
  throw UsageError(out + ": unknown kind of output (the name must end in .fli or .flc)");
}

MakeOptions ParseOptions(int argc, char** argv) {
  MakeOptions options;
  std::vector<std::string> words;
  std::optional<std::string> speed_text;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (options_end || word.rfind("--", 0) != 0) {
      words.push_back(word);
    } else if (word == "--") {
      options_end = true;
    } else if (word == "--speed") {
      if (i + 1 >= argc) throw UsageError();
      speed_text = argv[++i];
    } else if (word.rfind("--speed=", 0) == 0) {
      speed_text = word.substr(8);
    } else if (word == "--any-size") {
      options.any_size = true;
    } else {
      throw UsageError();
    }
  }
  if (words.empty()) throw UsageError();
  options.out = words[0];
  options.kind = KindOf(options.out);
  options.frames.assign(words.begin() + 1, words.end());
  if (options.frames.empty()) throw UsageError("no frames given");
  if (options.frames.size() > kMaxFlicFrames) {
    throw UsageError(std::to_string(options.frames.size()) + " frames, more than the " +
                     std::to_string(kMaxFlicFrames) + " a FLIC file holds");
  }
  if (speed_text) {
    const std::optional<long long> speed = ParseSpeed(*speed_text);
    if (!speed) {
      throw UsageError("--speed " + *speed_text +
                       ": not a number of milliseconds (decimal, or hexadecimal after $)");
    }
    const int max = MaxSpeedMs(options.kind);
    if (*speed > max) {
      throw UsageError("--speed " + *speed_text + ": past the " + std::to_string(max) + " ms " +
                       (options.kind == FlicKind::kFli ? "an FLI" : "an FLC") + " header holds");
    }
    options.speed_ms = int(*speed);
  }
  return options;
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

struct FrameSize {
  int width = 0;
  int height = 0;
};

// Why a frame of `width` x `height` does not fit, or "": 320x200 or 320x400,
// 320x200 in an FLI; with --any-size an FLC of any size palomire --any-size
// plays; the size of frame 1.
std::string SizeProblem(int width, int height, const MakeOptions& options,
                        std::optional<FrameSize> first) {
  const std::string size = SizeText(width, height);
  const bool dos_size = width == 320 && (height == 200 || height == 400);
  const bool flc = options.kind == FlicKind::kFlc;
  if (!dos_size && !(flc && options.any_size)) {
    return size + ", not 320x200 or 320x400" +
           (flc ? " (--any-size writes an FLC of its own size)" : "");
  }
  if (!flc && height != 200) return size + ", but an FLI file holds 320x200 only (use .flc)";
  if (!dos_size &&
      (width > 0xFFFF || height > 0xFFFF || !FitsOwnSize(uint16_t(width), uint16_t(height)))) {
    return size + ", past the largest picture palomire --any-size plays (" + kOwnSizeBoundText +
           ")";
  }
  if (first && (width != first->width || height != first->height)) {
    return size + ", but the first frame is " + SizeText(first->width, first->height);
  }
  return "";
}

// Reads one frame, its size judged from the PNG's header before any pixel is
// decoded (SizeProblem). A true-colour PNG is turned into indices exactly,
// keeping the entries of the palette before (`previous`) where it can. What
// libpng warned of is said, and the frame taken.
IndexedFrame ReadFrame(const std::string& path, const MakeOptions& options,
                       std::optional<FrameSize> first, const std::array<uint8_t, 768>* previous) {
  const PngSizeCheck check_size = [&](int width, int height) -> std::string {
    return SizeProblem(width, height, options, first);
  };
  std::string error;
  std::optional<PngPicture> picture = ReadPng(path, &error, check_size);
  if (!picture) throw std::runtime_error(error);
  if (!picture->warning.empty()) {
    std::fprintf(stderr, "palomire-make: %s: libpng warned: %s\n", path.c_str(),
                 picture->warning.c_str());
  }
  if (picture->indexed) {
    return {picture->height, std::move(picture->pixels), picture->palette, picture->width};
  }
  std::optional<IndexedImage> image = ExactPalette(*picture, previous, &error);
  if (!image) throw std::runtime_error(path + ": " + error);
  return {image->height, std::move(image->pixels), image->palette, image->width};
}

// Streams the file out as the frames are read, so only the writer's three
// pictures and the frame being read are held, whatever the number of frames.
void Make(const MakeOptions& options) {
  FlicWriter writer(options.kind, options.speed_ms);
  AtomicFile file(options.out);
  file.Write(std::vector<uint8_t>(flic::kHeaderBytes));  // room for the header
  std::optional<FrameSize> size;
  std::array<uint8_t, 768> palette{};
  for (const std::string& path : options.frames) {
    IndexedFrame frame = ReadFrame(path, options, size, size ? &palette : nullptr);
    size = FrameSize{frame.width, frame.height};
    palette = frame.palette;
    file.Write(writer.AddFrame(std::move(frame)));
  }
  file.Write(writer.Finish());
  const std::array<uint8_t, flic::kHeaderBytes> header = writer.Header();
  file.WriteAt(0, std::vector<uint8_t>(header.begin(), header.end()));
  file.Commit();
}

int MakeMain(int argc, char** argv) {
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    if (const std::optional<int> status = AnswerHelpOrVersion(argv[i], kCommand)) {
      return *status;
    }
  }
  MakeOptions options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const UsageError& e) {
    if (*e.what() == '\0') {
      const std::string_view usage = UsageLine(kCommand);
      std::fprintf(stderr, "%.*s\n", int(usage.size()), usage.data());
    } else {
      std::fprintf(stderr, "palomire-make: %s\n", e.what());
    }
    return 2;
  }
  try {
    Make(options);
  } catch (const std::exception& e) {  // a frame, the output, or the writer refusing a frame
    std::fprintf(stderr, "palomire-make: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace palomire

int main(int argc, char** argv) {
  return palomire::MakeMain(argc, argv);
}
