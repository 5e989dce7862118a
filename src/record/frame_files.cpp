/*
 * Builds the names of numbered frame files and looks for such names in a folder.
 */
#include "record/frame_files.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>

namespace palomire {

std::string FramePath(const std::string& dir, uint64_t number) {
  // Five digits are a minimum, not a limit: frame 100000 becomes 100000.png.
  char name[32];
  std::snprintf(name, sizeof name, "%05" PRIu64 ".png", number);
  return (std::filesystem::path(dir) / name).string();
}

bool HoldsFrameFiles(const std::string& dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    // This wraps for a name under four characters, so the next line tests the length before it
    // uses the value.
    const size_t digits = name.size() - 4;
    if (name.size() <= 4 || name.compare(digits, 4, ".png") != 0) continue;
    if (name.find_first_not_of("0123456789") == digits) return true;
  }
  return false;
}

}  // namespace palomire
