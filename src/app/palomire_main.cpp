// palomire: plays a FLIC animation until a key is pressed, in a window, or
// in the terminal when there is no display.
#include <string>
#include <vector>

#include "host/player_host.h"

int main(int argc, char** argv) {
  palomire::PlayerHost host;
  return host.Run(std::vector<std::string>(argv + 1, argv + argc));
}
