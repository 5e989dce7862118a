#include "support/record_harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace palomire::testing {

TempFile::TempFile(const std::vector<uint8_t>& bytes, const std::string& name)
    : path_(dir_.Write(name, bytes)) {}

TempFile::~TempFile() = default;

std::vector<TraceEvent> Recording::Presents() const {
  std::vector<TraceEvent> out;
  for (const TraceEvent& e : events) {
    if (e.kind == TraceEvent::kPresent) out.push_back(e);
  }
  return out;
}

std::string Recording::ErrorLine() const {
  for (const TextLine& line : lines) {
    if (line.handle == Dos::kStderr) return line.text;
  }
  return {};
}

Recording Record(RecorderOptions options, uint64_t max_presentations, size_t free_memory) {
  if (max_presentations != 0) options.max_presentations = max_presentations;
  Recording out;
  if (!options.args.empty()) out.file = options.args[0];
  Recorder recorder(std::move(options));
  recorder.on_picture = [&out](const ScanoutImage& image) { out.pictures.push_back(image); };
  Machine& machine = recorder.GetMachine();
  if (free_memory != 0) machine.dos.SetFreeMemory(free_memory);
  out.bios_timer_vector = machine.vectors.Get(Machine::kTimerVector);
  out.status = recorder.Run();
  out.events = recorder.Events();
  out.lines = recorder.TextLines();
  out.eoi_count = machine.pic.EoiCount();
  out.bios_ticks = machine.bios.TimeOfDayTicks();
  out.pit_period_after = machine.pit.PeriodClocks();
  out.key_still_waiting = machine.keyboard.KeyWaiting();
  out.timer_vector_after = machine.vectors.Get(Machine::kTimerVector);
  return out;
}

Recording RecordBytes(const std::vector<uint8_t>& file, std::vector<std::string> extra_args,
                      uint64_t passes) {
  TempFile temp(file);
  RecorderOptions options;
  options.args.push_back(temp.path());
  options.args.insert(options.args.end(), extra_args.begin(), extra_args.end());
  options.passes = passes;
  return Record(std::move(options));
}

}  // namespace palomire::testing
