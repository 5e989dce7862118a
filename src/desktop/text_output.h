#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos.h"
#include "player/player_events.h"

namespace palomire {

// Writes the program's text-screen lines to the host's standard output and
// error, by their DOS handle, in the order they were written. The user's
// terminal is never cleared: clearing the modelled text screen (text mode 3)
// is the PC's business, and the lines follow whatever stood there before,
// as any command's output does.
void PrintTextLines(const std::vector<TextLine>& lines);

// After a run that got as far as playing: "COMMAND: " and the notice on
// stderr when the program took its arguments otherwise than they look meant
// (CommandLineNotice, with the command's options that count only first).
void PrintCommandLineNotice(std::string_view command, const std::vector<std::string>& args,
                            const std::vector<std::string_view>& first_only_options = {});

// After a run that ended in "Unsupported resolution": "COMMAND: " and the
// notice on stderr that names the picture's size and what plays it
// (PictureSizeNotice). Nothing when nothing was refused.
void PrintPictureSizeNotice(std::string_view command, const std::vector<std::string>& args,
                            std::optional<PictureSize> refused, bool any_size);

}  // namespace palomire
