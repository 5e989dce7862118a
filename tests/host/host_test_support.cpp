#include "host/host_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "encode/flic_encoder.h"
#include "encode/flic_format.h"

namespace palomire::testing {

std::string BrokenFrameLines(const std::string& file) {
  return "Framehead magic\npalomire: " + file + ": a frame header is broken; palomire-info " +
         file + " shows where\n";
}

uint32_t QuadrantColour(int x, int y) {
  if (y == 50) return kYellow;
  if (y < 100) return x < 160 ? kRed : kGreen;
  return x < 160 ? kBlue : kWhite;
}

namespace {

IndexedFrame QuadrantFrame(int height) {
  const uint32_t colours[] = {0, kRed, kGreen, kBlue, kWhite, kYellow};
  IndexedFrame frame;
  frame.height = height;
  for (int i = 0; i < 6; ++i) {
    frame.palette[3 * i] = uint8_t(colours[i] >> 16);
    frame.palette[3 * i + 1] = uint8_t(colours[i] >> 8);
    frame.palette[3 * i + 2] = uint8_t(colours[i]);
  }
  frame.pixels.resize(size_t(320) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint32_t c = QuadrantColour(x, y * 200 / height);
      int index = 0;
      while (colours[index] != c) ++index;
      frame.pixels[size_t(y) * 320 + x] = uint8_t(index);
    }
  }
  return frame;
}

}  // namespace

uint32_t OwnSizeQuadrantColour(int x, int y, int width, int height) {
  if (y < height / 2) return x < width / 2 ? kRed : kGreen;
  return x < width / 2 ? kBlue : kWhite;
}

std::vector<uint8_t> OwnSizeQuadrants(int width, int height) {
  IndexedFrame frame = QuadrantFrame(200);  // its palette
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(size_t(width) * size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = OwnSizeQuadrantColour(x, y, width, height);
      frame.pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(c == kRed     ? 1
                                                                    : c == kGreen ? 2
                                                                    : c == kBlue  ? 3
                                                                                  : 4);
    }
  }
  return EncodeFlic(std::vector<IndexedFrame>{frame}, FlicKind::kFlc, 10);
}

std::vector<uint8_t> BlinkingQuadrants(int height) {
  std::vector<IndexedFrame> frames{QuadrantFrame(height), QuadrantFrame(height)};
  const int scale = height / 200;
  for (int y = kBlinkY * scale; y < (kBlinkY + 10) * scale; ++y) {
    for (int x = kBlinkX; x < kBlinkX + 10; ++x) frames[1].pixels[size_t(y) * 320 + x] = 0;
  }
  return EncodeFlic(frames, height == 200 ? FlicKind::kFli : FlicKind::kFlc, 10);
}

std::vector<uint8_t> QuadrantAnimation(int height, bool bad_second_frame) {
  const IndexedFrame frame = QuadrantFrame(height);
  std::vector<IndexedFrame> frames{frame};
  if (bad_second_frame) frames.push_back(frame);
  std::vector<uint8_t> file =
      EncodeFlic(frames, height == 200 ? FlicKind::kFli : FlicKind::kFlc, 10);
  if (bad_second_frame) {
    const size_t first = flic::kHeaderBytes;
    const uint32_t first_size = file[first] | file[first + 1] << 8 | file[first + 2] << 16 |
                                uint32_t(file[first + 3]) << 24;
    flic::StoreU16(&file[first + first_size + 4], 0x1234);
  }
  return file;
}

bool Catches(pid_t pid, const std::string& path, int signal) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  if (std::filesystem::read_symlink(proc + "/exe", error) !=
      std::filesystem::canonical(path, error)) {
    return false;
  }
  std::istringstream status(ReadFile(proc + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const uint64_t caught = std::stoull(line.substr(7), nullptr, 16);
    return (caught >> (signal - 1) & 1) != 0;
  }
  return false;
}

int Run(const std::vector<std::string>& argv, std::string* out,
        const std::vector<std::pair<std::string, std::string>>& set_env) {
  TempDir dir;
  Child::Options options;
  options.argv = argv;
  options.set_env = set_env;
  options.stdout_path = dir.File("out");
  Child child(options);
  const std::optional<int> status = child.Wait();
  if (out != nullptr) *out = ReadFile(dir.File("out"));
  return status.value_or(-1);
}

}  // namespace palomire::testing
