#include "player/display_set_up.h"

#include <string>

#include "display/presentation.h"
#include "display/video_modes.h"
#include "player/fatal_error.h"
#include "player/flic_rules.h"
#include "player/program.h"

namespace palomire {

namespace {

// The card's linear mode of the picture's size, a frame buffer of that size,
// and a chunk buffer for its chunks (the one obtained at the open, for the
// DOS sizes, may be too small); cleared and shown once.
void SetUpOwnSizeDisplay(Program& program, int width, int height) {
  Machine& machine = program.machine;
  const uint16_t status = SetupOwnSize(machine, program.display, width, height);
  if (status != Bios::kExtensionOk) {
    FatalError(program, "Cannot set the " + std::to_string(width) + "x" + std::to_string(height) +
                            " video mode (video extension status " + std::to_string(status) + ")");
  }
  const uint32_t chunk_bytes = OwnSizeChunkBufferBytes(uint16_t(width), uint16_t(height));
  if (chunk_bytes > program.player.ChunkBuffer.size()) {
    program.player.ChunkBuffer = {machine.dos.GetExtendedMem(chunk_bytes), chunk_bytes};
  }
  ClearFrameBuffers(program.display.frames);
  PresentOwnSize(machine, program.display);
}

}  // namespace

void SetUpDisplay(Program& program) {
  Machine& machine = program.machine;
  DisplayState& display = program.display;
  const uint16_t width = program.player.FLIHead.width();
  const uint16_t height = program.player.FLIHead.height();
  const PictureMode mode = PictureModeOf(width, height, program.options.any_size);
  if (mode == PictureMode::kRefused) FatalError(program, "Unsupported resolution");
  if (mode == PictureMode::kOwnSize) {
    SetUpOwnSizeDisplay(program, PictureWidth(width), height);
  } else if (mode == PictureMode::kMode13) {
    SetMode13(machine);
    display.frames.FrameBuffer1 = machine.dos.GetMem(kFrameBufferBytes);
    ClearFrameBuffers(display.frames);
    PresentLinear(machine, display);
  } else {  // 400 lines
    const int16_t result = SetupTweaked(machine, display);
    if (result != GraphicsRuntime::grOk) {
      FatalError(program, "Cannot set the 320x400 video mode (graphics error " +
                              std::to_string(result) + ")");
    }
    ClearFrameBuffers(display.frames);
    PresentPlanar(machine, display);
  }
}

}  // namespace palomire
