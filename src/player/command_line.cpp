#include "player/command_line.h"

#include "flic/picture_sizes.h"

namespace palomire {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

SpeedReading NotANumber() {
  return {0, SpeedProblem::kNotANumber};
}
SpeedReading OutOfRange() {
  return {0, SpeedProblem::kOutOfRange};
}

// `text` with its control characters as \xNN, so the line stays one line.
std::string Escaped(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string quoted;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted;
}

// `text` in double quotes, escaped.
std::string Quoted(std::string_view text) {
  return "\"" + Escaped(text) + "\"";
}

}  // namespace

SpeedReading ReadSpeed(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return NotANumber();  // no digits

  // The digits are checked to the end before a value out of range counts.
  bool too_large = false;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (hex) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return NotANumber();
      value = value << 4 | uint64_t(digit);
      if (value > 0xFFFFFFFFu) {
        too_large = true;
        value = 0;
      }
    } else {
      if (text[i] < '0' || text[i] > '9') return NotANumber();
      value = value * 10 + uint64_t(text[i] - '0');
      if (value > 2147483648u) {
        too_large = true;
        value = 0;
      }
    }
  }
  if (too_large || (!hex && !negative && value > 2147483647u)) return OutOfRange();
  // Hexadecimal fills all 32 bits: $FFFFFFFF is -1.
  const uint32_t bits = uint32_t(value);
  return {int32_t(negative ? 0u - bits : bits), SpeedProblem::kNone};
}

std::optional<std::string_view> SpeedArgument(const std::vector<std::string>& args) {
  if (args.size() != 2) return std::nullopt;
  return args[1];
}

std::optional<std::string> CommandLineNotice(const std::vector<std::string>& args) {
  if (const std::optional<std::string_view> speed = SpeedArgument(args)) {
    const SpeedProblem problem = ReadSpeed(*speed).problem;
    if (problem == SpeedProblem::kNone) return std::nullopt;
    return "speed " + Quoted(*speed) +
           (problem == SpeedProblem::kNotANumber ? " is not a number" : " is out of range") +
           "; played with no delay";
  }
  if (args.size() <= 2) return std::nullopt;
  // The words after FILE, the first few by name.
  constexpr size_t kNamed = 3;
  std::string ignored;
  for (size_t i = 1; i < args.size() && i <= kNamed; ++i) {
    if (i > 1) ignored += i + 1 == args.size() ? " and " : ", ";
    ignored += Quoted(args[i]);
  }
  if (args.size() - 1 > kNamed) {
    ignored += " and " + std::to_string(args.size() - 1 - kNamed) + " more";
  }
  return "only FILE [SPEED] is read: " + ignored + " ignored; played at the file's own speed";
}

std::string PictureSizeNotice(std::string_view file, int width, int height, bool any_size) {
  const std::string line = Escaped(file) + " is " + std::to_string(width == 0 ? 320 : width) + "x" +
                           std::to_string(height);
  const std::string bound = std::string("--any-size plays pictures of up to ") + kOwnSizeBoundText;
  if (any_size) return line + ": " + bound;
  const bool fits = width >= 0 && width <= 0xFFFF && height >= 0 && height <= 0xFFFF &&
                    FitsOwnSize(uint16_t(width), uint16_t(height));
  return line + ", which the DOS player does not show; " + (fits ? "--any-size plays it" : bound);
}

}  // namespace palomire
