// Several files under the desktop's threaded controls, without a screen:
// the next and the previous file, each a run of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "desktop/threaded_controls.h"
#include "host/colour_frames.h"
#include "support/temp_dir.h"

namespace palomire::testing {
namespace {

// The controls of a list on their own thread.
class PlayedList {
 public:
  explicit PlayedList(std::vector<std::vector<std::string>> runs)
      : controls_(std::move(runs), /*keyboard_controls=*/true, nullptr) {
    program_ = std::thread([this] { controls_.RunProgram(); });
  }
  ~PlayedList() {
    controls_.Quit(0);
    program_.join();
  }

  // Once file `index` plays (its frame count known), holds it at the end
  // of its frame 1 (a pause and a restart); the state there.
  PlaybackState HoldFrame1(size_t index) {
    if (!WaitUntil(
            [&] { return controls_.FileIndex() == index && controls_.State().frame_count > 0; })) {
      return {};
    }
    controls_.Control(ControlAction::kTogglePause);
    controls_.Control(ControlAction::kRestart);
    PlaybackState state;
    WaitUntil([&] {
      state = controls_.State();
      return state.paused && !state.busy && state.frame == 1 && controls_.Held();
    });
    return state;
  }

  ThreadedControls controls_;

 private:
  std::thread program_;
};

// A pipe gives its bytes once: coming back to it in the list plays the
// bytes its first run read.
TEST(FileList, APipeComesBackWithItsBytes) {
  TempDir dir;
  const std::vector<uint8_t> bytes = ColourFrames(5);
  const std::string fifo = dir.File("piped.flc");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::close(fd);
  });
  PlayedList list({{fifo}, {dir.Write("b.flc", ColourFrames(5))}});
  PlaybackState state = list.HoldFrame1(0);
  writer.join();
  EXPECT_EQ(state.file, "piped.flc");
  EXPECT_EQ(state.list_position, 1);
  EXPECT_EQ(state.list_size, 2);

  list.controls_.Control(ControlAction::kNextFile);
  state = list.HoldFrame1(1);
  EXPECT_EQ(state.file, "b.flc");
  EXPECT_EQ(state.list_position, 2);
  EXPECT_EQ(state.frame, 1);

  list.controls_.Control(ControlAction::kPreviousFile);
  state = list.HoldFrame1(0);
  EXPECT_EQ(state.file, "piped.flc");
  EXPECT_EQ(state.frame_count, 6u);
  EXPECT_EQ(state.frame, 1);
  EXPECT_EQ(list.controls_.FileIndex(), 0u) << "the pipe's second run was refused";
  // Page Up on the first file stays there.
  list.controls_.Control(ControlAction::kPreviousFile);
  EXPECT_EQ(list.controls_.FileIndex(), 0u);
}

}  // namespace
}  // namespace palomire::testing
