#include "crosscheck_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace palomire::crosscheck {

std::string TestName(const std::string& file_name) {
  std::string name = file_name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

int FileWidth(const std::vector<uint8_t>& file) {
  const int width = file.size() >= 12 ? file[8] | file[9] << 8 : 320;
  return width == 0 ? 320 : width;
}

int FileHeight(const std::vector<uint8_t>& file) {
  return file.size() >= 12 ? file[10] | file[11] << 8 : 200;
}

BothRuns DecodeBoth(const std::vector<uint8_t>& file, const std::string& name, bool any_size) {
  const testing::TempDir dir;
  const std::string path = dir.Write(name, file);
  BothRuns runs;
  runs.ffmpeg = DecodeWithFfmpeg(path, FileWidth(file), FileHeight(file));
  runs.ours = PlayWithRecorder(path, any_size);
  if (const char* frames_dir = std::getenv("PALOMIRE_CROSSCHECK_FRAMES")) {
    // A new folder is made; frames asked for and not written are a failure, not silence.
    std::error_code ignored;
    std::filesystem::create_directories(frames_dir, ignored);
    if (!WriteFramePngs(runs.ours.frames, frames_dir, name + "-ours") ||
        !WriteFramePngs(runs.ffmpeg.frames, frames_dir, name + "-ffmpeg")) {
      ADD_FAILURE() << "cannot write the frames of " << name << " to " << frames_dir;
    }
  }
  return runs;
}

}  // namespace palomire::crosscheck
