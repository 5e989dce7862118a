// palomire-make: 8-bit indexed PNG frames to an FLI or FLC animation.

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "encode/flic_encoder.h"
#include "png/png_io.h"

namespace palomire {
namespace {

constexpr const char* kUsage =
    "usage: palomire-make OUT.fli|OUT.flc FRAME1.png [FRAME2.png ...] [--speed MS]";
constexpr int kDefaultSpeedMs = 70;

struct MakeOptions {
  std::string out;
  std::vector<std::string> frames;
  int speed_ms = kDefaultSpeedMs;
};

// Thrown for bad input: one line, status 1.
struct MakeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::optional<int> ParseSpeed(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoi(text);
}

// The options, or nullopt when the command line does not fit the usage.
std::optional<MakeOptions> ParseOptions(int argc, char** argv) {
  MakeOptions options;
  std::vector<std::string> words;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (options_end || word.rfind("--", 0) != 0) {
      words.push_back(word);
    } else if (word == "--") {
      options_end = true;
    } else if (word == "--speed" || word.rfind("--speed=", 0) == 0) {
      std::string value;
      if (word == "--speed") {
        if (i + 1 >= argc) return std::nullopt;
        value = argv[++i];
      } else {
        value = word.substr(8);
      }
      const std::optional<int> speed = ParseSpeed(value);
      if (!speed) return std::nullopt;
      options.speed_ms = *speed;
    } else {
      return std::nullopt;
    }
  }
  if (words.empty()) return std::nullopt;
  options.out = words[0];
  options.frames.assign(words.begin() + 1, words.end());
  return options;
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
  throw MakeError(out + ": unknown kind of output (the name must end in .fli or .flc)");
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::vector<IndexedFrame> ReadFrames(const MakeOptions& options, FlicKind kind) {
  if (options.frames.empty()) throw MakeError("no frames given");
  std::vector<IndexedFrame> frames;
  for (const std::string& path : options.frames) {
    std::string error;
    std::optional<IndexedImage> image = ReadIndexedPng(path, &error);
    if (!image) throw MakeError(error);
    const std::string size = SizeText(image->width, image->height);
    if (image->width != 320 || (image->height != 200 && image->height != 400)) {
      throw MakeError(path + ": " + size + ", not 320x200 or 320x400");
    }
    if (kind == FlicKind::kFli && image->height != 200) {
      throw MakeError(path + ": " + size + ", but an FLI file holds 320x200 only (use .flc)");
    }
    if (!frames.empty() && image->height != frames[0].height) {
      throw MakeError(path + ": " + size + ", but the first frame is " +
                      SizeText(320, frames[0].height));
    }
    frames.push_back({image->height, std::move(image->pixels), image->palette});
  }
  return frames;
}

// Writes the file under a temporary name in the same directory and renames it,
// so a failure never leaves a partial file at `path`.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw MakeError(path + ": " + std::strerror(errno));
  std::string failure;
  size_t done = 0;
  while (done < bytes.size() && failure.empty()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) failure = std::strerror(errno);
    if (n > 0) done += size_t(n);
  }
  // mkstemp makes the file private; give it the permissions of a new file.
  const mode_t mask = umask(0);
  umask(mask);
  if (failure.empty() && fchmod(fd, 0666 & ~mask) != 0) failure = std::strerror(errno);
  if (close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
  if (failure.empty() && std::rename(temp.c_str(), path.c_str()) != 0) {
    failure = std::strerror(errno);
  }
  if (!failure.empty()) {
    std::remove(temp.c_str());
    throw MakeError(path + ": " + failure);
  }
}

int MakeMain(int argc, char** argv) {
  const std::optional<MakeOptions> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  try {
    const FlicKind kind = KindOf(options->out);
    const std::vector<IndexedFrame> frames = ReadFrames(*options, kind);
    WriteFileAtomically(options->out, EncodeFlic(frames, kind, options->speed_ms));
  } catch (const std::exception& e) {  // MakeError, or the encoder refusing its input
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
