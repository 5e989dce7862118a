#include "desktop/file_notice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "flic/flic_records.h"
#include "player/command_line.h"

namespace palomire {

namespace {

// The program's error lines about the file it was given, as it writes them.
constexpr std::string_view kNotFound = "File not found";
constexpr std::string_view kBadMagic = "FLIHead magic";
constexpr std::string_view kBadSize = "Unsupported resolution";
constexpr std::string_view kBadFrame = "Framehead magic";
constexpr std::string_view kBadChunk = "Wrong type";

// The file's name as one line: control characters as \xNN.
std::string Printable(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", unsigned{value});
  return text;
}

std::string NotFlic(const std::vector<uint8_t>& first) {
  if (first.empty()) return "not a FLIC file (empty)";
  if (first.size() < kHeaderMagic + 2) {
    return "not a FLIC file (" + std::to_string(first.size()) + " bytes)";
  }
  return "not a FLIC file (magic " + Hex4(ReadU16(&first[kHeaderMagic])) + ")";
}

}  // namespace

FileFacts FactsOf(Dos& dos) {
  return {dos.LastOpenError(), dos.FirstBytesOfLastFile(FLIHeadRecord::kBytes)};
}

std::string SizeNotice(std::string_view command, const std::string& file, int width, int height,
                       bool any_size) {
  return std::string(command) + ": " + PictureSizeNotice(file, width, height, any_size);
}

std::optional<std::string> FileNotice(std::string_view command, const std::string& file,
                                      const std::vector<TextLine>& lines, const FileFacts& facts,
                                      bool any_size) {
  const TextLine* last = nullptr;
  for (const TextLine& line : lines) {
    if (line.handle == Dos::kStderr) last = &line;
  }
  if (last == nullptr) return std::nullopt;
  const std::string& said = last->text;
  const std::string start = std::string(command) + ": " + Printable(file) + ": ";
  const std::string look = "; palomire-info " + Printable(file) + " shows where";
  if (said == kNotFound) {
    if (facts.open_error == 0) return std::nullopt;
    std::string line = start + std::strerror(facts.open_error);
    // A word meant as an option that the command does not know is taken as
    // the file's name.
    if (facts.open_error == ENOENT && file.size() > 1 && file[0] == '-') {
      line += " (and no option of " + std::string(command) + "; see --help)";
    }
    return line;
  }
  if (facts.open_error != 0) return std::nullopt;
  if (said == kBadMagic) return start + NotFlic(facts.first);
  if (said == kBadSize && facts.first.size() >= kHeaderHeight + 2) {
    const int width = ReadU16(&facts.first[kHeaderWidth]);
    const int height = ReadU16(&facts.first[kHeaderHeight]);
    return SizeNotice(command, file, width, height, any_size);  // width 0 plays as 320
  }
  if (said == kBadFrame) return start + "a frame header is broken" + look;
  if (said == kBadChunk) return start + "a chunk is of a type it cannot have" + look;
  return std::nullopt;
}

}  // namespace palomire
