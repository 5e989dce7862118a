/*
 * Declares what the thumbnail program's command line can ask for, with the defaults that hold when
 * a word is left out, the size limit and the help text. The parser returns a variant, so a caller
 * must see which alternative it holds before using the options.
 */
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "png/transparent_key.h"

namespace palomire {

struct ThumbnailOptions {
  // This and `out` stay empty when help or version is set, because the parser returns before it
  // assigns them.
  std::string file;
  std::string out;
  int size = 256;  // the longer side at most
  // Empty when the option was not given; a value that does not parse is an error, not an empty
  // key.
  std::optional<TransparentKey> transparent;
  bool any_size = false;  // pictures of every size, as palomire --any-size plays them
  bool help = false;
  bool version = false;
};

// Inclusive: 4096 is accepted, 4097 refused.
inline constexpr int kMaxThumbnailSize = 4096;

// Either the options or one line saying what is wrong with the command line.
std::variant<ThumbnailOptions, std::string> ParseThumbnailOptions(
    const std::vector<std::string>& words);

// The default of 256 is written out here as well as in `size`, so a change to one needs the other.
inline constexpr const char* kThumbnailHelp =
    "Usage: palomire-thumbnail FILE OUT.png [SIZE] [--transparent INDEX|auto]\n"
    "                          [--any-size]\n"
    "       palomire-thumbnail --help | --version\n"
    "\n"
    "Writes a thumbnail of a FLIC animation as a PNG of at most SIZE pixels on its\n"
    "longer side (default 256), at the shape the picture is shown in: 4:3 for\n"
    "320x200 and 320x400. The picture is the first frame the player shows whole\n"
    "after a tenth of the first pass, played on a virtual clock; the file's\n"
    "postage stamp when the player shows none. File managers run it through\n"
    "palomire.thumbnailer. It plays at most a few thousand chunks, stops after\n"
    "a few seconds and keeps to a bounded memory, whatever the file holds.\n"
    "\n"
    "  --transparent INDEX  that palette index is transparent; auto: the one the\n"
    "                       picture's four corners hold when they agree\n"
    "  --any-size           pictures of every size, as palomire --any-size plays\n"
    "                       them (square pixels)\n"
    "  --help               print this help and exit\n"
    "  --version            print the version and exit\n"
    "\n"
    "Exit status: 0 written; 1 no picture or OUT cannot be written; 2 for a bad\n"
    "command line. See palomire-thumbnail(1).\n";

}  // namespace palomire
