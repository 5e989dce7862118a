#include "host/recorder_options.h"

#include <charconv>

namespace palomire {

namespace {

std::optional<uint64_t> PositiveNumber(const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 1) return std::nullopt;
  return value;
}

}  // namespace

std::variant<RecorderOptions, std::string> ParseRecorderOptions(
    const std::vector<std::string>& words) {
  RecorderOptions options;
  bool options_ended = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options_ended || word.rfind("--", 0) != 0) {
      options.args.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    std::optional<std::string> value;
    if (equals != std::string::npos) value = word.substr(equals + 1);

    if (name == "--every-chunk" || name == "--realtime") {
      if (value) return std::string(kRecorderUsage);
      (name == "--every-chunk" ? options.every_chunk : options.realtime) = true;
      continue;
    }
    if (name != "--passes" && name != "--key-at" && name != "--max-ticks" && name != "--frames" &&
        name != "--trace") {
      return std::string(kRecorderUsage);
    }
    if (!value) {
      if (i + 1 >= words.size()) return std::string(kRecorderUsage);
      value = words[++i];
    }
    if (name == "--frames" || name == "--trace") {
      if (value->empty()) return std::string(kRecorderUsage);
      (name == "--frames" ? options.frames_dir : options.trace_path) = *value;
      continue;
    }
    const auto number = PositiveNumber(*value);
    if (!number) return std::string(kRecorderUsage);
    if (name == "--passes") options.passes = *number;
    if (name == "--key-at") options.key_at = *number;
    if (name == "--max-ticks") options.max_ticks = *number;
  }
  return options;
}

}  // namespace palomire
