#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "player/flic_rules.h"
#include "player/program.h"
#include "record/recorder.h"

// One fuzz input for the whole player: the bytes are an animation file, played
// on virtual time through the recorder with its speed from the file, every run
// bounded by passes, ticks and presentations so that no file runs away. The
// lowest bit of byte 127, in the header's bytes the player never reads,
// plays it with --any-size. Shared by the fuzz target, the hostile-file tests
// and the regression replay.
namespace palomire::fuzz {

constexpr uint64_t kPasses = 2;
constexpr uint64_t kMaxTicks = 2000;
constexpr uint64_t kMaxPresentations = 24;

struct PlayOutcome {
  int status = -1;
  bool exit_last = false;       // the trace ends with its exit event
  size_t memory_used = 0;       // taken from the machine's pool by the run
  size_t display_memory = 0;    // what the frame buffers of the file's height take
  size_t extended_used = 0;     // taken from its extended memory
  size_t own_size_memory = 0;   // what a picture of its own size takes there
  bool timer_restored = false;  // PIT at its normal period, vector 08h given back
  uint64_t presentations = 0;
  std::string error_line;  // the message on the error handle, if any
  std::vector<TraceEvent> events;

  // The start-up buffers and nothing else: ChunkBuffer alone when the program
  // ended before the display set-up, with the frame buffers otherwise (for a
  // picture of its own size, its frame buffer and chunk buffer in extended
  // memory).
  bool MemoryAsAtStartUp() const {
    return (memory_used == kChunkBufferBytes && extended_used == 0) ||
           (memory_used == kChunkBufferBytes + display_memory && extended_used == own_size_memory);
  }
  bool Acceptable() const {
    return (status == 0 || status == 1) && exit_last && timer_restored && MemoryAsAtStartUp();
  }
};

// Writes `file` to `path` (replacing it); false when that fails.
inline bool WriteFile(const std::string& path, std::span<const uint8_t> file) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

// Plays the file already at `path`, whose bytes are `file`.
inline bool AnySizeOf(std::span<const uint8_t> file) {
  return file.size() > 127 && (file[127] & 1) != 0;
}

inline PlayOutcome PlayFile(const std::string& path, std::span<const uint8_t> file,
                            uint64_t max_presentations = kMaxPresentations) {
  RecorderOptions options;
  options.args = {path};
  options.any_size = AnySizeOf(file);
  options.passes = kPasses;
  options.max_ticks = kMaxTicks;
  options.max_presentations = max_presentations;
  Recorder recorder(std::move(options));
  Machine& machine = recorder.GetMachine();
  const size_t free_before = machine.dos.FreeMemory();
  const size_t extended_before = machine.dos.ExtendedMemory();
  const FarProc bios_timer = machine.vectors.Get(Machine::kTimerVector);

  PlayOutcome out;
  out.status = recorder.Run();
  out.exit_last = !recorder.Events().empty() && recorder.Events().back().kind == TraceEvent::kExit;
  out.memory_used = free_before - machine.dos.FreeMemory();
  out.extended_used = extended_before - machine.dos.ExtendedMemory();
  // The header's size as the player reads it: bytes past the file's end are zero.
  const auto header_byte = [&](size_t i) { return i < file.size() ? file[i] : uint8_t{0}; };
  const uint16_t width = uint16_t(header_byte(8) | header_byte(9) << 8);
  const uint16_t height = uint16_t(header_byte(10) | header_byte(11) << 8);
  // Sizes refused are refused before the display set-up allocates anything.
  switch (PictureModeOf(width, height, options.any_size)) {
    case PictureMode::kMode13:
      out.display_memory = kFrameBufferBytes;
      break;
    case PictureMode::kTweaked:
      out.display_memory = 2 * kFrameBufferBytes;
      break;
    case PictureMode::kOwnSize: {
      const uint32_t chunk_buffer = OwnSizeChunkBufferBytes(width, height);
      out.own_size_memory =
          RawFrameBytes(width, height) + (chunk_buffer > kChunkBufferBytes ? chunk_buffer : 0);
      break;
    }
    case PictureMode::kRefused:
      break;
  }
  out.timer_restored = machine.pit.PeriodClocks() == 65536 &&
                       machine.vectors.Get(Machine::kTimerVector) == bios_timer;
  out.events = recorder.Events();
  for (const TraceEvent& e : out.events) out.presentations += e.kind == TraceEvent::kPresent;
  for (const TextLine& line : recorder.TextLines()) {
    if (line.handle == Dos::kStderr && out.error_line.empty()) out.error_line = line.text;
  }
  return out;
}

}  // namespace palomire::fuzz
