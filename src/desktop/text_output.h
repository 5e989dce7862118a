#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/dos.h"

namespace palomire {

// Writes the program's text-screen lines to the host's standard output and
// error, by their DOS handle, in the order they were written. The user's
// terminal is never cleared: clearing the modelled text screen (text mode 3)
// is the PC's business, and the lines follow whatever stood there before,
// as any command's output does.
void PrintTextLines(const std::vector<TextLine>& lines);

// After a run that got as far as playing: "COMMAND: " and the notice on
// stderr when the program took its arguments otherwise than they look meant
// (CommandLineNotice).
void PrintCommandLineNotice(std::string_view command, const std::vector<std::string>& args);

}  // namespace palomire
