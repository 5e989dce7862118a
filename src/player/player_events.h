#pragma once

#include <cstdint>

namespace palomire {

// A picture's width and height as the file's header gives them.
struct PictureSize {
  uint16_t width = 0;
  uint16_t height = 0;
};

// Where playback stands, for a host that records or traces it. Pass, frame
// and chunk count from 1.
class PlayerEvents {
 public:
  virtual ~PlayerEvents() = default;
  // The file's header was read and accepted: the frames of a pass.
  virtual void HeaderRead(uint16_t /*frame_count*/) {}
  virtual void ChunkPresented(int /*pass*/, int /*frame*/, int /*chunk*/, uint16_t /*type*/) {}
  virtual void FrameDone(int /*pass*/, int /*frame*/) {}
  virtual void PlayFramesReturned(int /*pass*/) {}
  // The header's picture size is one the player does not show (with the
  // options it runs with): "Unsupported resolution" follows at once.
  virtual void PictureRefused(uint16_t /*width*/, uint16_t /*height*/) {}
};

}  // namespace palomire
