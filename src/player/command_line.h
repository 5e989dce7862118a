#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palomire {

// Why a speed argument gives 0: it is no number, or a number out of range.
enum class SpeedProblem { kNone, kNotANumber, kOutOfRange };

struct SpeedReading {
  int32_t speed = 0;
  SpeedProblem problem = SpeedProblem::kNone;
};

// The speed argument: optional leading spaces, an optional sign, then decimal
// digits or "$" and hexadecimal digits, running to the end. Anything else,
// a decimal value outside 32 bits signed or a hexadecimal one wider than 32
// bits, gives 0, with the reason.
SpeedReading ReadSpeed(std::string_view text);
inline int32_t ParseSpeed(std::string_view text) {
  return ReadSpeed(text).speed;
}

// The speed argument the program reads: the second of exactly two
// arguments. With one, or more than two, the file's own speed is used.
std::optional<std::string_view> SpeedArgument(const std::vector<std::string>& args);

// One line for the host to print on stderr after a run that got as far as
// playing, where the program took its arguments otherwise than they look
// meant: a speed that is no number (played with no delay), or more arguments
// than FILE [SPEED] (the rest ignored, the file's own speed used). nullopt
// when the arguments were taken as written.
std::optional<std::string> CommandLineNotice(const std::vector<std::string>& args);

// What a host says after the program refused the picture size of `file`
// ("Unsupported resolution"), without its command's name: the size (the
// header's width 0 as 320), and what plays it: --any-size, or nothing when
// the size is past what --any-size plays (`any_size`: the run had it).
std::string PictureSizeNotice(std::string_view file, int width, int height, bool any_size);

}  // namespace palomire
