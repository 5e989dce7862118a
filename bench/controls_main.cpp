// palomire-controls-bench [FILE]: how long the controls take to bring the
// player to a frame, on the desktop's threaded path without a screen: a seek
// to frames all over a 1000-frame 320x200 file (a replay from the start on
// virtual time whenever the frame lies behind), one step back from its last
// frame, and a step forward. Each from the verb to the program held at the
// target, its picture in video memory; the screen then paints it at its next
// refresh. Without FILE, a scene of balls over a textured background with a
// palette change every 4 frames, written to a temporary file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_scenes.h"
#include "desktop/threaded_controls.h"

namespace palomire::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The player under the controls on its own thread, held where a verb leaves it.
class HeldPlayer {
 public:
  explicit HeldPlayer(const std::string& path)
      : controls_({{path}}, /*keyboard_controls=*/true, nullptr) {
    controls_.on_held = [this] {
      std::lock_guard lock(mutex_);
      ++holds_;
      held_.notify_all();
    };
    controls_.Control(ControlAction::kFrameForward);  // held at the end of frame 1
    program_ = std::thread([this] { controls_.RunProgram(); });
    WaitForHold(0);
  }
  ~HeldPlayer() {
    controls_.Quit(0);
    program_.join();
  }

  // Milliseconds from the verb to the hold that follows it.
  double Time(ControlAction action) {
    return Timed([&] { controls_.Control(action); });
  }
  double SeekTo(uint32_t frame) {
    return Timed([&] { controls_.SeekInPass(frame); });
  }
  int Frame() { return controls_.State().frame; }
  uint32_t FrameCount() { return controls_.State().frame_count; }

 private:
  template <class Verb>
  double Timed(Verb verb) {
    uint64_t before = 0;
    {
      std::lock_guard lock(mutex_);
      before = holds_;
    }
    const auto start = Clock::now();
    verb();
    WaitForHold(before);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  void WaitForHold(uint64_t before) {
    std::unique_lock lock(mutex_);
    held_.wait(lock, [&] { return holds_ > before; });
  }

  ThreadedControls controls_;
  std::mutex mutex_;
  std::condition_variable held_;
  uint64_t holds_ = 0;
  std::thread program_;
};

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-46s median %7.2f ms   max %7.2f ms   (%zu runs)\n", what, ms[ms.size() / 2],
              ms.back(), ms.size());
}

}  // namespace

int Main(int argc, char** argv) {
  std::string path;
  std::string temporary;
  if (argc > 1) {
    path = argv[1];
  } else {
    SceneOptions scene;
    scene.frames = 1000;
    const std::vector<IndexedFrame> frames = MakeScene(scene);
    const std::vector<uint8_t> bytes = EncodeFlic(frames, FlicKind::kFli, 70);
    temporary = "/tmp/palomire-controls-bench-" + std::to_string(getpid()) + ".fli";
    std::ofstream(temporary, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    path = temporary;
  }
  {
    HeldPlayer player(path);
    const uint32_t frames = player.FrameCount();
    std::printf("File: %s, %u frames\n", path.c_str(), frames);
    std::vector<double> seeks, backs, steps;
    for (int round = 0; round < 5; ++round) {
      for (uint32_t frame : {frames, frames / 4, frames / 2, 1u, 3 * frames / 4, frames - 1}) {
        seeks.push_back(player.SeekTo(frame));
        if (player.Frame() != int(frame))
          std::printf("seek to %u ended at %d\n", frame, player.Frame());
      }
      player.SeekTo(frames);
      backs.push_back(player.Time(ControlAction::kFrameBack));
      player.SeekTo(1);
      steps.push_back(player.Time(ControlAction::kFrameForward));
    }
    Report("seek to a frame (replay when behind)", seeks);
    Report("one frame back from the last (a replay)", backs);
    Report("one frame forward (virtual time)", steps);
  }
  if (!temporary.empty()) unlink(temporary.c_str());
  return 0;
}

}  // namespace palomire::bench

int main(int argc, char** argv) {
  return palomire::bench::Main(argc, argv);
}
