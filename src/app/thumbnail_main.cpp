// palomire-thumbnail: a FLIC animation's thumbnail for file managers.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_help.h"
#include "thumbnail/postage_stamp.h"
#include "thumbnail/run_bounds.h"
#include "thumbnail/thumbnail_frame.h"
#include "thumbnail/thumbnail_options.h"

namespace {

// A file manager waits for at most a few seconds; an animation of the usual
// sizes takes milliseconds.
constexpr unsigned kMostSeconds = 5;
constexpr unsigned long kMostAddressSpaceMib = 512;
// The postage stamp is in the first frame, near the file's start.
constexpr std::streamsize kStampSearchBytes = 4 << 20;

int Fail(const std::string& line, int status) {
  std::fprintf(stderr, "palomire-thumbnail: %s\n", line.c_str());
  return status;
}

}  // namespace

// Tries a frame played from the file first, then the postage stamp stored in it. Status 2 is a bad
// command line, 1 a file that cannot be read, shown or written.
int main(int argc, char** argv) {
  using namespace palomire;
  const CommandText command = {"palomire-thumbnail", kThumbnailHelp};
  auto parsed = ParseThumbnailOptions({argv + 1, argv + argc});
  if (const std::string* wrong = std::get_if<std::string>(&parsed)) {
    return Fail(*wrong + "\n" + std::string(UsageLine(command)), 2);
  }
  const ThumbnailOptions& options = std::get<ThumbnailOptions>(parsed);
  if (options.help || options.version) {
    return *AnswerHelpOrVersion(options.help ? "--help" : "--version", command);
  }
  // Comes before the file is opened, so that all reading and decoding runs within the bounds.
  BoundThisProcess(kMostSeconds, kMostAddressSpaceMib);

  std::ifstream in(options.file, std::ios::binary);
  if (!in) return Fail("cannot read " + options.file + ": " + std::strerror(errno), 1);
  std::optional<IndexedPicture> picture =
      ThumbnailFrame({options.file}, kThumbnailChunkBudget, ProgramOptions{options.any_size});
  if (!picture) {
    // ThumbnailFrame was given the path, not this stream, so the read still begins at the file's
    // first byte.
    std::vector<uint8_t> start(kStampSearchBytes);
    in.read(reinterpret_cast<char*>(start.data()), kStampSearchBytes);
    // A file shorter than the buffer ends the read early, and gcount tells what came: 10000 bytes
    // leave a vector of 10000, without the zeros up to 4194304.
    start.resize(size_t(in.gcount()));
    picture = ReadPostageStamp(start);
  }
  if (!picture) return Fail(options.file + ": no picture to show", 1);
  // Stays empty unless transparency was asked for.
  std::optional<uint8_t> key;
  if (options.transparent) {
    key =
        KeyIndexFor(*options.transparent, picture->width, picture->height, picture->pixels.data());
  }
  std::string error;
  if (!WriteThumbnail(*picture, options.size, key, options.out, &error)) {
    return Fail("cannot write " + error, 1);
  }
  return 0;
}
