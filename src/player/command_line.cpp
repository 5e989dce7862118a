#include "player/command_line.h"

namespace palomire {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t ParseSpeed(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return 0;  // no digits

  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (hex) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return 0;
      value = value << 4 | uint64_t(digit);
      if (value > 0xFFFFFFFFu) return 0;
    } else {
      if (text[i] < '0' || text[i] > '9') return 0;
      value = value * 10 + uint64_t(text[i] - '0');
      if (value > 2147483648u) return 0;
    }
  }
  if (!hex && !negative && value > 2147483647u) return 0;
  // Hexadecimal fills all 32 bits: $FFFFFFFF is -1.
  const uint32_t bits = uint32_t(value);
  return int32_t(negative ? 0u - bits : bits);
}

}  // namespace palomire
