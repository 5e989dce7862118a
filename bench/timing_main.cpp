// palomire-timing FILE [SPEED] [--presentations N]: plays FILE through the
// recorder on the real-time clock (as palomire-record --realtime does) and
// compares the wall-clock intervals between presentations with Speed ticks
// of the modelled 1000 Hz timer (1193 / 1193181 s each).
#include <time.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "flic/flic_records.h"
#include "flic_chunks.h"
#include "player/command_line.h"
#include "record/recorder.h"

namespace palomire::bench {

namespace {

constexpr double kTickSeconds = 1193.0 / 1193181.0;

struct Stamp {
  double seconds;
  uint64_t irq0;    // timer interrupts raised so far
  bool pass_start;  // the first presentation of a pass after the first
};

// The recorder, stamping every presentation with the monotonic clock.
class TimedRecorder : public Recorder {
 public:
  TimedRecorder(RecorderOptions options, size_t presentations)
      : Recorder(WithLimit(std::move(options), presentations)), wanted_(presentations) {
    stamps_.reserve(presentations);
    keep_events = false;
  }

  void ChunkPresented(int pass, int frame, int chunk, uint16_t type) override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (stamps_.size() < wanted_) {
      stamps_.push_back({double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9, GetMachine().Irq0Count(),
                         pass > 1 && frame == 1 && chunk == 1});
    }
    Recorder::ChunkPresented(pass, frame, chunk, type);
  }

  const std::vector<Stamp>& stamps() const { return stamps_; }

 private:
  static RecorderOptions WithLimit(RecorderOptions options, size_t presentations) {
    options.max_presentations = presentations;
    return options;
  }

  size_t wanted_;
  std::vector<Stamp> stamps_;
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t at = size_t(std::ceil(p * double(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

}  // namespace

int TimingMain(int argc, char** argv) {
  std::vector<std::string> args;
  size_t presentations = 500;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--presentations" && i + 1 < argc) {
      presentations = size_t(std::strtoul(argv[++i], nullptr, 10));
    } else {
      args.push_back(word);
    }
  }
  if (args.empty() || args.size() > 2 || presentations < 3) {
    std::fprintf(stderr, "usage: palomire-timing FILE [SPEED] [--presentations N]\n");
    return 2;
  }
  const std::vector<uint8_t> file = ReadWholeFile(args[0]);
  if (file.size() < 128) {
    std::fprintf(stderr, "palomire-timing: cannot read %s\n", args[0].c_str());
    return 1;
  }
  // Speed as the player settles it: the argument or the header, times 14 for FLI.
  const FLIHeadRecord head = [&] {
    FLIHeadRecord h;
    std::copy(file.begin(), file.begin() + 128, h.bytes.begin());
    return h;
  }();
  const auto speed_argument = SpeedArgument(args);
  int32_t speed = speed_argument ? ParseSpeed(*speed_argument) : head.speed();
  if (head.magic() == kFliMagic) speed = int32_t(uint32_t(speed) * 14u);
  if (speed <= 0) {
    std::fprintf(stderr, "palomire-timing: Speed %d means no waiting: nothing to time\n", speed);
    return 1;
  }

  RecorderOptions options;
  options.args = args;
  options.realtime = true;
  options.passes = ~uint64_t{0} >> 1;  // no key: the presentation count ends the run
  TimedRecorder recorder(options, presentations);
  const int status = recorder.Run();
  const std::vector<Stamp>& stamps = recorder.stamps();
  if (status != 0 || stamps.size() < 3) {
    std::fprintf(stderr, "palomire-timing: the run ended with status %d after %zu presentations\n",
                 status, stamps.size());
    return 1;
  }

  // Every interval against its due length: Speed ticks, twice that at the
  // start of a pass (the wait after the last frame, then the first chunk's).
  std::vector<double> errors, absolute;
  double shortest_margin = 1e9;
  int64_t fewest_ticks = INT64_MAX, most_ticks = 0;  // beyond the due count
  for (size_t i = 1; i < stamps.size(); ++i) {
    const int due_ticks = speed * (stamps[i].pass_start ? 2 : 1);
    const int64_t ticks = int64_t(stamps[i].irq0 - stamps[i - 1].irq0) - due_ticks;
    fewest_ticks = std::min(fewest_ticks, ticks);
    most_ticks = std::max(most_ticks, ticks);
    const double due = due_ticks * kTickSeconds;
    const double error = stamps[i].seconds - stamps[i - 1].seconds - due;
    errors.push_back(error);
    absolute.push_back(std::fabs(error));
    shortest_margin = std::min(shortest_margin, error);
  }
  size_t shorter = 0;
  for (double e : errors) shorter += e < 0;
  std::printf(
      "%s: Speed %d ticks (%.4f ms), %zu intervals\n"
      "  timer ticks per interval: from %+lld to %+lld beside the due count\n"
      "  wall clock: error median %+.4f ms, median |error| %.4f ms, 99th percentile |error| "
      "%.4f ms, max |error| %.4f ms\n"
      "  wall clock: shortest interval %+.4f ms beside Speed ticks; %zu of %zu shorter\n",
      args[0].c_str(), speed, speed * kTickSeconds * 1e3, errors.size(),
      static_cast<long long>(fewest_ticks), static_cast<long long>(most_ticks),
      Percentile(errors, 0.5) * 1e3, Percentile(absolute, 0.5) * 1e3,
      Percentile(absolute, 0.99) * 1e3, Percentile(absolute, 1.0) * 1e3, shortest_margin * 1e3,
      shorter, errors.size());
  return 0;
}

}  // namespace palomire::bench

int main(int argc, char** argv) {
  return palomire::bench::TimingMain(argc, argv);
}
