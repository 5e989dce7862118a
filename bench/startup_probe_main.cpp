// palomire-startup-probe FD ARGS...: palomire-record ARGS, except that it
// writes the monotonic clock to file descriptor FD at the first presentation
// and at the end of the first frame, and then ends at once. Built and linked
// as palomire-record is, so that loading and start-up cost the same.
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/recorder.h"

namespace {

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

class ProbeRecorder : public palomire::Recorder {
 public:
  ProbeRecorder(palomire::RecorderOptions options, int fd)
      : Recorder(std::move(options)), fd_(fd) {}

  void ChunkPresented(int pass, int frame, int chunk, uint16_t type) override {
    if (!presented_) {
      presented_ = true;
      stamps_[0] = NowNs();
    }
    Recorder::ChunkPresented(pass, frame, chunk, type);
  }

  void FrameDone(int pass, int frame) override {
    stamps_[1] = NowNs();
    Recorder::FrameDone(pass, frame);
    if (write(fd_, stamps_, sizeof stamps_) != sizeof stamps_) _exit(1);
    _exit(0);
  }

 private:
  int fd_;
  bool presented_ = false;
  int64_t stamps_[2] = {0, 0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  palomire::RecorderOptions options;
  options.args.assign(argv + 2, argv + argc);
  ProbeRecorder recorder(options, std::atoi(argv[1]));
  recorder.keep_events = false;
  recorder.Run();
  return 1;  // the first frame never came
}
