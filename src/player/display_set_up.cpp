#include "player/display_set_up.h"

#include <string>

#include "display/presentation.h"
#include "display/video_modes.h"
#include "player/fatal_error.h"
#include "player/flic_rules.h"
#include "player/program.h"

namespace palomire {

void SetUpDisplay(Program& program) {
  Machine& machine = program.machine;
  DisplayState& display = program.display;
  const uint16_t width = program.player.FLIHead.width();
  const uint16_t height = program.player.FLIHead.height();
  if (!IsSupportedPicture(width, height)) FatalError(program, "Unsupported resolution");
  if (height == 200) {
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
