/*
 * Turns the words of a command line into recorder options, or into one line that says what is
 * wrong; the first fault found ends the parse. A single loop sorts each word into a program
 * argument, a flag, or an option with a value, through pointers to the field it sets. Checks that
 * compare options with each other come after the loop, so the order of the words does not matter
 * to them. A repeated option with a value replaces the earlier one.
 */
#include "record/recorder_options.h"

#include <charconv>
#include <sstream>

#include "video/ffmpeg_video.h"

namespace palomire {

namespace {

// A count or a tick from 1 up; otherwise why not.
std::variant<uint64_t, std::string> PositiveNumber(std::string_view text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Tested first, as an overflow also sets ec. An empty text, "-1" and "12a" are not whole
  // numbers; "0" is one, but too small.
  if (ec == std::errc::result_out_of_range) return std::string("too large");
  if (ec != std::errc() || ptr != end) return std::string("not a whole number");
  if (value < 1) return std::string("must be 1 or more");
  return value;
}

// "WxH", each side from 1 to kMaxGifSide.
bool ParseScale(const std::string& text, RecorderOptions& options) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto width = PositiveNumber(std::string_view(text).substr(0, x));
  // The split is at the first x, so "640x480x2" leaves "480x2" here and is refused, as is the
  // empty height of "640x".
  const auto height = PositiveNumber(std::string_view(text).substr(x + 1));
  const uint64_t* w = std::get_if<uint64_t>(&width);
  const uint64_t* h = std::get_if<uint64_t>(&height);
  // Both sides are checked before either is stored, which also makes the casts to int fit.
  if (w == nullptr || h == nullptr || *w > kMaxGifSide || *h > kMaxGifSide) return false;
  options.gif_width = int(*w);
  options.gif_height = int(*h);
  return true;
}

// ffmpeg's options as words: split at spaces, without a shell's quoting.
std::vector<std::string> SplitAtSpaces(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  // Runs of white space count as one break: "-crf  20" gives two words. An option with a space
  // inside its value cannot be passed this way.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

std::variant<RecorderOptions, std::string> ParseRecorderOptions(
    const std::vector<std::string>& words) {
  RecorderOptions options;
  bool options_ended = false;
  // Kept apart from the values, because --video-args with an empty text leaves the word list as
  // empty as if it had not been given.
  bool rate_given = false, args_given = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Only a leading "--" makes an option, so "-x" goes to the program. After a bare "--" every
    // word does, a second "--" included.
    if (options_ended || word.rfind("--", 0) != 0) {
      options.args.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    const size_t equals = word.find('=');
    // Split at the first equals sign, so "--gif=a=b.gif" names the file a=b.gif. Without one,
    // substr takes the whole word.
    const std::string name = word.substr(0, equals);
    std::optional<std::string> value;
    if (equals != std::string::npos) value = word.substr(equals + 1);

    // --help and --version only set a flag here; a fault in a later word is still reported
    // instead.
    bool* flag = name == "--every-chunk" ? &options.every_chunk
                 : name == "--realtime"  ? &options.realtime
                 : name == "--any-size"  ? &options.any_size
                 : name == "--help"      ? &options.help
                 : name == "--version"   ? &options.version
                                         : nullptr;
    if (flag != nullptr) {
      if (value) return word + ": " + name + " takes no value";
      *flag = true;
      continue;
    }
    std::optional<std::string>* text = name == "--frames"  ? &options.frames_dir
                                       : name == "--trace" ? &options.trace_path
                                       : name == "--gif"   ? &options.gif_path
                                       : name == "--webp"  ? &options.webp_path
                                       : name == "--video" ? &options.video_path
                                                           : nullptr;
    std::optional<uint64_t>* number = name == "--key-at"              ? &options.key_at
                                      : name == "--max-ticks"         ? &options.max_ticks
                                      : name == "--max-presentations" ? &options.max_presentations
                                                                      : nullptr;
    const bool other = name == "--passes" || name == "--scale" || name == "--start-at" ||
                       name == "--rate" || name == "--video-args" || name == "--transparent";
    if (text == nullptr && number == nullptr && !other) {
      return name + ": no such option (see --help)";
    }
    if (!value) {
      if (i + 1 >= words.size()) return name + ": needs a value";
      // The next word is taken whatever it looks like: "--gif --webp" gives the GIF the name
      // "--webp". Stepping i keeps the loop from reading it again as an option.
      value = words[++i];
    }
    const std::string given = name + " " + (value->empty() ? "\"\"" : *value);
    if (text != nullptr) {
      if (value->empty()) return given + ": needs a name";
      *text = *value;
    } else if (name == "--scale") {
      if (!ParseScale(*value, options)) {
        return given + ": must be WxH, each side 1 to " + std::to_string(kMaxGifSide);
      }
    } else if (name == "--video-args") {
      options.video_args = SplitAtSpaces(*value);
      args_given = true;
    } else if (name == "--transparent") {
      // The optional doubles as the parse result: refused text leaves it empty, which the next
      // line reports.
      options.transparent = ParseTransparentKey(*value);
      if (!options.transparent) return given + ": must be an index 0 to 255, or auto";
    } else {
      // The options left all take a number from 1 up, so Recorder can use tick 0 for a timer that
      // has not started.
      const auto parsed = PositiveNumber(*value);
      if (const std::string* why = std::get_if<std::string>(&parsed)) return given + ": " + *why;
      if (number != nullptr) {
        *number = std::get<uint64_t>(parsed);
      } else if (name == "--start-at") {
        options.start_at = std::get<uint64_t>(parsed);
      } else if (name == "--rate") {
        rate_given = true;
        if (std::get<uint64_t>(parsed) > kMaxVideoRate) {
          return given + ": must be " + std::to_string(kMaxVideoRate) + " or less";
        }
        options.video_rate = std::get<uint64_t>(parsed);
      } else {
        // This branch is --passes only by elimination: a new numeric name added to the list above
        // without its own branch would set the passes.
        options.passes = std::get<uint64_t>(parsed);
      }
    }
  }
  // A setting for an output that is not written is a mistake on the command line.
  const bool animated = options.gif_path || options.webp_path;
  // A width other than 0 means --scale was given, since ParseScale refuses 0. Frame files do not
  // count as a use for it: they are written at the scanout's own size.
  if (options.gif_width != 0 && !animated && !options.video_path) {
    return std::string("--scale needs --gif, --webp or --video");
  }
  if (options.transparent && !animated && !options.frames_dir) {
    return std::string("--transparent needs --gif, --webp or --frames");
  }
  if ((rate_given || args_given) && !options.video_path) {
    return std::string(rate_given ? "--rate" : "--video-args") + " needs --video";
  }
  // Recorder::Start takes the container for this path without testing it again, and relies on this
  // refusal.
  if (options.video_path && !VideoContainerFor(*options.video_path)) {
    return "--video " + *options.video_path + ": must end in .mp4, .webm or .mkv";
  }
  if (options.every_chunk && !options.frames_dir) {
    return std::string("--every-chunk needs --frames");
  }
  return options;
}

}  // namespace palomire
