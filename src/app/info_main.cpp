// palomire-info: what a FLIC file holds, record by record, and what in it
// looks wrong, read by the player's own rules.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_help.h"
#include "inspect/flic_inspection.h"
#include "inspect/inspection_report.h"

namespace palomire {
namespace {

constexpr int kClean = 0;
constexpr int kFindings = 1;
constexpr int kUsageError = 2;

constexpr CommandText kCommand = {
    "palomire-info",
    "Usage: palomire-info FILE [--json] [--any-size]\n"
    "       palomire-info --help | --version\n"
    "\n"
    "Shows what an FLI or FLC animation holds, read by the rules the player reads\n"
    "it by: the header, one line per frame and chunk (offset, type, size, what the\n"
    "chunk changes), and the findings: decoders that stop before or after their\n"
    "chunk's data, padded or overrunning frames, chunks too long for the player or\n"
    "for 64 KB readers, unknown chunk types, a missing or wrong ring frame, bytes\n"
    "after it, a frame count of 0 with frames after the header, a file that ends\n"
    "early. A file that is not a FLIC file is named so; another picture size is\n"
    "walked by its sizes, undecoded, unless --any-size is given.\n"
    "\n"
    "  --json      one JSON object instead of lines\n"
    "  --any-size  decode pictures of every size as palomire --any-size plays them\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Exit status: 0 no findings, 1 findings, 2 usage error or unreadable file.\n"
    "See palomire-info(1).\n",
};

struct InfoOptions {
  std::string file;
  bool json = false;
  bool any_size = false;
};

// The options, or nullopt when the command line does not fit the usage.
std::optional<InfoOptions> ParseOptions(const std::vector<std::string>& args) {
  InfoOptions options;
  std::vector<std::string> files;
  bool options_end = false;
  for (const std::string& word : args) {
    if (!options_end && word == "--") {
      options_end = true;
    } else if (options_end || word.rfind("--", 0) != 0) {
      files.push_back(word);
    } else if (word == "--json") {
      options.json = true;
    } else if (word == "--any-size") {
      options.any_size = true;
    } else {
      return std::nullopt;
    }
  }
  if (files.size() != 1) return std::nullopt;
  options.file = files[0];
  return options;
}

// The most palomire-info holds of a file: an endless input (/dev/zero, a
// pipe that never ends) is refused here instead of filling the memory.
constexpr uint64_t kLargestFile = uint64_t(256) << 20;
constexpr const char* kLargestFileText = "256 MiB";

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string* error) {
  const std::string name = PrintableName(path);
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    *error = name + ": is a directory";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = name + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const std::string too_large = name + ": more than " + kLargestFileText + ": not inspected";
  constexpr size_t kPiece = size_t(1) << 20;
  std::vector<uint8_t> bytes;
  if (std::filesystem::is_regular_file(path, ignored)) {
    const uintmax_t size = std::filesystem::file_size(path, ignored);
    if (size != uintmax_t(-1) && size > kLargestFile) {
      *error = too_large;
      return std::nullopt;
    }
    if (size != uintmax_t(-1)) bytes.reserve(size_t(size) + 1);
  } else {
    // A pipe or a device says nothing of its length: room for the most it
    // may give, touched only as it is filled, so it is never copied.
    bytes.reserve(kLargestFile + kPiece);
  }
  while (in) {
    const size_t at = bytes.size();
    bytes.resize(at + kPiece);
    in.read(reinterpret_cast<char*>(bytes.data() + at), std::streamsize(kPiece));
    bytes.resize(at + size_t(in.gcount()));
    if (bytes.size() > kLargestFile) {
      *error = too_large;
      return std::nullopt;
    }
  }
  if (in.bad()) {
    *error = name + ": read error";
    return std::nullopt;
  }
  return bytes;
}

int Main(const std::vector<std::string>& args) {
  // Among the options, as palomire-make and palomire-record take them.
  for (const std::string& word : args) {
    if (word == "--") break;
    if (const std::optional<int> status = AnswerHelpOrVersion(word, kCommand)) {
      if (*status == 0) return kClean;
      std::cerr << "palomire-info: cannot write the output\n";
      return kUsageError;  // 1 would say "findings"
    }
  }
  const std::optional<InfoOptions> options = ParseOptions(args);
  if (!options) {
    std::cerr << UsageLine(kCommand) << "\n";
    return kUsageError;
  }
  std::string error;
  const std::optional<std::vector<uint8_t>> file = ReadWholeFile(options->file, &error);
  if (!file) {
    std::cerr << "palomire-info: " << error << "\n";
    return kUsageError;
  }
  // The frames are written as they are read, never all held.
  const std::unique_ptr<InspectionWriter> writer =
      MakeInspectionWriter(std::cout, options->file, options->json);
  const Inspection inspection = InspectFlic(*file, writer.get(), options->any_size);
  writer->Finish(inspection);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "palomire-info: cannot write the output\n";
    return kUsageError;
  }
  return inspection.clean() ? kClean : kFindings;
}

}  // namespace
}  // namespace palomire

int main(int argc, char** argv) {
  return palomire::Main(std::vector<std::string>(argv + 1, argv + argc));
}
