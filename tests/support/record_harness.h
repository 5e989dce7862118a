#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/vga.h"
#include "record/recorder.h"
#include "record/recorder_options.h"
#include "support/temp_dir.h"

namespace palomire::testing {

// A file in a fresh temporary directory, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::vector<uint8_t>& bytes, const std::string& name = "anim.flc");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::string path_;
};

// What one in-process recorder run produced.
struct Recording {
  std::string file;  // the file played
  int status = -1;
  std::vector<TraceEvent> events;
  std::vector<ScanoutImage> pictures;  // one per frame (or per chunk with every_chunk)
  std::vector<TextLine> lines;
  uint64_t eoi_count = 0;
  uint32_t bios_ticks = 0;
  uint32_t pit_period_after = 0;
  bool key_still_waiting = false;
  FarProc timer_vector_after;
  FarProc bios_timer_vector;

  std::vector<TraceEvent> Presents() const;
  // The exit line's text, if the program wrote one on the error handle.
  std::string ErrorLine() const;
};

// Runs the recorder in-process on `options` (args, passes, key_at, ...).
// `free_memory` limits the machine's memory pool when non-zero.
Recording Record(RecorderOptions options, uint64_t max_presentations = 0, size_t free_memory = 0);
// The same for a file given as bytes, with extra player arguments after it.
Recording RecordBytes(const std::vector<uint8_t>& file, std::vector<std::string> extra_args = {},
                      uint64_t passes = 1);

}  // namespace palomire::testing
