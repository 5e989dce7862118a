#pragma once

#include <vector>

#include "machine/dos.h"

namespace palomire {

// Writes the program's text-screen lines to the host's standard output and
// error, by their DOS handle. With `clear_terminal`, a terminal on standard
// output is cleared first, as the text mode set cleared the DOS screen.
void PrintTextLines(const std::vector<TextLine>& lines, bool clear_terminal);

}  // namespace palomire
