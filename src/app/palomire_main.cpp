// palomire: plays a FLIC animation in a window until a key is pressed.
#include <string>
#include <vector>

#include "host/sdl_window.h"

int main(int argc, char** argv) {
  palomire::WindowHost host;
  return host.Run(std::vector<std::string>(argv + 1, argv + argc));
}
