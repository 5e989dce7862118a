#include "display/video_modes.h"

#include "machine/machine.h"
#include "machine/twk256_driver.h"

namespace palomire {

void SetMode13(Machine& machine) {
  machine.bios.SetVideoMode(Bios::kMode13);
}

int16_t DetectTwk256(void* data) {
  auto& machine = *static_cast<Machine*>(data);
  machine.graphics.RegisterBgiDriver(Twk256DriverImage());
  return 0;  // mode 0, "VGA Tweaked 320x400x256"; the hardware is not probed
}

int16_t SetupTweaked(Machine& machine, DisplayState& display) {
  machine.graphics.InstallUserDriver("Twk256", {&DetectTwk256, &machine});
  int16_t driver = GraphicsRuntime::kDetect;
  int16_t mode = 0;
  machine.graphics.InitGraph(driver, mode, "");
  const int16_t result = machine.graphics.GraphResult();
  display.frames.FrameBuffer1 = machine.dos.GetMem(kFrameBufferBytes);
  display.frames.FrameBuffer2 = machine.dos.GetMem(kFrameBufferBytes);
  return result;
}

uint16_t SetupOwnSize(Machine& machine, DisplayState& display, int width, int height) {
  const uint16_t status = machine.bios.SetLinearMode(uint16_t(width), uint16_t(height));
  const size_t bytes = size_t(width) * size_t(height);
  display.frames = OwnSizeFrames(machine.dos.GetExtendedMem(bytes), width, height);
  return status;
}

}  // namespace palomire
