#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos.h"

namespace palomire {

// What the host knows of the file a run tried to play, for its message after
// the program's own: the error of the open, and the file's first bytes.
struct FileFacts {
  int open_error = 0;          // errno of a failed open, 0 when it opened
  std::vector<uint8_t> first;  // the first bytes of the file, up to a FLIC header
};

// The facts as the run's DOS kept them, once the program has ended.
FileFacts FactsOf(Dos& dos);

// The line a command prints after the program's own error line, naming the
// file and saying what is wrong with it in the host's words, e.g.
// "palomire: nosuch.fli: No such file or directory" after "File not found",
// "palomire: notes.txt: not a FLIC file (magic 6548h)" after "FLIHead magic";
// nullopt when the program's last line on the error handle is none of its
// errors about a file. `any_size`: the run had --any-size.
std::optional<std::string> FileNotice(std::string_view command, const std::string& file,
                                      const std::vector<TextLine>& lines, const FileFacts& facts,
                                      bool any_size = false);

// The line for a file of a size the player does not show:
// "palomire: unit.flc is 240x240, which the DOS player does not show;
// --any-size plays it" (PictureSizeNotice).
std::string SizeNotice(std::string_view command, const std::string& file, int width, int height,
                       bool any_size = false);

}  // namespace palomire
