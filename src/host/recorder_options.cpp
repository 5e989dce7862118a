#include "host/recorder_options.h"

#include <charconv>

namespace palomire {

namespace {

std::optional<uint64_t> PositiveNumber(std::string_view text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 1) return std::nullopt;
  return value;
}

// "WxH", each side from 1 to kMaxGifSide.
bool ParseScale(const std::string& text, RecorderOptions& options) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto width = PositiveNumber(std::string_view(text).substr(0, x));
  const auto height = PositiveNumber(std::string_view(text).substr(x + 1));
  if (!width || !height || *width > kMaxGifSide || *height > kMaxGifSide) return false;
  options.gif_width = int(*width);
  options.gif_height = int(*height);
  return true;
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

    bool* flag = name == "--every-chunk" ? &options.every_chunk
                 : name == "--realtime"  ? &options.realtime
                 : name == "--help"      ? &options.help
                 : name == "--version"   ? &options.version
                                         : nullptr;
    if (flag != nullptr) {
      if (value) return std::string(kRecorderUsage);
      *flag = true;
      continue;
    }
    std::optional<std::string>* text = name == "--frames"  ? &options.frames_dir
                                       : name == "--trace" ? &options.trace_path
                                       : name == "--gif"   ? &options.gif_path
                                                           : nullptr;
    std::optional<uint64_t>* number = name == "--key-at"              ? &options.key_at
                                      : name == "--max-ticks"         ? &options.max_ticks
                                      : name == "--max-presentations" ? &options.max_presentations
                                                                      : nullptr;
    if (text == nullptr && number == nullptr && name != "--passes" && name != "--scale" &&
        name != "--start-at") {
      return std::string(kRecorderUsage);
    }
    if (!value) {
      if (i + 1 >= words.size()) return std::string(kRecorderUsage);
      value = words[++i];
    }
    if (text != nullptr) {
      if (value->empty()) return std::string(kRecorderUsage);
      *text = *value;
    } else if (name == "--scale") {
      if (!ParseScale(*value, options)) return std::string(kRecorderUsage);
    } else {
      const auto parsed = PositiveNumber(*value);
      if (!parsed) return std::string(kRecorderUsage);
      if (number != nullptr) {
        *number = *parsed;
      } else if (name == "--start-at") {
        options.start_at = *parsed;
      } else {
        options.passes = *parsed;
      }
    }
  }
  // A size for a GIF that is not written, or a PNG per chunk with no PNGs, is a
  // mistake on the command line.
  if (options.gif_width != 0 && !options.gif_path) return std::string(kRecorderUsage);
  if (options.every_chunk && !options.frames_dir) return std::string(kRecorderUsage);
  return options;
}

}  // namespace palomire
