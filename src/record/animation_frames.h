#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machine/vga.h"
#include "record/screen_timeline.h"

namespace palomire {

// Where an animation's frames go: an animated GIF or WebP file.
class AnimationSink {
 public:
  virtual ~AnimationSink() = default;
  // The next frame: `screen`, shown until `end_ms` milliseconds after the
  // first frame's start (each frame starts where the one before ended).
  virtual bool AddFrame(const ScanoutImage& screen, uint64_t end_ms, std::string* error) = 0;
  // After the last frame; then the file is complete.
  virtual bool Finish(std::string* error) = 0;
};

// The screens of a recording's loop as the frames of an animated picture.
//
// Every screen that looks different starts a frame. A frame lasts at least
// `kShortestFrameMs`: browsers show shorter delays as 1/10 s, so screens
// closer together are merged into the one last shown, shown from the first
// one's time, never later than the player shows it.
class AnimationFrames : public ShownScreens {
 public:
  static constexpr uint64_t kShortestFrameMs = 20;

  explicit AnimationFrames(std::unique_ptr<AnimationSink> sink);
  ~AnimationFrames() override;

  bool Show(uint64_t tick, const ScanoutImage& screen, std::string* error) override;
  bool End(uint64_t tick, std::string* error) override;

 private:
  bool CloseGroup(uint64_t end, std::string* error);
  bool Write(const ScanoutImage& screen, uint64_t end, std::string* error);

  std::unique_ptr<AnimationSink> sink_;
  bool started_ = false;
  uint64_t first_tick_ = 0;
  // The open group: screens since `group_start_`, the latest on screen.
  ScanoutImage latest_;
  uint64_t group_start_ = 0;
  // The group before it, held back while its delay can still grow.
  bool has_pending_ = false;
  ScanoutImage pending_;
  uint64_t pending_start_ = 0, pending_end_ = 0;
};

}  // namespace palomire
