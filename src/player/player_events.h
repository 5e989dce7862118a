#pragma once

#include <cstdint>

namespace palomire {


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
};

}  // namespace palomire
